// Adaptive curves in the window: resampled for the view on screen, at most
// once per pass of the event loop, drawn and hit with their breaks.
#include <cmath>

#include "app/adaptive.h"
#include "tests/ui/window_testkit.h"
#include "ui/resampler.h"

namespace {

class AdaptiveWindowTest : public WindowTest {
 protected:
  void SetUp() override { Start(); }

  void Plot(const char* definition, double minV, double maxV, int points = 100) {
    TExpression& d = *State().Definition1;
    d.Defined = true;
    d.AnglesInDegrees = false;
    d.ParseConstants("");
    d.ParseExpression(definition);
    d.MinV = minV;
    d.MaxV = maxV;
    d.NbrPoints = points;
    d.AutoScale = true;
    d.Title = "adaptive";
    d.Adaptive = true;
    State().RecomputeChart();
    Settle();
    QApplication::processEvents();
  }
};

TEST_F(AdaptiveWindowTest, EstimatedPlotAreaIsTheChartsOwn) {
  Plot("x^2", -10, 10);
  for (const QSize size : {QSize(800, 800), QSize(500, 420), QSize(1200, 1200), QSize(300,300), QSize(600,600)}) {
    Chart().resize(size);
    Chart().SettleView();
    int width = 0, height = 0;
    EstimatedPlotArea(size.width(), size.height(), width, height);
    const QRect area = Chart().axisRect()->rect();
    EXPECT_NEAR(width, area.width(), 0.03 * area.width()) << size.width();
    EXPECT_NEAR(height, area.height(), 0.03 * area.height()) << size.height();
  }
}

TEST_F(AdaptiveWindowTest, ZoomByAMillionStaysSmoothAndResamplesOncePerPass) {
  Plot("sin(x)", -10, 10);
  const int before = Form().Resampler().Runs();
  // Several changes in one pass: one resampling after them.
  const double half = 10.0 / 1e6;
  Chart().xAxis->setRange(1 - 2 * half, 1 + 2 * half);
  Chart().yAxis->setRange(std::sin(1.0) - 2 * half, std::sin(1.0) + 2 * half);
  Chart().xAxis->setRange(1 - half, 1 + half);
  Chart().yAxis->setRange(std::sin(1.0) - half, std::sin(1.0) + half);
  QApplication::processEvents();
  EXPECT_EQ(Form().Resampler().Runs(), before + 1);

  const TPlotSeries& series = Chart().PlotSeries(0);
  const int width = Chart().axisRect()->width();
  ASSERT_GE(series.Count(), static_cast<std::size_t>(width)) << "one value per pixel at least";
  const double step = 2 * half / (series.Count() - 3);
  EXPECT_NEAR(series.Point(0).x(), 1 - half - step, step / 4) << "the grid is laid over the visible range";
  for (std::size_t i = 1; i < series.Count(); ++i) {
    const QPoint a = Chart().PointPixel(0, i - 1), b = Chart().PointPixel(0, i);
    ASSERT_LE((b - a).manhattanLength(), 3) << "a straight stretch shows at point " << i;
  }
  // Undoing the zoom resamples for the whole range again.
  Chart().RestoreRanges();
  QApplication::processEvents();
  EXPECT_EQ(series.Point(0).x(), -10);
  EXPECT_EQ(series.Point(series.Count() - 1).x(), 10);
}

TEST_F(AdaptiveWindowTest, NoLineAndNoHitAcrossAPole) {
  Plot("tan(x)", -1, 3);  // one pole, at pi/2
  const TPlotSeries& series = Chart().PlotSeries(0);
  ASSERT_EQ(series.Breaks().size(), 1u);
  const std::size_t after = series.Breaks()[0];
  EXPECT_LT(series.Point(after - 1).x(), M_PI / 2);
  EXPECT_GT(series.Point(after).x(), M_PI / 2);
  // Where a line joining the sides would run, half way up the chart.
  const QPoint middle(Chart().PointPixel(0, after).x(), Chart().axisRect()->center().y());
  EXPECT_EQ(Chart().SeriesHitTest(0, middle), -1);
}

}  // namespace

namespace {

TEST_F(AdaptiveWindowTest, TheDialogsBoxMakesTheCurveAdaptive) {
  TSeriesFields ln;
  ln.Expression = QStringLiteral("ln(x)");
  ln.MinV = QStringLiteral("-2");
  ln.MaxV = QStringLiteral("5");
  ln.NbrPoints = QStringLiteral("100");
  ln.Adaptive = true;
  DefineSeries("ExpressionSet11", ln);
  QApplication::processEvents();
  EXPECT_TRUE(Modal.Seen.size() == 1 && Modal.Done()) << "the dialog only, no error box";
  EXPECT_TRUE(State().Definition1->Adaptive);
  const TPlotSeries& series = Chart().PlotSeries(0);
  ASSERT_GT(series.Count(), 100u);
  // The axes show the first grid's values, from x = 0.05; the curve runs out of
  // the view's bottom there.
  EXPECT_GT(series.Point(0).x(), 0);
  EXPECT_LT(series.Point(0).y(), Chart().yAxis->range().lower);
  // With the domain's edge in view, the curve reaches it.
  Chart().xAxis->setRange(-1, 5);
  QApplication::processEvents();
  EXPECT_GT(series.Point(0).x(), 0);
  EXPECT_LT(series.Point(0).x(), 1e-11);
}

}  // namespace
