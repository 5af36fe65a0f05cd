// The chart in the window: clicks and their messages, the square layout,
// zooming, restoring and panning with real mouse events.
#include <QLabel>
#include <QWheelEvent>

#include "ui/chartrules.h"

#include "tests/ui/window_testkit.h"

namespace {

using ::testing::ElementsAre;

// y = x at x = 0, 1, ..., 10 in both series (11 points from 0 to 10).
class ChartWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Start();
    DefineSeries("ExpressionSet11", TSeriesFields{});
    Modal.Seen.clear();
  }
  QPoint Pixel(int series, int point) { return Chart().PointPixel(series, static_cast<std::size_t>(point)); }
  QPointF Value(int series, int point) { return Chart().PlotSeries(series).Point(static_cast<std::size_t>(point)); }
  std::string Message(int series, int point) {
    return "|Zephal| Clicked Series: Series" + std::to_string(series + 1) + " near point: " +
           FormatPointValue(Value(series, point).x()) + "," + FormatPointValue(Value(series, point).y());
  }
};

TEST_F(ChartWindowTest, ClickOnAPointOrItsLineShowsItsValues) {
  ASSERT_GE(Chart().PlotSeries(0).Count(), 10u);
  Modal.Then(Press(QMessageBox::Ok));
  Click(&Chart(), Pixel(0, 3));
  const QPoint between = (Pixel(0, 4) + Pixel(0, 5)) / 2;
  Modal.Then(Press(QMessageBox::Ok));
  Click(&Chart(), between);
  Click(&Chart(), Pixel(0, 3) + QPoint(0, 40));  // away from the line: nothing
  EXPECT_THAT(Modal.Seen, ElementsAre(Message(0, 3), Message(0, 4)));
  EXPECT_TRUE(State().Modified);  // clicking leaves Modified as it was
}

TEST_F(ChartWindowTest, ClickWhereBothCurvesRunShowsSeries1First) {
  TSeriesFields same;  // series 2 on top of series 1
  DefineSeries("ExpressionSet21", same);
  Modal.Seen.clear();
  Modal.Then(Press(QMessageBox::Ok));
  Modal.Then(Press(QMessageBox::Ok));
  Click(&Chart(), Pixel(1, 2));
  EXPECT_THAT(Modal.Seen, ElementsAre(Message(0, 2), Message(1, 2)));
}

TEST_F(ChartWindowTest, ChartIsSquareAndCentredAboveTheFooter) {
  for (const QSize size : {QSize(1000, 640), QSize(600, 1000)}) {
    Form().resize(size);
    QApplication::processEvents();
    const QWidget* client = Form().centralWidget();
    const int side = std::min(client->width(), client->height() - kFooterHeight);
    EXPECT_EQ(Chart().geometry(), QRect((Form().frameGeometry().width() - side) / 2, 0, side, side))
        << size.width() << "x" << size.height();
    EXPECT_EQ(Form().StaticText1->geometry(),
              QRect(0, client->height() - kFooterHeight, client->width(), kFooterHeight));
  }
}

TEST_F(ChartWindowTest, LeftDragZoomsRestoresOrDoesNothing) {
  const QCPRange x0 = Chart().xAxis->range(), y0 = Chart().yAxis->range();
  const QPoint from = Pixel(0, 2), to = Pixel(0, 6);  // y grows upwards: to is upper right
  const QPoint upperLeft(from.x(), to.y()), lowerRight(to.x(), from.y());

  Drag(&Chart(), upperLeft, upperLeft + QPoint(10, 10));  // too short
  Settle();
  EXPECT_EQ(Chart().xAxis->range(), x0);

  Drag(&Chart(), upperLeft, lowerRight);
  Settle();
  EXPECT_NEAR(Chart().xAxis->range().lower, Value(0, 2).x(), 0.05);
  EXPECT_NEAR(Chart().xAxis->range().upper, Value(0, 6).x(), 0.05);
  EXPECT_NEAR(Chart().yAxis->range().lower, Value(0, 2).y(), 0.05);
  EXPECT_NEAR(Chart().yAxis->range().upper, Value(0, 6).y(), 0.05);

  Drag(&Chart(), lowerRight, upperLeft);  // the other direction restores
  Settle();
  EXPECT_EQ(Chart().xAxis->range(), x0);
  EXPECT_EQ(Chart().yAxis->range(), y0);
  EXPECT_TRUE(Modal.Seen.empty()) << "no drag counts as a click";
  EXPECT_TRUE(State().Modified);  // untouched by zooming
}

TEST_F(ChartWindowTest, RestoreKeepsFixedLeftAxisBounds) {
  TSeriesFields fixed;
  DefineSeries("ExpressionSet11", fixed);
  Modal.Then(FillSeries([](TExpressionDlg& d) {
    d.AutoScaleBox->setChecked(false);
    d.ScaleMinEdt->setText("-20");
    d.ScaleMaxEdt->setText("30");
  }));
  Trigger("ExpressionSet11");
  EXPECT_EQ(Chart().yAxis->range(), QCPRange(-20, 30));
  Drag(&Chart(), QPoint(100, 100), QPoint(300, 300));
  Settle();
  EXPECT_NE(Chart().yAxis->range(), QCPRange(-20, 30));
  Drag(&Chart(), QPoint(300, 300), QPoint(100, 100));
  Settle();
  EXPECT_EQ(Chart().yAxis->range(), QCPRange(-20, 30));
}

TEST_F(ChartWindowTest, RightDragPansBothAxes) {
  const QCPRange x0 = Chart().xAxis->range(), y0 = Chart().yAxis->range();
  const QPoint a = Pixel(0, 2), b = Pixel(0, 5);
  Drag(&Chart(), a, b, Qt::RightButton);
  Settle();
  // The data under the press point is now under the release point.
  EXPECT_NEAR(Chart().xAxis->pixelToCoord(b.x()), Value(0, 2).x(), 0.05);
  EXPECT_NEAR(Chart().yAxis->pixelToCoord(b.y()), Value(0, 2).y(), 0.05);
  EXPECT_DOUBLE_EQ(Chart().xAxis->range().size(), x0.size());
  EXPECT_DOUBLE_EQ(Chart().yAxis->range().size(), y0.size());
  EXPECT_TRUE(Modal.Seen.empty());
}

TEST_F(ChartWindowTest, WheelZoomsAroundTheCursor) {
  const QCPRange x0 = Chart().xAxis->range();
  const QPoint at = Pixel(0, 3);
  // The point under the cursor: point 3 of the curve to within the rounding of its pixel.
  const QPointF under(Chart().xAxis->pixelToCoord(at.x()), Chart().yAxis->pixelToCoord(at.y()));
  for (int step = 0; step < 10; ++step) {
    QWheelEvent wheel(QPointF(at), Chart().mapToGlobal(QPointF(at)), QPoint(), QPoint(0, step < 7 ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Chart(), &wheel);
    Settle();
    // The point under the cursor stays there, though new tick labels resize the plot area.
    EXPECT_NEAR(Chart().xAxis->coordToPixel(under.x()), at.x(), 1.0) << step;
    EXPECT_NEAR(Chart().yAxis->coordToPixel(under.y()), at.y(), 1.0) << step;
  }
  EXPECT_LT(Chart().xAxis->range().size(), x0.size());
}

TEST_F(ChartWindowTest, TitleAndLegendFollowTheDefinitions) {
  EXPECT_EQ(Chart().TitleLines(), QStringList{"Plot of x"});
  EXPECT_FALSE(Chart().LegendVisible());  // no title given
  TSeriesFields named;
  named.Title = "Line";
  named.Constants = "a=2";
  named.Expression = "a*x";
  DefineSeries("ExpressionSet21", named);
  EXPECT_EQ(Chart().TitleLines(), QStringList({"Plot of x", "Plot of a*x", "Constants: a=2"}));
  EXPECT_TRUE(Chart().LegendVisible());
  // The legend lies over the plot near the top of the chart.
  EXPECT_LT(Chart().legend->outerRect().top(), Chart().height() / 10);
  EXPECT_GT(Chart().legend->outerRect().right(), Chart().width() / 2);
}

TEST_F(ChartWindowTest, ANulByteInATitleShowsAndKeepsTheRest) {
  Chart().ClearTitle();
  Chart().AddTitleLine(std::string("Plot of a\0b", 11));
  EXPECT_EQ(Chart().TitleLines(), QStringList{"Plot of a\\0b"});
  Chart().PlotSeries(0).SetTitle(std::string("x\0y", 3));
  EXPECT_EQ(Chart().PlotSeries(0).Title(), "x\\0y");
}

}  // namespace
