#include "app/gridsampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/blockeval.h"

double Coordinate(Extended value) {
  if (std::fabs(value) > static_cast<Extended>(DBL_MAX)) RaiseOverflow();
  return static_cast<double>(value);
}

namespace {

// The t of point k. Each t from k itself, so no rounding piles up and the range
// ends exactly at maxV. A range wider than the largest double (-1E308 to 1E308)
// is split between its two ends instead, so no t overflows.
class TGrid {
 public:
  TGrid(double minV, double maxV, int count)
      : FMin(minV), FMax(maxV), FRange(maxV - minV), FWide(!std::isfinite(FRange)), FLast(count - 1) {}
  double At(int k) const {
    const double share = FWide ? static_cast<double>(k) / FLast : 0;
    return k == 0       ? FMin
           : k == FLast ? FMax
           : FWide      ? FMin * (1 - share) + FMax * share
                        : FMin + (k * FRange) / FLast;
  }

 private:
  double FMin, FMax, FRange;
  bool FWide;
  int FLast;
};

void SamplePoint(TExParser& xParser, TExParser& yParser, double t, TChartSeries& series) {
  xParser.SetT(t);
  const double x = Coordinate(xParser.Value());
  yParser.SetT(t);
  const double y = Coordinate(yParser.Value());
  series.AddXY(x, y);
}

// True when every value fits the 64-bit coordinate; a block with one that does
// not is done point by point, which raises at the right point.
bool InCoordinateRange(const Extended* xs, const Extended* ys, int n) {
  bool fits = true;
  for (int i = 0; i < n; ++i)
    fits &= std::fabs(xs[i]) <= static_cast<Extended>(DBL_MAX) && std::fabs(ys[i]) <= static_cast<Extended>(DBL_MAX);
  return fits;
}

}  // namespace

void SampleFixedGrid(TExParser& xParser, TExParser& yParser, double minV, double maxV, int count,
                     TChartSeries& series) {
  const TGrid grid(minV, maxV, count);
  TBlockEvaluator xBlock(xParser, "T"), yBlock(yParser, "T");
  if (!xBlock.Blockable() || !yBlock.Blockable()) {
    for (int k = 0; k < count; ++k) SamplePoint(xParser, yParser, grid.At(k), series);
    return;
  }
  constexpr int kBlock = static_cast<int>(TBlockEvaluator::kBlockSize);
  Extended ts[kBlock], xs[kBlock], ys[kBlock];
  for (int first = 0; first < count; first += kBlock) {
    const int n = std::min(kBlock, count - first);
    for (int i = 0; i < n; ++i) ts[i] = grid.At(first + i);
    if (xBlock.Run(ts, xs, n) && yBlock.Run(ts, ys, n) && InCoordinateRange(xs, ys, n)) {
      for (int i = 0; i < n; ++i) series.AddXY(static_cast<double>(xs[i]), static_cast<double>(ys[i]));
      xParser.SetT(ts[n - 1]);
      yParser.SetT(ts[n - 1]);
      continue;
    }
    // Done again point by point: the error, and the points before it, of the loop without blocks.
    for (int i = 0; i < n; ++i) SamplePoint(xParser, yParser, static_cast<double>(ts[i]), series);
  }
}
