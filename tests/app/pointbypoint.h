#pragma once
// The fixed-grid sampling loop as it was written before blocks: the reference
// the block sampling is held to, in the tests and in the benchmark.
#include "app/chart.h"
#include "app/gridsampler.h"
#include "engine/parser.h"

inline void SamplePointByPoint(TExParser& xp, TExParser& yp, double minV, double maxV, int count,
                               TChartSeries& series) {
  const double range = maxV - minV;
  const int last = count - 1;
  for (int k = 0; k < count; ++k) {
    const double t = k == 0 ? minV : k == last ? maxV : minV + (k * range) / last;
    xp.SetT(t);
    const double x = Coordinate(xp.Value());
    yp.SetT(t);
    const double y = Coordinate(yp.Value());
    series.AddXY(x, y);
  }
}
