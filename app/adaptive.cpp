#include "app/adaptive.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <deque>
#include <numbers>
#include <utility>

#include "engine/errors.h"
#include "engine/parser.h"

void TCurveBounds::Add(double x, double y) {
  if (Empty) {
    XMin = XMax = x;
    YMin = YMax = y;
    Empty = false;
    return;
  }
  XMin = std::min(XMin, x);
  XMax = std::max(XMax, x);
  YMin = std::min(YMin, y);
  YMax = std::max(YMax, y);
}

void TCurveBounds::Add(const TCurveBounds& other) {
  if (other.Empty) return;
  Add(other.XMin, other.YMin);
  Add(other.XMax, other.YMax);
}

void DrawableRange(double& lower, double& upper) {
  if (upper > lower) return;
  const double half = std::max(1.0, std::fabs(lower) * 0.1);
  lower -= half;
  upper += half;
}

void EstimatedPlotArea(int chartWidth, int chartHeight, int& width, int& height) {
  // The chart's margins are shares of its size (10% left and top, 3% right, 4%
  // bottom); the title, the tick labels and the axis lines take about this many
  // pixels more (measured on the window's chart).
  constexpr int kLabelsLeft = 49;
  constexpr int kTitleAndLabels = 65;
  width = std::max(1, static_cast<int>(std::lround(chartWidth * 0.87)) - kLabelsLeft);
  height = std::max(1, static_cast<int>(std::lround(chartHeight * 0.86)) - kTitleAndLabels);
}

std::size_t TSampledCurve::PointCount() const {
  std::size_t count = 0;
  for (const TCurvePiece& piece : Pieces) count += piece.size();
  return count;
}

std::size_t PointBound(int gridCount, int plotWidth) {
  const std::size_t byWidth = static_cast<std::size_t>(kPointsPerPixel) * static_cast<std::size_t>(std::max(plotWidth, 1));
  return std::max(byWidth, 2 * static_cast<std::size_t>(std::max(gridCount, 0)));
}

bool TCurveEvaluator::Evaluate(double t, double& x, double& y) {
  ++Evaluations;
  try {
    // As the fixed grid does: X first, and a value beyond the 64-bit range overflows.
    FX.SetT(t);
    const Extended xValue = FX.Value();
    if (std::fabs(xValue) > static_cast<Extended>(DBL_MAX)) RaiseOverflow();
    FY.SetT(t);
    const Extended yValue = FY.Value();
    if (std::fabs(yValue) > static_cast<Extended>(DBL_MAX)) RaiseOverflow();
    x = static_cast<double>(xValue);
    y = static_cast<double>(yValue);
    return true;
  } catch (const EMathError&) {
    if (!FirstError) FirstError = std::current_exception();
  } catch (const EDivByZero&) {
    if (!FirstError) FirstError = std::current_exception();
  }
  return false;
}

namespace {

// The fixed grid's values: each t from k itself, the ends exact, and a range
// wider than the largest double split between its ends.
double GridT(const TSampleRange& range, int k) {
  const int last = range.Count - 1;
  if (k == 0) return range.MinV;
  if (k == last) return range.MaxV;
  const double width = range.MaxV - range.MinV;
  if (!std::isfinite(width)) {
    const double share = static_cast<double>(k) / last;
    return range.MinV * (1 - share) + range.MaxV * share;
  }
  return range.MinV + (k * width) / last;
}

// Pixels beyond the view where segments still count as touching it.
constexpr double kViewMargin = 2;

// The samples as a list in the order of T; refinement inserts between
// neighbours. A segment is named by its left node.
class TRefiner {
 public:
  TRefiner(TCurveEvaluator& curve, const TSampleView& view, std::size_t bound)
      : FCurve(curve), FBound(bound), FWidth(std::max(view.Width, 1)), FHeight(std::max(view.Height, 1)) {
    double xMin = view.XMin, xMax = view.XMax, yMin = view.YMin, yMax = view.YMax;
    DrawableRange(xMin, xMax);
    DrawableRange(yMin, yMax);
    FXMin = xMin;
    FYMin = yMin;
    FXScale = FWidth / (xMax - xMin);
    FYScale = FHeight / (yMax - yMin);
  }

  void LayGrid(const TSampleRange& range, TSampledCurve& out) {
    FNodes.reserve(static_cast<std::size_t>(std::max(range.Count, 0)));
    for (int k = 0; k < range.Count; ++k) {
      const int node = Append(GridT(range, k));
      if (FNodes[node].Defined) out.GridBounds.Add(FNodes[node].X, FNodes[node].Y);
    }
  }

  void Refine() {
    const int gridCount = static_cast<int>(FNodes.size());
    for (int k = 0; k + 1 < gridCount; ++k) {
      if (FNodes[k].Defined != FNodes[k + 1].Defined) SearchEdge(k);
      else Examine(k);
    }
    while (!FQueue.empty() && WithinBound()) {
      const auto [left, right] = FQueue.front();
      FQueue.pop_front();
      if (FNodes[left].Next != right || Need(left) != TNeed::Split) continue;
      Split(left);
    }
  }

  void Collect(TSampledCurve& out) const {
    TCurvePiece piece;
    auto close = [&] {
      if (!piece.empty()) out.Pieces.push_back(std::move(piece));
      piece.clear();
    };
    for (int i = FNodes.empty() ? -1 : 0; i >= 0; i = FNodes[i].Next) {
      const TNode& node = FNodes[i];
      if (!node.Defined) {
        close();
        continue;
      }
      piece.push_back(TCurvePoint{node.T, node.X, node.Y});
      if (node.BreakAfter) close();
    }
    close();
  }

 private:
  struct TNode {
    double T = 0, X = 0, Y = 0;
    int Prev = -1, Next = -1;
    bool Defined = false;
    bool BreakAfter = false;  // a jump: no line to the next node
  };
  enum class TNeed { None, Split, Jump };

  bool WithinBound() const { return FCurve.Evaluations < FBound; }

  int Evaluate(double t) {
    TNode node;
    node.T = t;
    node.Defined = FCurve.Evaluate(t, node.X, node.Y);
    FNodes.push_back(node);
    return static_cast<int>(FNodes.size()) - 1;
  }

  int Append(double t) {
    const int node = Evaluate(t);
    if (node > 0) {
      FNodes[node].Prev = node - 1;
      FNodes[node - 1].Next = node;
    }
    return node;
  }

  // A new node halfway in T between left and its next.
  int InsertMiddle(int left) {
    const int right = FNodes[left].Next;
    const int node = Evaluate(0.5 * FNodes[left].T + 0.5 * FNodes[right].T);
    FNodes[node].Prev = left;
    FNodes[node].Next = right;
    FNodes[left].Next = node;
    FNodes[right].Prev = node;
    return node;
  }

  bool TooClose(int left) const {
    const double a = FNodes[left].T, b = FNodes[FNodes[left].Next].T;
    return std::fabs(b - a) < kRelativeTLimit * std::max({1.0, std::fabs(a), std::fabs(b)});
  }

  double PixelX(int i) const { return (FNodes[i].X - FXMin) * FXScale; }
  double PixelY(int i) const { return (FNodes[i].Y - FYMin) * FYScale; }

  // Whether the segment's chord comes within margin pixels of the view.
  bool Touches(int left, double margin) const {
    const int right = FNodes[left].Next;
    const double x0 = PixelX(left), x1 = PixelX(right), y0 = PixelY(left), y1 = PixelY(right);
    if (std::max(x0, x1) < -margin || std::min(x0, x1) > FWidth + margin) return false;
    return !(std::max(y0, y1) < -margin || std::min(y0, y1) > FHeight + margin);
  }

  double Length(int left) const {
    const int right = FNodes[left].Next;
    return std::hypot(PixelX(right) - PixelX(left), PixelY(right) - PixelY(left));
  }

  // The bend at node i between its two segments, in degrees; 0 where either is missing.
  double Turn(int i) const {
    if (i < 0 || !FNodes[i].Defined || FNodes[i].BreakAfter) return 0;
    const int p = FNodes[i].Prev, n = FNodes[i].Next;
    if (p < 0 || n < 0 || !FNodes[p].Defined || !FNodes[n].Defined || FNodes[p].BreakAfter) return 0;
    const double ux = PixelX(i) - PixelX(p), uy = PixelY(i) - PixelY(p);
    const double vx = PixelX(n) - PixelX(i), vy = PixelY(n) - PixelY(i);
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 0;
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * (180 / std::numbers::pi);
  }

  // What a segment between two defined nodes needs: halving while it is long
  // or bends on screen; at the limit of T a segment still long is a jump.
  TNeed Need(int left) const {
    const int right = FNodes[left].Next;
    if (right < 0 || !FNodes[left].Defined || !FNodes[right].Defined || FNodes[left].BreakAfter) return TNeed::None;
    const double length = Length(left);
    if (!(length >= kMinSegmentPixels)) return TNeed::None;
    // The chord is not enough: an arc strays from it by up to about half its
    // length (the circle's between two grid values, seen zoomed in on the arc),
    // so a segment that near the view may still cross it.
    if (!Touches(left, std::max(kViewMargin, 0.5 * length))) return TNeed::None;
    const bool wanted = length > kMaxSegmentPixels || Turn(left) > kMaxTurnDegrees || Turn(right) > kMaxTurnDegrees;
    if (!wanted) return TNeed::None;
    // A jump only where the line would show: off the view a pole's side may
    // still be long at the limit of T.
    if (TooClose(left))
      return length > kMaxSegmentPixels && Touches(left, kViewMargin) ? TNeed::Jump : TNeed::None;
    return TNeed::Split;
  }

  void Examine(int left) {
    if (left < 0 || FNodes[left].Next < 0) return;
    switch (Need(left)) {
      case TNeed::Split:
        FQueue.emplace_back(left, FNodes[left].Next);
        break;
      case TNeed::Jump:
        FNodes[left].BreakAfter = true;
        break;
      case TNeed::None:
        break;
    }
  }

  // After node m came in: the segments whose length or end bends changed.
  void Around(int m) {
    const int left = FNodes[m].Prev;
    const int right = FNodes[m].Next;
    Examine(FNodes[left].Prev);
    Examine(left);
    Examine(m);
    Examine(right);
  }

  void Split(int left) {
    const int m = InsertMiddle(left);
    if (FNodes[m].Defined) {
      Around(m);
      return;
    }
    // An undefined stretch inside: a domain edge on each side of it.
    SearchEdge(left);
    SearchEdge(m);
  }

  // A segment from a defined to an undefined node: bisect to the limit of T,
  // whatever the depth, so the piece ends at the last defined value.
  void SearchEdge(int left) {
    const int right = FNodes[left].Next;
    if (right < 0 || FNodes[left].Defined == FNodes[right].Defined) return;
    const int defined = FNodes[left].Defined ? left : right;
    const double x = PixelX(defined);
    if (x < -kViewMargin || x > FWidth + kViewMargin) return;  // an edge off the view
    const bool leftDefined = FNodes[left].Defined;
    int a = left;
    while (FNodes[a].Next >= 0 && !TooClose(a) && WithinBound()) {
      const int m = InsertMiddle(a);
      const bool edgeAfter = FNodes[m].Defined == leftDefined;
      if (FNodes[m].Defined) Around(m);
      if (edgeAfter) a = m;
    }
  }

  TCurveEvaluator& FCurve;
  const std::size_t FBound;
  const double FWidth, FHeight;
  double FXMin = 0, FYMin = 0, FXScale = 1, FYScale = 1;
  std::vector<TNode> FNodes;
  std::deque<std::pair<int, int>> FQueue;  // segments to halve, coarsest first
};

}  // namespace

TSampledCurve SampleGrid(TCurveEvaluator& curve, const TSampleRange& range) {
  TSampledCurve out;
  TRefiner grid(curve, TSampleView{}, 0);
  grid.LayGrid(range, out);
  grid.Collect(out);
  out.FirstError = curve.FirstError;
  return out;
}

TSampledCurve SampleAdaptive(TCurveEvaluator& curve, const TSampleRange& range, const TSampleView& view) {
  TSampledCurve out;
  const std::size_t start = curve.Evaluations;
  TRefiner refiner(curve, view, start + PointBound(range.Count, view.Width));
  refiner.LayGrid(range, out);
  refiner.Refine();
  refiner.Collect(out);
  out.FirstError = curve.FirstError;
  return out;
}
