// Adaptive curves through the recompute and the resampling, into the in-memory chart.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/statefixture.h"

using AdaptivePlotTest = StateTest;

namespace {

// Each segment of a series, breaks skipped.
template <typename F>
void ForEachSegment(const TMemorySeries& series, F f) {
  // A break b parts the points b-1 and b, so that pair is not passed on: with 5 points and a break
  // at 3, f gets 0-1, 1-2 and 3-4. The index only moves forward, so Breaks must be in rising
  // order.
  std::size_t nextBreak = 0;
  for (std::size_t i = 1; i < series.Points.size(); ++i) {
    while (nextBreak < series.Breaks.size() && series.Breaks[nextBreak] < i) ++nextBreak;
    if (nextBreak < series.Breaks.size() && series.Breaks[nextBreak] == i) continue;
    f(series.Points[i - 1], series.Points[i]);
  }
}

}  // namespace

// Eleven points over 0..10 put a grid value exactly on the pole at x = 4, where the value is
// undefined and not merely large.
TEST_F(AdaptivePlotTest, UndefinedValuesAreGapsAndTheAxisTakesTheGridOnly) {
  // The fixed grid stops at t = 4 with an error; the adaptive curve goes on.
  Define(*State.Definition1, {.Definition = "1/(x-4)", .MinV = 0, .MaxV = 10, .NbrPoints = 11, .Adaptive = true});
  // This curve keeps exactly its 11 points. Its value 10 also sets the axis maximum, since series
  // 1 reaches only 1 on its grid, at t = 5.
  Define(*State.Definition2, {.Definition = "x", .MinV = 0, .MaxV = 10, .NbrPoints = 11, .Title = "two"});
  State.RecomputeChart();
  EXPECT_TRUE(Dialogs.Messages.empty());
  ASSERT_EQ(Chart.Series1.Breaks.size(), 1u) << "one gap, at 4";
  ForEachSegment(Chart.Series1, [](const TChartPoint& a, const TChartPoint& b) {
    EXPECT_FALSE(a.X < 4 && b.X > 4) << "joins the sides of the pole";
  });
  EXPECT_GT(Chart.Series1.Points.size(), 200u) << "refined for the view";
  // The grid's values -1 (t = 3) and 10 (series 2), not the pole's 1E12.
  EXPECT_EQ(Chart.LeftAxisMinimum(), -1);
  EXPECT_EQ(Chart.LeftAxisMaximum(), 10);
  EXPECT_EQ(Chart.Series2.Points.size(), 11u) << "the fixed grid as before";
}

// -1-x^2 is at most -1, so the logarithm has no value anywhere. The error leaves RecomputeChart
// only after both series are dealt with, which is why the chart can still be checked after the
// catch.
TEST_F(AdaptivePlotTest, NothingDefinedShowsTheFirstErrorAfterTheOtherSeries) {
  Define(*State.Definition1, {.Definition = "ln(-1-x^2)", .Title = "none", .Adaptive = true});
  Define(*State.Definition2, {.Definition = "x", .Title = "two", .Adaptive = true});
  try {
    State.RecomputeChart();
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOp& error) {
    EXPECT_STREQ(error.what(), "Invalid floating point operation");
  }
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(Chart.Series1.ShowInLegend);
  EXPECT_FALSE(Chart.Series2.Points.empty()) << "series 2 is computed and drawn first";
  EXPECT_EQ(Chart.TitleLines, (std::vector<std::string>{"Plot of ln(-1-x^2)", "Plot of x"}));
}

TEST_F(AdaptivePlotTest, ResamplingFollowsTheVisibleRange) {
  Define(*State.Definition1, {.Definition = "sin(x)", .Adaptive = true});
  Define(*State.Definition2, {.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.3, .Adaptive = true});
  State.RecomputeChart();
  // Taken before any resampling, to be compared with the scale afterwards.
  const TCurveBounds circleGrid = Chart.Series2.ScaleBounds();

  // A zoom by a million around x = 1: the explicit curve's grid is laid over the
  // visible range, one value per pixel at least, and stays smooth.
  const double half = 10.0 / 1e6;
  const TSampleView zoomed{1 - half, 1 + half, std::sin(1.0) - half, std::sin(1.0) + half, 700, 700};
  State.ResampleAdaptive(zoomed);
  const auto& points = Chart.Series1.Points;
  ASSERT_GE(points.size(), 700u);
  EXPECT_LT(points.front().X, 1 - half) << "the line runs out of the view";
  EXPECT_GT(points.back().X, 1 + half);
  // 700 values across the view lie 2 * half / 699 apart, about 2.9E-8 here.
  EXPECT_NEAR(points.front().X, 1 - half - 2 * half / 699, 1e-9 * half) << "one step beyond";
  // The view is square in units and in pixels, so one factor serves both axes.
  const double perX = 700 / (2 * half);
  ForEachSegment(Chart.Series1, [&](const TChartPoint& a, const TChartPoint& b) {
    EXPECT_LE(std::hypot(b.X - a.X, b.Y - a.Y) * perX, kMaxSegmentPixels);
  });
  EXPECT_EQ(Chart.Series2.ScaleBounds(), circleGrid) << "the axes keep the recompute's scale";

  // Beyond MaxV nothing is computed; a view past the range holds no point.
  State.ResampleAdaptive({5, 40, -2, 2, 700, 700});
  EXPECT_EQ(Chart.Series1.Points.back().X, 10);
  // The whole view lies beyond the curve's last x, 10, so the points of the resampling before must
  // go as well.
  State.ResampleAdaptive({11, 40, -2, 2, 700, 700});
  EXPECT_TRUE(Chart.Series1.Points.empty());
}

TEST(AdaptiveGrid, ExplicitGridsFollowTheViewParametricOnesKeepTheirRange) {
  TAdaptivePlot plot;
  plot.MinV = -10;
  plot.MaxV = 10;
  plot.NbrPoints = 100;
  plot.Explicit = true;
  // The view is cut to MinV..MaxV before the pixels are shared out. For 5..40 that leaves 5..10,
  // so the step is 5/599 and not 35/599, and one step is added on the left only: 600 + 1 values.
  // For 0..1 both edges lie inside the range, which gives 600 + 2.
  const struct {
    double XMin, XMax;
    int Width;
    bool Explicit;
    double MinV, MaxV;
    int Count;
    const char* Why;
  } cases[] = {
      {-20, 20, 50, true, -10, 10, 100, "the whole range: NbrPoints when more than pixels"},
      {0, 1, 600, true, -1.0 / 599, 1 + 1.0 / 599, 602, "one value per pixel, one step beyond each edge"},
      {5, 40, 600, true, 5 - 5.0 / 599, 10, 601, "never beyond MaxV"},
      {0, 1, 600, false, -10, 10, 100, "parametric: the whole range"},
  };
  for (const auto& c : cases) {
    plot.Explicit = c.Explicit;
    const TSampleRange grid = GridForView(plot, {c.XMin, c.XMax, -1, 1, c.Width, 600});
    EXPECT_DOUBLE_EQ(grid.MinV, c.MinV) << c.Why;
    EXPECT_DOUBLE_EQ(grid.MaxV, c.MaxV) << c.Why;
    EXPECT_EQ(grid.Count, c.Count) << c.Why;
  }
  // The last case left Explicit off; it must be on again for the grid to follow the view.
  plot.Explicit = true;
  std::swap(plot.MinV, plot.MaxV);
  const TSampleRange falling = GridForView(plot, {0, 1, -1, 1, 600, 600});
  EXPECT_DOUBLE_EQ(falling.MinV, 1 + 1.0 / 599) << "a falling range keeps its direction";
  EXPECT_DOUBLE_EQ(falling.MaxV, -1.0 / 599);
}
