#pragma once
// Reading the curves: roots, local extrema and intersections, bracketed from
// the points as drawn and refined in Extended arithmetic on the curve itself.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/adaptive.h"
#include "engine/extended.h"

class TExParser;
class TExpression;
class TMainState;

// The points of one curve as drawn, piece by piece (app/adaptive.h).
using TCurvePieces = std::vector<TCurvePiece>;

// One curve, evaluated at any T in Extended on parsers of its own (the
// window's two parsers stay as the plotting left them).
class TCurveFunction {
 public:
  // Compiles the definition's two texts; raises what the engine raises.
  explicit TCurveFunction(const TExpression& definition);
  ~TCurveFunction();

  // Y=f(X): X is T itself.
  bool Explicit() const { return FExplicit; }
  // False where the engine raises (a pole, outside the domain).
  bool Evaluate(Extended t, Extended& x, Extended& y);
  bool EvaluateY(Extended t, Extended& y);
  // The adaptive sampler's view of the same parsers.
  TCurveEvaluator Evaluator() { return TCurveEvaluator(*FX, *FY); }

 private:
  std::unique_ptr<TExParser> FX;
  std::unique_ptr<TExParser> FY;
  bool FExplicit = false;
};

// The definition's fixed grid of T, as the plotting samples it; a point the
// engine refuses ends a piece.
TCurvePieces SampleCurve(const TExpression& definition, TCurveFunction& curve);
// Series index (0 or 1) as the chart drew it last: an adaptive curve refined
// for the view it was sampled for, any other on its fixed grid. Empty when the
// series is not plotted.
TCurvePieces SampleAsDrawn(const TMainState& state, int index, TCurveFunction& curve);
// Whether the definition takes part in plotting.
bool Plotted(const TExpression& definition);

enum class TFindKind { Root, Zero, Minimum, Maximum, Intersection };
const char* FindKindName(TFindKind kind);

struct TFinderResult {
  int Series = 1;  // 1, 2, or kBothSeries for an intersection
  TFindKind Kind = TFindKind::Root;
  Extended T = 0;  // series 1's for an intersection
  Extended X = 0;
  Extended Y = 0;
};
inline constexpr int kBothSeries = 3;
// "1", "2" or "1+2".
std::string SeriesLabel(int series);

// Roots of Y(T): a sign change inside a piece refined by Brent's method to two
// adjacent Extended values (the one nearer zero taken); a jump or a pole there
// is no root. A run of exact zeros is one result of kind Zero, at its start.
std::vector<TFinderResult> FindRoots(TCurveFunction& curve, const TCurvePieces& pieces, int series);
// Local minima and maxima of Y for an explicit curve, refined by Brent's
// minimiser; flat runs and the edges of jumps and poles give none.
std::vector<TFinderResult> FindExtrema(TCurveFunction& curve, const TCurvePieces& pieces, int series);
// Where the two curves meet. Two explicit curves: the roots of their
// difference over the X both cover. Otherwise crossings of drawn segments,
// refined by Newton's method on (t1, t2).
std::vector<TFinderResult> FindIntersections(TCurveFunction& curve1, const TCurvePieces& pieces1,
                                             TCurveFunction& curve2, const TCurvePieces& pieces2);

// A rectangle of the chart in its coordinates.
struct TChartView {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool Contains(Extended x, Extended y) const { return x >= XMin && x <= XMax && y >= YMin && y <= YMax; }
};

// Every finder over the state's plotted curves: series 1's results by T, then
// series 2's, then the intersections; only those inside view when given.
std::vector<TFinderResult> AnalyzeCurves(const TMainState& state, const std::optional<TChartView>& view);

// A value with 21 significant digits and the full stop, which reads back as
// the same Extended.
std::string ExtendedText(Extended value);
