#pragma once
// The fixed grid of a series: count points at evenly spaced t from minV to
// maxV, each (x, y) from the two compiled parsers, appended to the series.
#include "app/chart.h"
#include "engine/extended.h"
#include "engine/parser.h"

// The parser's value in the 64-bit coordinate; one beyond its range overflows
// rather than putting an infinity into the chart.
double Coordinate(Extended value);

// Points in the order of t. Blocks of points are evaluated at once where the
// texts allow it; a block that meets an error is done again point by point, so
// an error ends the sampling at the same point, with the same points before
// it, as the point-by-point loop. Leaves T of both parsers at the last t.
// With threads > 1, that many threads evaluate shares of the blocks (the
// values do not depend on the thread); the points are added on the calling
// thread, in order.
void SampleFixedGrid(TExParser& xParser, TExParser& yParser, double minV, double maxV, int count,
                     TChartSeries& series, int threads = 1);

// Workers are worth starting from this many points on, at most this many.
inline constexpr int kParallelPoints = 65536;
inline constexpr int kMostSamplingThreads = 8;
// The threads for a grid of count points on this machine.
int SamplingThreads(int count);
