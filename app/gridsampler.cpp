#include "app/gridsampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <thread>
#include <vector>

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

// The values as 64-bit coordinates; false when one does not fit (a block with
// such a value is done point by point, which raises at the right point). A
// double below DBL_MAX in magnitude proves its value fits; only the rare
// others are compared in Extended.
bool ToCoordinates(const Extended* values, double* coordinates, int n) {
  bool surely = true;
  for (int i = 0; i < n; ++i) {
    coordinates[i] = static_cast<double>(values[i]);
    surely &= std::fabs(coordinates[i]) < DBL_MAX;
  }
  if (surely) return true;
  for (int i = 0; i < n; ++i)
    if (std::fabs(values[i]) > static_cast<Extended>(DBL_MAX)) return false;
  return true;
}

constexpr int kBlock = static_cast<int>(TBlockEvaluator::kBlockSize);

// The block of points first to first + n - 1, evaluated into the coordinates
// x and y; false when it is to be done point by point.
struct TBlockBuffers {
  Extended Ts[kBlock], Xs[kBlock], Ys[kBlock];
  double X[kBlock], Y[kBlock];
};

bool EvaluateBlock(TBlockEvaluator& xBlock, TBlockEvaluator& yBlock, const TGrid& grid, int first, int n,
                   TBlockBuffers& b) {
  for (int i = 0; i < n; ++i) b.Ts[i] = grid.At(first + i);
  return xBlock.Run(b.Ts, b.Xs, n) && yBlock.Run(b.Ts, b.Ys, n) && ToCoordinates(b.Xs, b.X, n) &&
         ToCoordinates(b.Ys, b.Y, n);
}

// Points from first on, block after block, into the series.
void SampleFrom(TExParser& xParser, TExParser& yParser, TBlockEvaluator& xBlock, TBlockEvaluator& yBlock,
                const TGrid& grid, int first, int count, TChartSeries& series) {
  TBlockBuffers b;
  for (; first < count; first += kBlock) {
    const int n = std::min(kBlock, count - first);
    if (EvaluateBlock(xBlock, yBlock, grid, first, n, b)) {
      for (int i = 0; i < n; ++i) series.AddXY(b.X[i], b.Y[i]);
      xParser.SetT(b.Ts[n - 1]);
      yParser.SetT(b.Ts[n - 1]);
      continue;
    }
    // Done again point by point: the error, and the points before it, of the loop without blocks.
    for (int i = 0; i < n; ++i) SamplePoint(xParser, yParser, static_cast<double>(b.Ts[i]), series);
  }
}

struct TPoint {
  double X, Y;
};

// One worker's share of the blocks: its points, and the first block it left
// to the point-by-point run (end when none).
struct TShare {
  int FirstBlock = 0, EndBlock = 0, Refused = 0;
};

void EvaluateShare(const TExParser& xParser, const TExParser& yParser, const TGrid& grid, int count,
                   TShare& share, TPoint* points) {
  share.Refused = share.FirstBlock;
  try {
    TBlockEvaluator xBlock(xParser, "T"), yBlock(yParser, "T");
    TBlockBuffers buffers;
    for (int b = share.FirstBlock; b < share.EndBlock; ++b) {
      const int first = b * kBlock, n = std::min(kBlock, count - first);
      if (!EvaluateBlock(xBlock, yBlock, grid, first, n, buffers)) return;
      for (int i = 0; i < n; ++i) points[first + i] = {buffers.X[i], buffers.Y[i]};
      share.Refused = b + 1;
    }
  } catch (...) {
    // Whatever stopped this worker (memory, most likely): the rest of its share
    // is done on the calling thread.
  }
}

}  // namespace

int SamplingThreads(int count) {
  if (count < kParallelPoints) return 1;
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMostSamplingThreads)));
}

void SampleFixedGrid(TExParser& xParser, TExParser& yParser, double minV, double maxV, int count,
                     TChartSeries& series, int threads) {
  const TGrid grid(minV, maxV, count);
  TBlockEvaluator xBlock(xParser, "T"), yBlock(yParser, "T");
  if (!xBlock.Blockable() || !yBlock.Blockable()) {
    for (int k = 0; k < count; ++k) SamplePoint(xParser, yParser, grid.At(k), series);
    return;
  }
  const int blocks = (count + kBlock - 1) / kBlock;
  threads = std::min(threads, blocks);
  if (threads <= 1) {
    SampleFrom(xParser, yParser, xBlock, yBlock, grid, 0, count, series);
    return;
  }
  // Workers evaluate consecutive shares of the blocks; the points are then
  // added in order up to the first block a worker refused, and the sampling
  // goes on from there on this thread, as without workers. A new thread starts
  // with its creator's floating-point control settings (the kernel copies
  // them), so the workers round as this thread does.
  // The workers' points wait here until they are added; without the room for
  // them the sampling stays on this thread.
  std::unique_ptr<TPoint[]> points(new (std::nothrow) TPoint[static_cast<std::size_t>(count)]);
  if (!points) {
    SampleFrom(xParser, yParser, xBlock, yBlock, grid, 0, count, series);
    return;
  }
  std::vector<TShare> shares(threads);
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w) {
    shares[w].FirstBlock = shares[w].Refused = static_cast<int>(static_cast<long long>(blocks) * w / threads);
    shares[w].EndBlock = static_cast<int>(static_cast<long long>(blocks) * (w + 1) / threads);
  }
  try {
    for (int w = 1; w < threads; ++w)
      workers.emplace_back(EvaluateShare, std::cref(xParser), std::cref(yParser), std::cref(grid), count,
                           std::ref(shares[w]), points.get());
  } catch (...) {
    // Fewer workers than asked: the shares without one stay refused.
  }
  EvaluateShare(xParser, yParser, grid, count, shares[0], points.get());
  for (std::thread& t : workers) t.join();
  for (const TShare& share : shares) {
    const int end = std::min(count, share.Refused * kBlock);
    for (int k = share.FirstBlock * kBlock; k < end; ++k) series.AddXY(points[k].X, points[k].Y);
    if (share.Refused < share.EndBlock) {
      points.reset();
      SampleFrom(xParser, yParser, xBlock, yBlock, grid, share.Refused * kBlock, count, series);
      return;
    }
  }
  xParser.SetT(grid.At(count - 1));
  yParser.SetT(grid.At(count - 1));
}
