/*
 * Checks what RecomputeChart leaves in the chart: sampled points, title lines, legend and left
 * axis, also after an error part way. Most tests fill Definition1 or Definition2 through Define,
 * which replaces all curve settings at once, then recompute and read the in-memory chart. A
 * definition that is not filled again keeps its settings for the next recompute in the same test.
 * The reserve test builds its own state around a recording chart, and one test drives TMemoryChart
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/statefixture.h"

using PlottingTest = StateTest;

TEST_F(PlottingTest, SamplesNbrPointsOverTheWholeRange) {
  const struct {
    double MinV, MaxV;
    int NbrPoints;
  } cases[] = {{-10, 10, 101}, {-10, 10, 100}, {0, 1, 3}, {0.1, 0.7, 7}, {5, -5, 11}, {-3, 3, 2}};
  // NbrPoints points make NbrPoints - 1 intervals: 101 points over -10 to 10 lie 0.2 apart, 100
  // points 20/99. The range 5 to -5 must be walked downwards.
  for (const auto& c : cases) {
    Define(*State.Definition1, {.Definition = "x^2", .MinV = c.MinV, .MaxV = c.MaxV, .NbrPoints = c.NbrPoints});
    State.RecomputeChart();
    const std::vector<TChartPoint>& points = Chart.Series1.Points;
    ASSERT_EQ(points.size(), static_cast<std::size_t>(c.NbrPoints));
    EXPECT_EQ(points.front().X, c.MinV);
    EXPECT_EQ(points.back().X, c.MaxV) << "the last point exactly at MaxV";
    for (int k = 0; k < c.NbrPoints; ++k) {
      const double t = c.MinV + k * (c.MaxV - c.MinV) / (c.NbrPoints - 1);
      EXPECT_NEAR(points[k].X, t, 1e-15 * std::fabs(c.MaxV - c.MinV)) << k;
      EXPECT_DOUBLE_EQ(points[k].Y, points[k].X * points[k].X) << k;
    }
  }
  // From k itself, not by repeated addition: 0.2 steps land on the decimal values.
  Define(*State.Definition1, {.MinV = -10, .MaxV = 10, .NbrPoints = 101});
  State.RecomputeChart();
  // Compared exactly: 51 * 20 / 100 is rounded once to 10.2 before -10 is added, while 51
  // additions of 0.2 would each round.
  EXPECT_EQ(Chart.Series1.Points[51].X, -10 + 51 * 20.0 / 100);
}

TEST_F(PlottingTest, FewPointsAndNone) {
  // A single point has no interval to divide by, since NbrPoints - 1 is 0; the sample is MinV and
  // MaxV is not used.
  Define(*State.Definition1, {.MinV = 2, .MaxV = 9, .NbrPoints = 1, .Title = "one"});
  State.RecomputeChart();
  ASSERT_EQ(Chart.Series1.Points.size(), 1u);
  EXPECT_EQ(Chart.Series1.Points[0].X, 2);
  // Zero and negative counts behave alike: no points, yet the definition still gets its legend
  // entry and title lines.
  for (int none : {0, -5}) {
    Define(*State.Definition1, {.Constants = "a=1", .NbrPoints = none, .Title = "none"});
    State.RecomputeChart();
    EXPECT_TRUE(Chart.Series1.Points.empty());
    EXPECT_TRUE(Chart.Series1.ShowInLegend) << "still in the legend";
    EXPECT_EQ(Chart.TitleLines, (std::vector<std::string>{"Plot of x^2", "Constants: a=1"}));
  }
}

TEST_F(PlottingTest, ParametricCurveKeepsTheOrderOfT) {
  Define(*State.Definition1, {.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.3, .NbrPoints = 100});
  State.RecomputeChart();
  const auto& points = Chart.Series1.Points;
  ASSERT_EQ(points.size(), 100u);
  // The cosine runs back and forth, so comparing by index would fail if the points were sorted by
  // X.
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double t = 6.3 * k / 99;
    EXPECT_NEAR(points[k].X, std::cos(t), 1e-15);
    EXPECT_NEAR(points[k].Y, std::sin(t), 1e-15);
  }
}

TEST_F(PlottingTest, ConstantsAndDegreesReachThePoints) {
  Define(*State.Definition1, {.Definition = "y = k*x + a", .Constants = "k=1.5; a=2", .MinV = 0, .MaxV = 4,
                              .NbrPoints = 5});
  // Read as radians, the last point would be sin(90), about 0.894, instead of 1.
  Define(*State.Definition2, {.Definition = "sin(x)", .MinV = 0, .MaxV = 90, .NbrPoints = 2, .Degrees = true});
  State.RecomputeChart();
  ASSERT_EQ(Chart.Series1.Points.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(Chart.Series1.Points[k].Y, 1.5 * k + 2);
  ASSERT_EQ(Chart.Series2.Points.size(), 2u);
  EXPECT_NEAR(Chart.Series2.Points[1].Y, 1.0, 1e-15);
}

TEST_F(PlottingTest, EachSeriesUsesItsOwnConstants) {
  // Both series put their constant into A of the shared parsers.
  Define(*State.Definition1, {.Definition = "a*x", .Constants = "a=3", .MinV = 1, .MaxV = 1, .NbrPoints = 1});
  Define(*State.Definition2, {.Definition = "x+b", .Constants = "b=10", .MinV = 1, .MaxV = 1, .NbrPoints = 1});
  State.RecomputeChart();
  // A mix-up would show in the numbers: a 3 left over would make the second series 4, and a 10 set
  // too early would make the first one 10.
  EXPECT_EQ(Chart.Series1.Points.at(0).Y, 3);
  EXPECT_EQ(Chart.Series2.Points.at(0).Y, 11);
}

TEST_F(PlottingTest, TitlesAndLegend) {
  struct {
    bool Defined1, Defined2;
    const char* Title1;
    const char* Title2;
    bool Legend, InLegend1, InLegend2;
    std::vector<std::string> Lines;
    const char* Why;
  } cases[] = {
      {true, true, "One", "Two", true, true, true, {"Plot of x^2", "Plot of x+1"}, "both"},
      {true, true, "", "", false, true, true, {"Plot of x^2", "Plot of x+1"}, "no titles: no legend"},
      {false, true, "", "Two", true, false, true, {"Plot of x+1"}, "only series 2"},
      {true, false, "", "Two", false, true, false, {"Plot of x^2"}, "undefined series 2 loses its title"},
      {false, false, "One", "", true, false, false, {}, "undefined series 1 keeps its title"},
  };
  for (auto& c : cases) {
    Define(*State.Definition1, {.Definition = "x^2", .Title = c.Title1});
    Define(*State.Definition2, {.Definition = "x+1", .Title = c.Title2});
    // Define sets Defined to true, so the flags of the case must be written after both calls.
    State.Definition1->Defined = c.Defined1;
    State.Definition2->Defined = c.Defined2;
    State.RecomputeChart();
    // Titles decide the legend, not the plotted series: in the last case nothing is plotted, but
    // the title "One" still turns the legend on.
    EXPECT_EQ(Chart.LegendVisible, c.Legend) << c.Why;
    EXPECT_EQ(Chart.Series1.ShowInLegend, c.InLegend1) << c.Why;
    EXPECT_EQ(Chart.Series2.ShowInLegend, c.InLegend2) << c.Why;
    EXPECT_EQ(Chart.TitleLines, c.Lines) << c.Why;
    EXPECT_EQ(Chart.Series1.Points.empty(), !c.Defined1) << c.Why;
    EXPECT_EQ(Chart.Series2.Points.empty(), !c.Defined2) << c.Why;
    if (c.Defined1) {
      EXPECT_EQ(Chart.Series1.Title, c.Title1);
    }
  }
  // Recomputing must leave the title of an undefined Definition1 in the settings themselves.
  EXPECT_EQ(State.Definition1->Title, "One");
}

TEST_F(PlottingTest, BlankConstantsStillAddTheirLine) {
  // Three blanks are not an empty text, so the line appears, its own blank after the colon
  // followed by these three.
  Define(*State.Definition1, {.Constants = "   "});
  State.RecomputeChart();
  EXPECT_EQ(Chart.TitleLines, (std::vector<std::string>{"Plot of x^2", "Constants:    "}));
}

TEST_F(PlottingTest, InvalidAndEmptyDefinitionsAreNotPlotted) {
  // Define marks both as defined before it parses them, so it is their texts that keep them off
  // the chart, and recomputing raises no error.
  Define(*State.Definition1, {.Definition = "x=t^2", .Title = "bad"});
  Define(*State.Definition2, {.Definition = "   ", .Title = "empty"});
  State.RecomputeChart();
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(Chart.Series2.Points.empty());
  EXPECT_TRUE(Chart.TitleLines.empty());
  EXPECT_FALSE(Chart.Series1.ShowInLegend);
  EXPECT_TRUE(Chart.LegendVisible);
}

TEST_F(PlottingTest, LeftAxisScaling) {
  Define(*State.Definition1, {.AutoScale = false, .LeftScaleMin = -10, .LeftScaleMax = 10});
  Define(*State.Definition2, {.AutoScale = false, .LeftScaleMin = 20, .LeftScaleMax = 30});
  State.RecomputeChart();
  EXPECT_FALSE(Chart.LeftAxisAutomatic);
  // Series 1 has just fixed the axis at -10 to 10. Setting the minimum 20 alone would be refused
  // against the maximum 10, so both bounds have to change together.
  EXPECT_EQ(Chart.LeftAxisMinimum(), 20) << "a range above the one in force is accepted; series 2 wins";
  EXPECT_EQ(Chart.LeftAxisMaximum(), 30);

  // With 101 points x^2 is sampled at exactly 0 (k = 50), which gives the minimum 0; the 100
  // points of series 1 miss it.
  Define(*State.Definition2, {.NbrPoints = 101, .AutoScale = true});
  State.RecomputeChart();
  EXPECT_TRUE(Chart.LeftAxisAutomatic);
  EXPECT_EQ(Chart.LeftAxisMinimum(), 0);
  EXPECT_EQ(Chart.LeftAxisMaximum(), 100);

  // Equal bounds are allowed, so series 1 passes with 5 and 5 and the error comes from series 2
  // with 3 above 2.
  Define(*State.Definition1, {.AutoScale = false, .LeftScaleMin = 5, .LeftScaleMax = 5});
  Define(*State.Definition2, {.AutoScale = false, .LeftScaleMin = 3, .LeftScaleMax = 2});
  try {
    State.RecomputeChart();
    ADD_FAILURE() << "minimum above maximum accepted";
  } catch (const EChartError& e) {
    EXPECT_EQ(e.Message, "Axis Minimum Value must be <= Maximum");
  }
  EXPECT_EQ(Chart.Series1.Points.size(), 100u) << "series 1 was done before the error";
  EXPECT_TRUE(Chart.Series2.Points.empty());
}

TEST_F(PlottingTest, AnErrorPartWayKeepsWhatWasDone) {
  // Series 2 is plotted first so that its later emptiness proves that old points were cleared.
  Define(*State.Definition2, {.Definition = "x", .Title = "two"});
  State.RecomputeChart();
  ASSERT_FALSE(Chart.Series2.Points.empty());

  // t = 0, 1, 2, ...: the fifth point divides by zero.
  Define(*State.Definition1, {.Definition = "1/(x-4)", .MinV = 0, .MaxV = 10, .NbrPoints = 11, .Title = "one"});
  try {
    State.RecomputeChart();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Floating point division by zero");
  }
  // The points for t = 0 to 3 were added before t = 4 raised the error, and they stay.
  EXPECT_EQ(Chart.Series1.Points.size(), 4u);
  EXPECT_TRUE(Chart.Series2.Points.empty()) << "series 2 was cleared and not computed";
  EXPECT_EQ(Chart.TitleLines, std::vector<std::string>{"Plot of 1/(x-4)"});

  // Define runs outside EXPECT_THROW, so it must accept the unclosed bracket; the error belongs to
  // RecomputeChart.
  Define(*State.Definition1, {.Definition = "sin(x"});
  EXPECT_THROW(State.RecomputeChart(), EMathParserError);
  EXPECT_TRUE(Chart.TitleLines.empty()) << "refused before its title line";
}

TEST_F(PlottingTest, AValueBeyondTheCoordinateRangeOverflows) {
  // exp(700) is about 1E304 and fits a double. exp(800) is about 2.7E347, which Extended can hold
  // but a double coordinate cannot, so one point remains.
  Define(*State.Definition1, {.Definition = "exp(x)", .MinV = 700, .MaxV = 800, .NbrPoints = 2});
  EXPECT_THROW(State.RecomputeChart(), EOverflow);
  EXPECT_EQ(Chart.Series1.Points.size(), 1u);
}

namespace {
// Records whether room was made before the first point came.
class TSpySeries : public TMemorySeries {
 public:
  void Reserve(std::size_t count) override {
    // Only a call made while the series is empty counts, so a reservation after the first point
    // cannot pass for an early one.
    if (Points.empty()) Reserved = count;
    TMemorySeries::Reserve(count);
  }
  std::size_t Reserved = 0;
};
class TSpyChart : public TMemoryChart {
 public:
  // The state reaches its series through this virtual call, so the points land in Spy1 and Spy2,
  // and these are what a test must read.
  TChartSeries& Series(int index) override { return index == 0 ? Spy1 : Spy2; }
  TSpySeries Spy1, Spy2;
};
}  // namespace

TEST(PlottingReserve, RoomForAllPointsIsMadeBeforeSampling) {
  TSpyChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  TTempDir dir;
  char cwd[PATH_MAX];
  // The working directory is saved before Initialize and put back before the temporary folder is
  // removed at the end of the test.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  state.Initialize(dir.Path);
  Define(*state.Definition1, {.Definition = "x", .NbrPoints = 1000000});
  state.RecomputeChart();
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(chart.Spy1.Reserved, 1000000u);
  EXPECT_EQ(chart.Spy1.Points.size(), 1000000u);
  // Growth by doubling would end at a capacity of 1048576, so an exact million shows that the
  // vector never grew on its own.
  EXPECT_EQ(chart.Spy1.Points.capacity(), 1000000u) << "one allocation";
}

TEST(MemoryChart, BoundsInForceAndTheirRefusals) {
  TMemoryChart chart;
  EXPECT_EQ(chart.LeftAxisMinimum(), 0) << "automatic without data";
  EXPECT_EQ(chart.LeftAxisMaximum(), 0);
  chart.Series(0).AddXY(1, 4);
  chart.Series(1).AddXY(2, -3);
  chart.Series(0).AddXY(3, 7);
  EXPECT_EQ(chart.LeftAxisMinimum(), -3) << "the data of both series";
  EXPECT_EQ(chart.LeftAxisMaximum(), 7);

  chart.SetLeftAxisAutomatic(false);
  EXPECT_EQ(chart.LeftAxisMaximum(), 7) << "fixing keeps the bounds in force";
  chart.SetLeftAxisMinMax(20, 30);
  EXPECT_EQ(chart.LeftAxisMinimum(), 20);
  // Both bounds are checked before either is stored; otherwise the minimum would be 2 afterwards.
  EXPECT_THROW(chart.SetLeftAxisMinMax(2, 1), EChartError);
  EXPECT_EQ(chart.LeftAxisMinimum(), 20) << "a refused pair changes nothing";
  try {
    // A single bound is checked against the opposite one in force: 31 lies above the maximum 30,
    // and 19 below the minimum 20.
    chart.SetLeftAxisMinimum(31);
    ADD_FAILURE();
  } catch (const EChartError& e) {
    EXPECT_EQ(e.Message, "Axis Minimum Value must be <= Maximum");
  }
  try {
    chart.SetLeftAxisMaximum(19);
    ADD_FAILURE();
  } catch (const EChartError& e) {
    EXPECT_EQ(e.Message, "Axis Maximum Value must be >= Minimum");
  }
  chart.SetLeftAxisMaximum(40);
  EXPECT_EQ(chart.LeftAxisMaximum(), 40);
  EXPECT_EQ(chart.LeftAxisMinimum(), 20);
}

TEST_F(PlottingTest, ConstantsReachBothParsersAtFullPrecision) {
  TDecimalSeparator point('.');
  Define(*State.Definition1, {.Definition = "k*x", .Constants = "k=0.1; q=3"});
  State.RecomputeChart();
  // The double nearest to 0.1 is off by about 5.6E-18, which Extended can tell from 0.1L, so a
  // detour through double would fail here. Constants go to A and B in the order of the text,
  // whatever their names.
  EXPECT_EQ(State.XParser->A(), 0.1L) << "not rounded through a double";
  EXPECT_EQ(State.YParser->A(), 0.1L);
  EXPECT_EQ(State.YParser->B(), 3);
}
