#include "app/finders.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/adaptiveplot.h"
#include "app/expression.h"
#include "app/mainstate.h"
#include "app/numtext.h"
#include "engine/errors.h"
#include "engine/parser.h"

namespace {

constexpr Extended kEpsilon = LDBL_EPSILON;  // 2^-63: one ulp of 1
// The smallest step the root finder takes, so a root at 0 still converges.
constexpr Extended kTiny = LDBL_TRUE_MIN;
// Iterations past which a refinement gives up: far beyond what a function that
// behaves needs (Brent converges in tens, the polishing bisection in a few).
constexpr int kMaxIterations = 400;
// A root's final pair is this much smaller than the bracket's samples, or its
// step no larger than this many times the slope across the bracket predicts;
// a jump or a pole fails both.
constexpr Extended kRootSmallness = 1e-6L;
constexpr Extended kRootJumpFactor = 1e6L;
// Newton on (t1, t2) stops at this relative step, and counts as converged below 1E-15.
constexpr Extended kNewtonStop = 1e-18L;
constexpr Extended kNewtonConverged = 1e-15L;
constexpr int kNewtonIterations = 60;
// What the finders hold for one point of the first grid: the drawn point, its
// Extended value on the grid, the segment and the adaptive sampler's own share.
constexpr std::uint64_t kFinderBytesPerPoint =
    sizeof(TCurvePoint) + 2 * sizeof(Extended) + 64 + kSampleBytesPerPoint;

int Sign(Extended v) { return (v > 0) - (v < 0); }

// Strictly between lo and hi, or lo or hi when they are adjacent. Zero first
// when they straddle it: halving down to the smallest values would take
// thousands of steps.
Extended Middle(Extended lo, Extended hi) {
  if (lo < 0 && hi > 0) return 0;
  const Extended mid = lo + (hi - lo) / 2;
  return std::isfinite(mid) ? mid : lo / 2 + hi / 2;
}

// f: bool(Extended t, Extended& value), false where the curve is not defined.
// Brent's method on [a, b] whose values have opposite signs, then bisection
// to two adjacent Extended values; the root is the one nearer zero. None when
// the curve is undefined inside or jumps there.
template <class F>
std::optional<Extended> RefineRoot(F&& f, Extended a, Extended fa, Extended b, Extended fb) {
  const Extended a0 = a, b0 = b, fa0 = fa, fb0 = fb;
  Extended c = a, fc = fa, d = b - a, e = d;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    if (Sign(fb) == Sign(fc)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const Extended tol = 2 * kEpsilon * std::fabs(b) + kTiny;
    const Extended m = (c - b) / 2;
    if (std::fabs(m) <= tol || fb == 0) break;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const Extended s = fb / fa;
      Extended p, q;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        const Extended qa = fa / fc, r = fb / fc;
        p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      else p = -p;
      if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : std::copysign(tol, m);
    if (!f(b, fb)) return std::nullopt;
  }
  if (fb == 0) return b;
  // Polish: b and c bracket the root; halve down to adjacent values.
  Extended lo = std::min(b, c), hi = std::max(b, c);
  Extended flo = lo == b ? fb : fc, fhi = hi == b ? fb : fc;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const Extended mid = Middle(lo, hi);
    if (mid <= lo || mid >= hi) break;
    Extended fm;
    if (!f(mid, fm)) return std::nullopt;
    if (fm == 0) return mid;
    if (Sign(fm) == Sign(flo)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
      fhi = fm;
    }
  }
  const Extended scale = std::max(std::fabs(fa0), std::fabs(fb0));
  const Extended smallest = std::min(std::fabs(flo), std::fabs(fhi));
  const Extended predicted = std::fabs(fb0 - fa0) * (hi - lo) / std::fabs(b0 - a0);
  if (smallest > kRootSmallness * scale && std::fabs(fhi - flo) > kRootJumpFactor * predicted)
    return std::nullopt;
  return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
}

// The first T of a run of exact zeros that starts between lo (not zero) and hi (zero).
template <class F>
Extended ZeroRunStart(F&& f, Extended lo, Extended hi) {
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const Extended mid = Middle(std::min(lo, hi), std::max(lo, hi));
    if (mid == lo || mid == hi) break;
    Extended fm;
    if (f(mid, fm) && fm == 0) hi = mid;
    else lo = mid;
  }
  return hi;
}

// One function of T sampled along a piece, in Extended.
struct TGridPoint {
  Extended T;
  Extended V;
};

// Roots of one function along its grid: sign changes refined, lone exact
// zeros taken as they are, runs of exact zeros at their start (when zeroRuns).
template <class F, class Report>
void GridRoots(F&& f, const std::vector<TGridPoint>& grid, bool zeroRuns, Report&& report) {
  const std::size_t n = grid.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (grid[i].V == 0) {
      std::size_t j = i;
      while (j + 1 < n && grid[j + 1].V == 0) ++j;
      if (j == i) report(grid[i].T, TFindKind::Root);
      else if (zeroRuns) report(i == 0 ? grid[i].T : ZeroRunStart(f, grid[i - 1].T, grid[i].T), TFindKind::Zero);
      i = j;
      continue;
    }
    if (i + 1 >= n || grid[i + 1].V == 0 || Sign(grid[i].V) == Sign(grid[i + 1].V)) continue;
    if (const auto root = RefineRoot(f, grid[i].T, grid[i].V, grid[i + 1].T, grid[i + 1].V))
      report(*root, TFindKind::Root);
  }
}

// Brent's minimiser of g on [a, b], from the sampled point start inside.
template <class G>
std::optional<Extended> Minimize(G&& g, Extended a, Extended b, Extended start, Extended& gx) {
  const Extended golden = (3 - std::sqrt(5.0L)) / 2;
  const Extended eps = std::sqrt(kEpsilon);
  const Extended tol = kEpsilon * (b - a);
  Extended x = start, w = x, v = x, d = 0, e = 0;
  if (!g(x, gx)) return std::nullopt;
  Extended fw = gx, fv = gx;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const Extended xm = (a + b) / 2;
    const Extended tol1 = eps * std::fabs(x) + tol / 3, tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - (b - a) / 2) return x;
    bool parabolic = false;
    if (std::fabs(e) > tol1) {
      Extended r = (x - w) * (gx - fv);
      Extended q = (x - v) * (gx - fw);
      Extended p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      r = e;
      e = d;
      if (std::fabs(p) < std::fabs(q * r / 2) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const Extended u = x + d;
        if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
        parabolic = true;
      }
    }
    if (!parabolic) {
      e = (x >= xm ? a : b) - x;
      d = golden * e;
    }
    const Extended u = x + (std::fabs(d) >= tol1 ? d : std::copysign(tol1, d));
    Extended fu;
    if (!g(u, fu)) return std::nullopt;
    if (fu <= gx) {
      (u >= x ? a : b) = x;
      v = w, fv = fw, w = x, fw = gx, x = u, gx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
  }
  return x;
}

// The grid of one piece in Extended; a point the engine now refuses splits it.
std::vector<std::vector<TGridPoint>> PieceGrids(TCurveFunction& curve, const TCurvePiece& piece) {
  std::vector<std::vector<TGridPoint>> grids(1);
  for (const TCurvePoint& s : piece) {
    Extended y;
    if (curve.EvaluateY(s.T, y)) {
      grids.back().push_back({s.T, y});
    } else if (!grids.back().empty()) {
      grids.emplace_back();
    }
  }
  return grids;
}

bool SortByT(const TFinderResult& a, const TFinderResult& b) { return a.T < b.T; }

struct TSegment {
  double T0, T1;
  double X0, Y0, X1, Y1;
  double XMin() const { return std::min(X0, X1); }
  double XMax() const { return std::max(X0, X1); }
  double YMin() const { return std::min(Y0, Y1); }
  double YMax() const { return std::max(Y0, Y1); }
  std::size_t Piece;
};

std::vector<TSegment> Segments(const TCurvePieces& pieces) {
  std::vector<TSegment> segments;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const TCurvePiece& piece = pieces[p];
    for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
      const TCurvePoint& a = piece[i];
      const TCurvePoint& b = piece[i + 1];
      segments.push_back({a.T, b.T, a.X, a.Y, b.X, b.Y, p});
    }
  }
  return segments;
}

// Where segments a and b cross: the share along each, false when they do not
// (parallel ones included: their overlap has no single point).
bool Crossing(const TSegment& a, const TSegment& b, double& u, double& v) {
  const double rx = a.X1 - a.X0, ry = a.Y1 - a.Y0;
  const double sx = b.X1 - b.X0, sy = b.Y1 - b.Y0;
  const double denominator = rx * sy - ry * sx;
  if (denominator == 0) return false;
  const double qx = b.X0 - a.X0, qy = b.Y0 - a.Y0;
  u = (qx * sy - qy * sx) / denominator;
  v = (qx * ry - qy * rx) / denominator;
  return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// The T range of a piece, lowest first.
void PieceRange(const TCurvePiece& piece, Extended& lo, Extended& hi) {
  lo = std::min(piece.front().T, piece.back().T);
  hi = std::max(piece.front().T, piece.back().T);
}

// Newton's method on P1(t1) - P2(t2) = 0 with central differences for the
// Jacobian; false when it does not settle to 1E-15 relative.
bool NewtonCrossing(TCurveFunction& c1, TCurveFunction& c2, Extended& t1, Extended& t2, Extended scale1,
                    Extended scale2) {
  const Extended cubeRootEps = std::cbrt(kEpsilon);
  bool converged = false;
  for (int iteration = 0; iteration < kNewtonIterations && !converged; ++iteration) {
    Extended x1, y1, x2, y2;
    if (!c1.Evaluate(t1, x1, y1) || !c2.Evaluate(t2, x2, y2)) return false;
    const Extended fx = x1 - x2, fy = y1 - y2;
    if (fx == 0 && fy == 0) return true;
    const Extended h1 = cubeRootEps * std::max(std::fabs(t1), scale1);
    const Extended h2 = cubeRootEps * std::max(std::fabs(t2), scale2);
    Extended xa, ya, xb, yb, xc, yc, xd, yd;
    if (!c1.Evaluate(t1 + h1, xa, ya) || !c1.Evaluate(t1 - h1, xb, yb) || !c2.Evaluate(t2 + h2, xc, yc) ||
        !c2.Evaluate(t2 - h2, xd, yd))
      return false;
    // J = [[dX1, -dX2], [dY1, -dY2]]; J * delta = -F.
    const Extended a = (xa - xb) / (2 * h1), b = -(xc - xd) / (2 * h2);
    const Extended c = (ya - yb) / (2 * h1), d = -(yc - yd) / (2 * h2);
    const Extended det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    const Extended d1 = (-fx * d + b * fy) / det;
    const Extended d2 = (-a * fy + c * fx) / det;
    if (!std::isfinite(d1) || !std::isfinite(d2)) return false;
    t1 += d1;
    t2 += d2;
    converged = std::fabs(d1) <= kNewtonStop * std::max(std::fabs(t1), scale1) &&
                std::fabs(d2) <= kNewtonStop * std::max(std::fabs(t2), scale2);
    if (iteration + 1 == kNewtonIterations)
      converged = std::fabs(d1) <= kNewtonConverged * std::max(std::fabs(t1), scale1) &&
                  std::fabs(d2) <= kNewtonConverged * std::max(std::fabs(t2), scale2);
  }
  return converged;
}

std::vector<TFinderResult> ExplicitIntersections(TCurveFunction& curve1, const TCurvePieces& pieces1,
                                                 TCurveFunction& curve2, const TCurvePieces& pieces2) {
  std::vector<TFinderResult> results;
  auto difference = [&](Extended t, Extended& value) {
    Extended y1, y2;
    if (!curve1.EvaluateY(t, y1) || !curve2.EvaluateY(t, y2)) return false;
    value = y1 - y2;
    return true;
  };
  for (const TCurvePiece& p1 : pieces1) {
    if (p1.empty()) continue;
    Extended lo1, hi1;
    PieceRange(p1, lo1, hi1);
    for (const TCurvePiece& p2 : pieces2) {
      if (p2.empty()) continue;
      Extended lo2, hi2;
      PieceRange(p2, lo2, hi2);
      const Extended lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
      if (lo > hi) continue;
      // Both curves' points over the X they share, so neither's detail is lost.
      std::vector<Extended> ts;
      for (const TCurvePiece* piece : {&p1, &p2})
        for (const TCurvePoint& s : *piece)
          if (s.T >= lo && s.T <= hi) ts.push_back(s.T);
      std::sort(ts.begin(), ts.end());
      ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
      std::vector<std::vector<TGridPoint>> grids(1);
      for (Extended t : ts) {
        Extended v;
        if (difference(t, v)) grids.back().push_back({t, v});
        else if (!grids.back().empty()) grids.emplace_back();
      }
      for (const auto& grid : grids) {
        GridRoots(difference, grid, false, [&](Extended t, TFindKind) {
          Extended x, y;
          if (curve1.Evaluate(t, x, y)) results.push_back({kBothSeries, TFindKind::Intersection, t, x, y});
        });
      }
    }
  }
  return results;
}

// Segments of one curve filed by the cells of a grid over their bounds, so a
// segment of the other curve meets only those near it.
class TSegmentGrid {
 public:
  explicit TSegmentGrid(const std::vector<TSegment>& segments) : FSegments(segments), FStamp(segments.size(), 0) {
    if (segments.empty()) return;
    FXMin = FYMin = INFINITY;
    double xMax = -INFINITY, yMax = -INFINITY;
    for (const TSegment& s : segments) {
      FXMin = std::min(FXMin, s.XMin()), FYMin = std::min(FYMin, s.YMin());
      xMax = std::max(xMax, s.XMax()), yMax = std::max(yMax, s.YMax());
    }
    FSide = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(segments.size()))), 1, kMaxSide);
    FCellX = std::max((xMax - FXMin) / FSide, DBL_MIN);
    FCellY = std::max((yMax - FYMin) / FSide, DBL_MIN);
    if (!std::isfinite(FCellX) || !std::isfinite(FCellY)) FSide = 1, FCellX = FCellY = INFINITY;
    FCells.resize(static_cast<std::size_t>(FSide) * FSide);
    for (std::size_t i = 0; i < segments.size(); ++i)
      ForCells(segments[i], [&](std::vector<std::size_t>& cell) { cell.push_back(i); });
  }

  // Calls visit once for every segment whose cells s touches.
  template <class Visit>
  void Near(const TSegment& s, Visit&& visit) {
    if (FCells.empty()) return;
    ++FRound;
    ForCells(s, [&](std::vector<std::size_t>& cell) {
      for (std::size_t i : cell) {
        if (FStamp[i] == FRound) continue;
        FStamp[i] = FRound;
        visit(FSegments[i]);
      }
    });
  }

 private:
  static constexpr int kMaxSide = 1024;

  int Cell(double v, double origin, double size) const {
    const double index = std::floor((v - origin) / size);
    return index < 0 ? 0 : index >= FSide ? FSide - 1 : static_cast<int>(index);
  }
  template <class F>
  void ForCells(const TSegment& s, F&& f) {
    const int x0 = Cell(s.XMin(), FXMin, FCellX), x1 = Cell(s.XMax(), FXMin, FCellX);
    const int y0 = Cell(s.YMin(), FYMin, FCellY), y1 = Cell(s.YMax(), FYMin, FCellY);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) f(FCells[static_cast<std::size_t>(x) * FSide + y]);
  }

  const std::vector<TSegment>& FSegments;
  std::vector<std::vector<std::size_t>> FCells;
  std::vector<unsigned> FStamp;
  unsigned FRound = 0;
  int FSide = 1;
  double FXMin = 0, FYMin = 0, FCellX = 1, FCellY = 1;
};

std::vector<TFinderResult> SegmentIntersections(TCurveFunction& curve1, const TCurvePieces& pieces1,
                                                TCurveFunction& curve2, const TCurvePieces& pieces2) {
  std::vector<TFinderResult> results;
  const std::vector<TSegment> segments1 = Segments(pieces1);
  const std::vector<TSegment> segments2 = Segments(pieces2);
  TSegmentGrid grid(segments2);
  std::vector<std::pair<Extended, Extended>> found;  // (t1, t2) of the results so far
  for (const TSegment& s1 : segments1) {
    grid.Near(s1, [&](const TSegment& s2) {
      if (s2.XMax() < s1.XMin() || s2.XMin() > s1.XMax() || s2.YMax() < s1.YMin() || s2.YMin() > s1.YMax()) return;
      double u, v;
      if (!Crossing(s1, s2, u, v)) return;
      Extended t1 = s1.T0 + u * (Extended(s1.T1) - s1.T0);
      Extended t2 = s2.T0 + v * (Extended(s2.T1) - s2.T0);
      const Extended scale1 = std::fabs(Extended(s1.T1) - s1.T0), scale2 = std::fabs(Extended(s2.T1) - s2.T0);
      if (!NewtonCrossing(curve1, curve2, t1, t2, scale1, scale2)) return;
      // Newton may run off to a crossing elsewhere: it stays within the two pieces.
      Extended lo1, hi1, lo2, hi2;
      PieceRange(pieces1[s1.Piece], lo1, hi1);
      PieceRange(pieces2[s2.Piece], lo2, hi2);
      if (t1 < lo1 || t1 > hi1 || t2 < lo2 || t2 > hi2) return;
      // A crossing at a shared end of two segments is found twice.
      const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) {
        return std::fabs(f.first - t1) <= 1e-12L * std::max(std::fabs(t1), scale1) &&
               std::fabs(f.second - t2) <= 1e-12L * std::max(std::fabs(t2), scale2);
      });
      if (seen) return;
      Extended x, y;
      if (!curve1.Evaluate(t1, x, y)) return;
      found.emplace_back(t1, t2);
      results.push_back({kBothSeries, TFindKind::Intersection, t1, x, y});
    });
  }
  return results;
}

}  // namespace

// --- TCurveFunction

TCurveFunction::TCurveFunction(const TExpression& definition)
    : FX(std::make_unique<TExParser>(nullptr)), FY(std::make_unique<TExParser>(nullptr)) {
  FX->SetExpression(definition.XText);
  FY->SetExpression(definition.YText);
  definition.TransferConstants(*FX, *FY);
  FExplicit = definition.XText == "T";
}

TCurveFunction::~TCurveFunction() = default;

bool TCurveFunction::Evaluate(Extended t, Extended& x, Extended& y) {
  try {
    FX->SetT(t);
    FY->SetT(t);
    x = FX->Value();
    y = FY->Value();
  } catch (const Exception&) {
    return false;
  }
  return std::isfinite(x) && std::isfinite(y);
}

bool TCurveFunction::EvaluateY(Extended t, Extended& y) {
  try {
    FY->SetT(t);
    y = FY->Value();
  } catch (const Exception&) {
    return false;
  }
  return std::isfinite(y);
}

TCurvePieces SampleCurve(const TExpression& definition, TCurveFunction& curve) {
  TCurveEvaluator evaluator = curve.Evaluator();
  return SampleGrid(evaluator, {definition.MinV, definition.MaxV, definition.NbrPoints}).Pieces;
}

TCurvePieces SampleAsDrawn(const TMainState& state, int index, TCurveFunction& curve) {
  const TExpression* definition = index == 0 ? state.Definition1.get() : state.Definition2.get();
  if (!definition || !Plotted(*definition)) return {};
  const std::optional<TAdaptivePlot>& plot = state.AdaptivePlots[index];
  if (!plot || !plot->SampledFor) return SampleCurve(*definition, curve);
  TCurveEvaluator evaluator = curve.Evaluator();
  return SampleAdaptive(evaluator, GridForView(*plot, *plot->SampledFor), *plot->SampledFor).Pieces;
}

bool Plotted(const TExpression& definition) {
  return definition.Defined && !definition.Invalid && !definition.ExpressionText.empty();
}

const char* FindKindName(TFindKind kind) {
  switch (kind) {
    case TFindKind::Root: return "root";
    case TFindKind::Zero: return "zero";
    case TFindKind::Minimum: return "minimum";
    case TFindKind::Maximum: return "maximum";
    case TFindKind::Intersection: return "intersection";
  }
  return "";
}

std::string SeriesLabel(int series) { return series == kBothSeries ? "1+2" : std::to_string(series); }

std::vector<TFinderResult> FindRoots(TCurveFunction& curve, const TCurvePieces& pieces, int series) {
  std::vector<TFinderResult> results;
  auto f = [&](Extended t, Extended& y) { return curve.EvaluateY(t, y); };
  for (const TCurvePiece& piece : pieces) {
    for (const auto& grid : PieceGrids(curve, piece)) {
      GridRoots(f, grid, true, [&](Extended t, TFindKind kind) {
        Extended x, y;
        if (curve.Evaluate(t, x, y)) results.push_back({series, kind, t, x, y});
      });
    }
  }
  return results;
}

std::vector<TFinderResult> FindExtrema(TCurveFunction& curve, const TCurvePieces& pieces, int series) {
  std::vector<TFinderResult> results;
  if (!curve.Explicit()) return results;
  for (const TCurvePiece& piece : pieces) {
    for (const auto& grid : PieceGrids(curve, piece)) {
      for (std::size_t i = 1; i + 1 < grid.size(); ++i) {
        const Extended left = grid[i - 1].V, middle = grid[i].V, right = grid[i + 1].V;
        const bool maximum = middle > left && middle > right;
        const bool minimum = middle < left && middle < right;
        if (!maximum && !minimum) continue;
        const Extended sign = minimum ? 1 : -1;
        auto g = [&](Extended t, Extended& value) {
          if (!curve.EvaluateY(t, value)) return false;
          value *= sign;
          return true;
        };
        const Extended a = std::min(grid[i - 1].T, grid[i + 1].T), b = std::max(grid[i - 1].T, grid[i + 1].T);
        Extended best;
        const auto at = Minimize(g, a, b, grid[i].T, best);
        if (!at || *at <= a || *at >= b) continue;
        // The peak of a smooth curve stands little above its highest sample, and
        // the curve is continuous there; the edge of a jump or a pole is neither.
        const Extended spread = std::fabs(middle - left) + std::fabs(middle - right);
        if (std::fabs(best - sign * middle) > 2 * spread) continue;
        const Extended h = (b - a) * 1e-6L;
        Extended below, above;
        if (!g(*at - h, below) || !g(*at + h, above)) continue;
        if (below - best > 1e-3L * spread || above - best > 1e-3L * spread) continue;
        if (below < best - 1e-12L * spread || above < best - 1e-12L * spread) continue;
        results.push_back({series, minimum ? TFindKind::Minimum : TFindKind::Maximum, *at, *at, sign * best});
      }
    }
  }
  return results;
}

std::vector<TFinderResult> FindIntersections(TCurveFunction& curve1, const TCurvePieces& pieces1,
                                             TCurveFunction& curve2, const TCurvePieces& pieces2) {
  std::vector<TFinderResult> results = curve1.Explicit() && curve2.Explicit()
                                           ? ExplicitIntersections(curve1, pieces1, curve2, pieces2)
                                           : SegmentIntersections(curve1, pieces1, curve2, pieces2);
  std::sort(results.begin(), results.end(), SortByT);
  return results;
}

std::vector<TFinderResult> AnalyzeCurves(const TMainState& state, const std::optional<TChartView>& view) {
  const TExpression* definitions[] = {state.Definition1.get(), state.Definition2.get()};
  std::unique_ptr<TCurveFunction> curves[2];
  TCurvePieces pieces[2];
  std::vector<TFinderResult> results;
  for (int n = 0; n < 2; ++n) {
    if (!definitions[n] || !Plotted(*definitions[n])) continue;
    // Refused before sampling, as the plotting refuses it: a failed allocation would end the program.
    const int count = std::max(definitions[n]->NbrPoints, 0);
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kFinderBytesPerPoint;
    if (state.AvailableMemory && bytes > state.AvailableMemory())
      throw EOutOfMemory(FormatText(kTooManyPointsMessage, std::to_string(count)));
    curves[n] = std::make_unique<TCurveFunction>(*definitions[n]);
    pieces[n] = SampleAsDrawn(state, n, *curves[n]);
    std::vector<TFinderResult> found = FindRoots(*curves[n], pieces[n], n + 1);
    std::vector<TFinderResult> extrema = FindExtrema(*curves[n], pieces[n], n + 1);
    found.insert(found.end(), extrema.begin(), extrema.end());
    std::stable_sort(found.begin(), found.end(), SortByT);
    results.insert(results.end(), found.begin(), found.end());
  }
  if (curves[0] && curves[1]) {
    std::vector<TFinderResult> crossings = FindIntersections(*curves[0], pieces[0], *curves[1], pieces[1]);
    results.insert(results.end(), crossings.begin(), crossings.end());
  }
  if (view) {
    std::erase_if(results, [&](const TFinderResult& r) { return !view->Contains(r.X, r.Y); });
  }
  return results;
}

std::string ExtendedText(Extended value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 21).ptr;
  return std::string(text, end);
}
