#pragma once
// Adaptive sampling of one curve for one view. A first grid of evenly spaced T,
// then bisection wherever a segment is long or bends on screen, down to the
// edges of the curve's domain and to both sides of its jumps. A curve and a
// view in, pieces of points out: no chart and no toolkit, so the plotting, the
// window's resampling, the command-line tool and the finders share it.
#include <cstddef>
#include <exception>
#include <vector>

class TExParser;

// One sampled point: the parameter and the two coordinates it gave (X equals T
// for an explicit curve). Every point of a piece is defined and finite.
struct TCurvePoint {
  double T = 0;
  double X = 0;
  double Y = 0;
};

// Points to be joined by straight lines, in the order of T from MinV towards
// MaxV. Nothing joins the last point of one piece to the first of the next:
// between them lies an undefined stretch (a domain edge on each side, found to
// within 1E-12 x max(1, |T|)) or a jump such as a pole or a step.
using TCurvePiece = std::vector<TCurvePoint>;

// The smallest box holding some points; Empty until the first is added.
struct TCurveBounds {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool Empty = true;

  void Add(double x, double y);
  void Add(const TCurveBounds& other);
  bool operator==(const TCurveBounds&) const = default;
};

// A range an axis can show: an empty or single-valued one is widened around its
// value, by a tenth of it and at least 1 (the chart draws its axes this way).
void DrawableRange(double& lower, double& upper);

// What the sampling aims at: the axis ranges and the plot area in pixels.
struct TSampleView {
  double XMin = -1, XMax = 1, YMin = -1, YMax = 1;
  int Width = 800;
  int Height = 800;
  bool operator==(const TSampleView&) const = default;
};

// The plot area the window's chart gives a chart of this size: its margins,
// title and axis labels taken off. The command-line tool samples for the same
// view as the window would show at that size.
void EstimatedPlotArea(int chartWidth, int chartHeight, int& width, int& height);

// The first grid: count values of T from minV to maxV, both ends included (the
// fixed grid's values).
struct TSampleRange {
  double MinV = 0;
  double MaxV = 0;
  int Count = 0;
};

struct TSampledCurve {
  std::vector<TCurvePiece> Pieces;
  // The defined values of the first grid only: what automatic axes scale to, so
  // the points added near a pole never blow up the scale.
  TCurveBounds GridBounds;
  // The first evaluation error met (null without one); an undefined value is a
  // gap, so this matters only when nothing at all was defined.
  std::exception_ptr FirstError;
  std::size_t PointCount() const;
};

// The most points one sampling keeps: a small multiple of the plot's width,
// never below twice the first grid.
inline constexpr int kPointsPerPixel = 16;
std::size_t PointBound(int gridCount, int plotWidth);
// What sampling one point takes while it runs, besides the chart's copy.
inline constexpr std::size_t kSampleBytesPerPoint = 64;

// Bisection rules, in pixels of the view and degrees.
inline constexpr double kMaxSegmentPixels = 2;  // longer segments are halved
inline constexpr double kMinSegmentPixels = 1;  // shorter ones never are
inline constexpr double kMaxTurnDegrees = 10;   // a sharper bend halves both sides
// Bisection in T ends below this share of max(1, |T|).
inline constexpr double kRelativeTLimit = 1e-12;

// Evaluates X and Y of compiled parsers at T. Floating-point errors and MOD/DIV
// by zero make T undefined; any other error propagates.
class TCurveEvaluator {
 public:
  TCurveEvaluator(TExParser& xParser, TExParser& yParser) : FX(xParser), FY(yParser) {}
  bool Evaluate(double t, double& x, double& y);
  std::exception_ptr FirstError;
  std::size_t Evaluations = 0;

 private:
  TExParser& FX;
  TExParser& FY;
};

// The first grid alone: its bounds and first error, without refining.
TSampledCurve SampleGrid(TCurveEvaluator& curve, const TSampleRange& range);

// The first grid refined for the view.
TSampledCurve SampleAdaptive(TCurveEvaluator& curve, const TSampleRange& range, const TSampleView& view);
