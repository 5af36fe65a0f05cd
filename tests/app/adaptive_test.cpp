// The adaptive sampler on real compiled curves: gaps, domain edges, jumps,
// poles, smoothness in pixels and the bound on points.
#include "app/adaptive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/parser.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct TSampling {
  TSampledCurve Curve;
  TSampleView View;
};

// Samples X and Y texts (parser texts) over minV..maxV for the view the chart
// would show: axes from the first grid, an 800 by 800 chart.
TSampling Sample(const std::string& xText, const std::string& yText, double minV, double maxV, int count,
                 const TSampleView* fixedView = nullptr) {
  TExParser x(nullptr), y(nullptr);
  x.SetExpression(xText);
  y.SetExpression(yText);
  TCurveEvaluator curve(x, y);
  const TSampleRange range{minV, maxV, count};
  TSampleView view;
  if (fixedView) {
    view = *fixedView;
  } else {
    const TCurveBounds grid = SampleGrid(curve, range).GridBounds;
    view = {grid.XMin, grid.XMax, grid.YMin, grid.YMax};
    DrawableRange(view.XMin, view.XMax);
    DrawableRange(view.YMin, view.YMax);
    EstimatedPlotArea(800, 800, view.Width, view.Height);
  }
  return {SampleAdaptive(curve, range, view), view};
}

double PixelsPerX(const TSampleView& v) { return v.Width / (v.XMax - v.XMin); }
double PixelsPerY(const TSampleView& v) { return v.Height / (v.YMax - v.YMin); }

// Every segment, with the piece it belongs to.
template <typename F>
void ForEachSegment(const TSampledCurve& curve, F f) {
  for (const TCurvePiece& piece : curve.Pieces)
    for (std::size_t i = 1; i < piece.size(); ++i) f(piece[i - 1], piece[i]);
}

double TLimit(double t) { return kRelativeTLimit * std::max(1.0, std::fabs(t)); }

}  // namespace

TEST(AdaptiveSampling, JumpsBreakTheLineAtTheJumpAndPolesRunOffTheView) {
  const struct {
    const char* Text;
    double MinV, MaxV;
    std::vector<double> Jumps;
    bool Poles;  // both sides leave the view
  } cases[] = {
      {"TAN(T)", -5, 5, {-3 * kPi / 2, -kPi / 2, kPi / 2, 3 * kPi / 2}, true},
      {"1/T", -10, 10, {0}, true},
      {"FLOOR(T)", -3, 3, {-2, -1, 0, 1, 2, 3}, false},
      {"HEAV(T)", -1, 1, {0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TSampling s = Sample("T", c.Text, c.MinV, c.MaxV, 100);
    for (double jump : c.Jumps) {
      SCOPED_TRACE(jump);
      ForEachSegment(s.Curve, [&](const TCurvePoint& a, const TCurvePoint& b) {
        EXPECT_FALSE(a.T < jump && b.T > jump) << "a segment from T=" << a.T << " to " << b.T << " joins the sides";
      });
      // The two sides: the last point before the jump and the first at or after it.
      const TCurvePoint* before = nullptr;
      const TCurvePoint* after = nullptr;
      for (const TCurvePiece& piece : s.Curve.Pieces)
        for (const TCurvePoint& p : piece) {
          if (p.T < jump && (!before || p.T > before->T)) before = &p;
          if (p.T >= jump && (!after || p.T < after->T)) after = &p;
        }
      ASSERT_TRUE(before && after);
      EXPECT_LT(jump - before->T, TLimit(jump)) << "the left side reaches the jump";
      EXPECT_LT(after->T - jump, TLimit(jump)) << "the right side reaches the jump";
      if (c.Poles) {
        EXPECT_TRUE(before->Y > s.View.YMax || before->Y < s.View.YMin) << before->Y;
        EXPECT_TRUE(after->Y > s.View.YMax || after->Y < s.View.YMin) << after->Y;
      }
    }
    // The rest of the line is whole: one piece per stretch between jumps.
    std::size_t inside = 0;
    for (double jump : c.Jumps) inside += jump < c.MaxV;
    EXPECT_EQ(s.Curve.Pieces.size(), inside + 1 + (c.Jumps.back() == c.MaxV));
  }
}

TEST(AdaptiveSampling, AutomaticAxesTakeTheFirstGridOnly) {
  TExParser x(nullptr), y(nullptr);
  x.SetExpression("T");
  y.SetExpression("TAN(T)");
  TCurveEvaluator curve(x, y);
  const TSampleRange range{-5, 5, 100};
  const TSampleView view{-5, 5, -40, 40, 700, 700};
  const TSampledCurve sampled = SampleAdaptive(curve, range, view);
  double low = INFINITY, high = -INFINITY;
  for (int k = 0; k < 100; ++k) {
    const double t = -5 + (k * 10.0) / 99;
    low = std::min(low, std::tan(t));
    high = std::max(high, std::tan(t));
  }
  EXPECT_NEAR(sampled.GridBounds.YMin, low, 1e-12 * std::fabs(low));
  EXPECT_NEAR(sampled.GridBounds.YMax, high, 1e-12 * high);
  EXPECT_EQ(sampled.GridBounds.XMin, -5);
  EXPECT_EQ(sampled.GridBounds.XMax, 5);
  double refinedHigh = 0;
  for (const TCurvePiece& piece : sampled.Pieces)
    for (const TCurvePoint& p : piece) refinedHigh = std::max(refinedHigh, p.Y);
  EXPECT_GT(refinedHigh, 1e6 * high) << "the points near the poles are far beyond the grid's";
}

TEST(AdaptiveSampling, DomainEdgesEndThePieceAtTheLastDefinedValue) {
  const struct {
    const char* Text;
    double MinV, MaxV;
    double FirstT, LastT;  // where the edges are (NAN: the range's end)
  } cases[] = {
      {"SQRT(T)", -1, 4, 0, NAN},
      {"LN(T)", -2, 5, 0, NAN},
      {"SQRT(4-T^2)", -3, 3, -2, 2},
      {"SQRT(-T)", -4, 1, NAN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TSampling s = Sample("T", c.Text, c.MinV, c.MaxV, 100);
    ASSERT_EQ(s.Curve.Pieces.size(), 1u) << "undefined values make a gap, not an end";
    EXPECT_TRUE(s.Curve.FirstError) << "the undefined values were met";
    const TCurvePiece& piece = s.Curve.Pieces[0];
    const double firstT = std::isnan(c.FirstT) ? c.MinV : c.FirstT;
    const double lastT = std::isnan(c.LastT) ? c.MaxV : c.LastT;
    EXPECT_GE(piece.front().T, firstT);
    EXPECT_LT(piece.front().T - firstT, TLimit(firstT));
    EXPECT_LE(piece.back().T, lastT);
    EXPECT_LT(lastT - piece.back().T, TLimit(lastT));
  }
  // ln runs down out of the bottom of the view, and never to x <= 0.
  const TSampling ln = Sample("T", "LN(T)", -2, 5, 100);
  const TCurvePoint& first = ln.Curve.Pieces[0].front();
  EXPECT_GT(first.X, 0);
  EXPECT_TRUE(first.X * PixelsPerX(ln.View) < 1 || first.Y < ln.View.YMin);
  EXPECT_LT(first.Y, ln.View.YMin) << "x within 1E-12 of 0 lies far below";
}

TEST(AdaptiveSampling, ParametricCircleIsSmoothOnScreen) {
  const TSampleView square{-1.25, 1.25, -1.25, 1.25, 640, 640};
  const TSampling s = Sample("COS(T)", "SIN(T)", 0, 2 * kPi, 20, &square);
  ASSERT_EQ(s.Curve.Pieces.size(), 1u);
  const TCurvePiece& piece = s.Curve.Pieces[0];
  const double scale = PixelsPerX(square);
  EXPECT_LT(std::hypot(piece.back().X - piece.front().X, piece.back().Y - piece.front().Y) * scale, 1)
      << "the ends meet within a pixel";
  double longest = 0, sharpest = 0;
  for (std::size_t i = 1; i < piece.size(); ++i) {
    const double ux = piece[i].X - piece[i - 1].X, uy = piece[i].Y - piece[i - 1].Y;
    longest = std::max(longest, std::hypot(ux, uy) * scale);
    if (i + 1 == piece.size()) break;
    const double vx = piece[i + 1].X - piece[i].X, vy = piece[i + 1].Y - piece[i].Y;
    sharpest = std::max(sharpest, std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / kPi);
  }
  EXPECT_LE(sharpest, kMaxTurnDegrees);
  EXPECT_LE(longest, kMaxSegmentPixels);
  for (std::size_t i = 1; i < piece.size(); ++i) ASSERT_GT(piece[i].T, piece[i - 1].T) << "in the order of T";
}

TEST(AdaptiveSampling, OnlyWhatTouchesTheViewIsRefined) {
  // x^2 over -10..10 seen through x in 0..1: segments farther from the view
  // than half their length are left as they are, so beyond x = -2 and x = 2
  // only grid values.
  const TSampleView view{0, 1, 0, 1, 500, 500};
  const TSampling s = Sample("T", "T^2", -10, 10, 21, &view);
  std::size_t inView = 0;
  for (const TCurvePiece& piece : s.Curve.Pieces)
    for (const TCurvePoint& p : piece) {
      if (p.X < -2 || p.X > 2) {
        EXPECT_EQ(p.T, std::round(p.T)) << "a grid value, T=" << p.T;
      }
      if (p.X >= 0 && p.X <= 1) ++inView;
    }
  EXPECT_GT(inView, 250u) << "a segment in the view is cut to two pixels";
}

TEST(AdaptiveSampling, PointsStayWithinTheirBound) {
  const TSampling s = Sample("T", "SIN(1/T)", -1, 1, 100);
  EXPECT_LE(s.Curve.PointCount(), PointBound(100, s.View.Width));
  EXPECT_GT(s.Curve.PointCount(), PointBound(100, s.View.Width) / 2) << "the oscillations take the budget";
  // Far from 0 the curve is still smooth: the budget is spent coarsest first.
  ForEachSegment(s.Curve, [&](const TCurvePoint& a, const TCurvePoint& b) {
    if (std::fabs(a.T) < 0.5) return;
    EXPECT_LE(std::hypot((b.X - a.X) * PixelsPerX(s.View), (b.Y - a.Y) * PixelsPerY(s.View)), kMaxSegmentPixels);
  });
}

TEST(AdaptiveSampling, NothingDefinedKeepsTheFirstError) {
  const TSampling s = Sample("T", "LN(-1-T^2)", -3, 3, 50);
  EXPECT_TRUE(s.Curve.Pieces.empty());
  ASSERT_TRUE(s.Curve.FirstError);
  try {
    std::rethrow_exception(s.Curve.FirstError);
  } catch (const EInvalidOp& error) {
    EXPECT_STREQ(error.what(), kInvalidOpMessage);
  }
  // MOD by zero is undefined the same way.
  const TSampling mod = Sample("T", "TMOD0", 1, 3, 5);
  EXPECT_TRUE(mod.Curve.Pieces.empty());
  EXPECT_TRUE(mod.Curve.FirstError);
}

TEST(AdaptiveSampling, ParametricArcIsFoundZoomedInFarFromItsChord) {
  // A million times into the top of the circle, between two of its 20 grid
  // values: the chord between them (and its bounding box) lies far below, the
  // arc runs through the view.
  const double t = kPi / 2, half = 1e-6;
  const TSampleView view{std::cos(t) - half, std::cos(t) + half, std::sin(t) - half, std::sin(t) + half, 600, 600};
  const TSampling s = Sample("COS(T)", "SIN(T)", 0, 2 * kPi, 20, &view);
  const double scale = PixelsPerX(view);
  std::size_t inView = 0;
  ForEachSegment(s.Curve, [&](const TCurvePoint& a, const TCurvePoint& b) {
    if (std::fabs(a.X - std::cos(t)) > half || std::fabs(a.Y - std::sin(t)) > half) return;
    ++inView;
    EXPECT_LE(std::hypot(b.X - a.X, b.Y - a.Y) * scale, kMaxSegmentPixels);
  });
  EXPECT_GT(inView, 300u) << "the arc crosses the view's 600 pixels";
  EXPECT_LT(s.Curve.PointCount(), 2000u) << "only what is near the view is refined";
}
