// The View menu on the real window: tracing, equal scales, the finder table
// and the constants panel.
#include <QKeyEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <cmath>
#include <cstdlib>

#include "app/finders.h"
#include "ui/constantspanel.h"
#include "ui/equalscales.h"
#include "ui/finderpanel.h"
#include "ui/tracing.h"

#include "tests/ui/window_testkit.h"

namespace {

// Sends only the press, straight to the widget and synchronously, so no keyboard focus is needed
// and its effect can be checked on the next line.
void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &press);
}

// With ZEPHAL_SCREENSHOTS set (a folder), the window as it shows now.
void Screenshot(QWidget& window, const char* name) {
  const char* folder = std::getenv("ZEPHAL_SCREENSHOTS");
  if (!folder) return;
  window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

class ViewsTest : public WindowTest {
 protected:
  // Two axes are on equal scales when this gives the same number for both, whatever their ranges
  // and lengths in pixels.
  double UnitPixels(const QCPAxis& axis) { return TEqualScales::PixelsPerUnit(axis); }
};

}  // namespace

// Series and points count from 0 here, while the menu commands and labels count series from 1.
// Series 1 has 11 points over 0 to 10, a step of 1, so point k lies at T = k. Series 2 has 13
// points over -2 to 4, a step of 0.5, so T = 0 is its point 4.
TEST_F(ViewsTest, TracingWalksEveryDrawnPointInOrderAndSwitchesSeries) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "x^2", .MinV = "0", .MaxV = "10", .NbrPoints = "11"});
  DefineSeries("ExpressionSet21", TSeriesFields{.Expression = "X=t; Y=1-t", .MinV = "-2", .MaxV = "4", .NbrPoints = "13"});
  Trigger("Trace1");
  TTracer& tracer = *Form().Tracer;
  ASSERT_TRUE(tracer.Active());
  EXPECT_EQ(tracer.Series(), 0);
  EXPECT_EQ(tracer.Point(), 0);
  for (int k = 1; k < 11; ++k) {
    Key(&Chart(), Qt::Key_Right);
    EXPECT_EQ(tracer.Point(), k);
    // Point k of x^2 has T and X both equal to k, and Y = k * k.
    EXPECT_EQ(Form().StatusText1->text(), TraceText(QStringLiteral("Series1"), k, k, k * k)) << k;
  }
  Key(&Chart(), Qt::Key_Right);
  EXPECT_EQ(tracer.Point(), 10) << "stops at the last point";
  // Shift with an arrow jumps to that end of the curve, here from point 10 back to 0.
  Key(&Chart(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(tracer.Point(), 0);

  // T = 0 on series 2 is its point 4; Down comes back to series 1 at T = 2.
  Key(&Chart(), Qt::Key_Up);
  EXPECT_EQ(tracer.Series(), 1);
  EXPECT_EQ(tracer.Point(), 4);
  EXPECT_EQ(Form().StatusText1->text(), TraceText(QStringLiteral("Series2"), 0, 0, 1));
  Key(&Chart(), Qt::Key_Right);
  // From point 5 to the last one, 12, where T = -2 + 12 * 0.5 = 4. Series 1 has T = 4 at its point
  // 4, which is where Down lands.
  Key(&Chart(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(tracer.Point(), 12);
  Key(&Chart(), Qt::Key_Down);
  EXPECT_EQ(tracer.Series(), 0);
  EXPECT_EQ(tracer.Point(), 4);

  // The view follows a marker that leaves it.
  Chart().xAxis->setRange(-1, 1);
  // The marker goes from point 4 to point 5, at X = 5, well outside the range of -1 to 1 just set.
  Key(&Chart(), Qt::Key_Right);
  Settle();
  EXPECT_TRUE(Chart().xAxis->range().contains(5));

  // A new sampling: on from the point nearest the marker's T (5 of 0, 0.5, ... 10).
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "x^2", .MinV = "0", .MaxV = "10", .NbrPoints = "21"});
  EXPECT_EQ(tracer.Point(), 10);

  // Leaving by key must also clear the menu command's check mark, so that both ways out leave the
  // same state.
  Key(&Chart(), Qt::Key_Escape);
  EXPECT_FALSE(tracer.Active());
  EXPECT_FALSE(Form().findChild<QAction*>(QStringLiteral("Trace1"))->isChecked());
}

// The ellipse is 6 units wide and 2 high, so axes fitted to it separately come out with clearly
// different scales. That gives the command something to correct.
TEST_F(ViewsTest, EqualScalesSurviveAResizeAndARestart) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "X=3*cos(t); Y=sin(t)", .MinV = "0", .MaxV = "6.3",
                                                .NbrPoints = "100"});
  EXPECT_GT(std::fabs(UnitPixels(*Chart().xAxis) - UnitPixels(*Chart().yAxis)), 10) << "unequal at first";
  Trigger("EqualScales1");
  EXPECT_NEAR(UnitPixels(*Chart().xAxis), UnitPixels(*Chart().yAxis), 1);
  EXPECT_LE(Chart().xAxis->range().lower, -3);
  EXPECT_GE(Chart().xAxis->range().upper, 3) << "no range narrowed";
  // A tall shape, a wide one and the first size again, so that the axis with room to spare is not
  // the same one throughout.
  for (QSize size : {QSize(700, 900), QSize(1200, 600), QSize(900, 700)}) {
    Form().resize(size);
    Settle();
    EXPECT_NEAR(UnitPixels(*Chart().xAxis), UnitPixels(*Chart().yAxis), 1) << size.width();
  }
  // One unit now fills the whole x axis. Equal scales have to come back by widening a range, so 0
  // to 1 must still be inside afterwards.
  Chart().xAxis->setRange(0, 1);  // as a zoom leaves it
  Settle();
  EXPECT_NEAR(UnitPixels(*Chart().xAxis), UnitPixels(*Chart().yAxis), 1);
  EXPECT_LE(Chart().xAxis->range().lower, 0);
  EXPECT_GE(Chart().xAxis->range().upper, 1);

  // The first set of windows is gone before the second starts. The settings folder belongs to the
  // fixture and outlives both, so the choice can carry over, but the curve does not and is defined
  // anew.
  Windows.reset();
  Start();
  EXPECT_TRUE(Form().findChild<QAction*>(QStringLiteral("EqualScales1"))->isChecked()) << "remembered";
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "x/4", .MinV = "0", .MaxV = "8", .NbrPoints = "9"});
  EXPECT_NEAR(UnitPixels(*Chart().xAxis), UnitPixels(*Chart().yAxis), 1);
  // The command toggles, so this switches it off, and the next start must remember that as well.
  Trigger("EqualScales1");
  Windows.reset();
  Start();
  EXPECT_FALSE(Form().findChild<QAction*>(QStringLiteral("EqualScales1"))->isChecked());
}

// The checks by row rely on the order of the results: series 1 in rows 0 to 2, the root of series
// 2 in row 3, the crossings in rows 4 and 5.
TEST_F(ViewsTest, FinderTableListsWhatTheFindersFindAndMarksIt) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "x^2-2", .MinV = "-3", .MaxV = "3", .NbrPoints = "31"});
  DefineSeries("ExpressionSet21", TSeriesFields{.Expression = "x", .MinV = "-3", .MaxV = "3", .NbrPoints = "7"});
  Trigger("Finders1");
  TFinderPanel& panel = *Form().FinderPanel;
  ASSERT_TRUE(panel.isVisible());
  const std::vector<TFinderResult> all = AnalyzeCurves(State(), std::nullopt);
  // -sqrt 2, the minimum, +sqrt 2; the root of x; where x^2-2 = x: -1 and 2.
  ASSERT_EQ(all.size(), 6u);
  ASSERT_EQ(panel.Table->rowCount(), 6) << "the view shows them all";
  for (int row = 0; row < 6; ++row) {
    const TFinderResult& r = all[static_cast<std::size_t>(row)];
    EXPECT_EQ(panel.Table->item(row, 0)->text().toStdString(), SeriesLabel(r.Series));
    EXPECT_EQ(panel.Table->item(row, 1)->text().toStdString(), FindKindName(r.Kind));
    // Columns run as in the CSV header: 2 is T and 4 is Y. The comparison has no tolerance, so the
    // cell must hold enough digits to read back as the very same number.
    EXPECT_EQ(std::strtold(panel.Table->item(row, 2)->text().toLatin1().constData(), nullptr), r.T) << row;
    EXPECT_EQ(std::strtold(panel.Table->item(row, 4)->text().toLatin1().constData(), nullptr), r.Y) << row;
  }
  EXPECT_EQ(panel.Table->item(2, 2)->text().toStdString(), ExtendedText(std::sqrt(2.0L)));
  EXPECT_EQ(panel.Table->item(5, 2)->text(), QStringLiteral("2"));
  EXPECT_TRUE(panel.Csv().startsWith(QStringLiteral("series,kind,t,x,y\n1,root,-1.41421356237309504")));
  Form().resize(1200, 800);
  Settle();
  Screenshot(Form(), "finder-table.png");

  // In the view: a zoom on the right half leaves the root at sqrt 2 and the crossing at 2.
  Chart().xAxis->setRange(0.5, 3);
  Chart().yAxis->setRange(-1, 3);
  panel.FindBtn->click();
  EXPECT_EQ(panel.Table->rowCount(), 2) << panel.Csv().toStdString();
  // Entry 1 searches the whole curves whatever the zoom, so all six come back.
  panel.RangeBox->setCurrentIndex(1);
  panel.FindBtn->click();
  EXPECT_EQ(panel.Table->rowCount(), 6);
}

TEST_F(ViewsTest, FinderTableAgreesWithTheCommandLine) {
  WriteTextFile(Path("two.grf"), kTwoCurvesChart);
  Start();
  Modal.Then(ChooseFile(Path("two.grf")));
  Trigger("Open1");
  Trigger("Finders1");
  TFinderPanel& panel = *Form().FinderPanel;
  // The command below gets only the chart file and knows nothing of the window's zoom, so the
  // panel has to search the whole curves too.
  panel.RangeBox->setCurrentIndex(1);
  panel.FindBtn->click();
  ASSERT_GT(panel.Table->rowCount(), 5);
  const QString out = Path("analyze.csv");
  // The quotes keep a path with spaces in one piece for the shell. Passing the three values in one
  // arg call fills the places in a single pass, so a percent sign in a path is not taken for a
  // place.
  const QString command = QStringLiteral("'%1' analyze '%2' > '%3'").arg(QString::fromUtf8(ZEPHAL_CLI_PATH), Path("two.grf"), out);
  // The call returns once the command has ended, so the CSV file is complete when it is read.
  ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
  QFile csv(out);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(csv.readAll()), panel.Csv());
}

// The letter is given in upper case and matches either case. Blanks around the number stay, an
// empty number is filled in, and of two equations for one letter only the first changes. A longer
// name such as ka does not count as k, and without a match the text comes back unchanged.
TEST(ReplaceConstantNumber, OnlyThatEquationsNumberChanges) {
  const struct {
    const char* Text;
    char Letter;
    const char* Expected;
  } cases[] = {
      {"a=1; k=1.5", 'K', "a=1; k=3"},
      {" k = 1.5 ;a=2", 'K', " k = 3 ;a=2"},
      {"b=2;K=1E5 ", 'K', "b=2;K=3 "},
      {"a=1;a=2", 'A', "a=3;a=2"},
      {"a=;", 'A', "a=3;"},
      {"ka=1; b=2", 'K', "ka=1; b=2"},
      {"a=1", 'K', "a=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceConstantNumber(c.Text, c.Letter, "3"), c.Expected) << c.Text;
}

TEST_F(ViewsTest, DraggingAConstantRedrawsItsCurveAndWritesItsText) {
  // Set before the windows start, so the constants are written with a decimal comma. The fixture
  // puts the old format back at its end.
  FormatSettings() = TFormatSettings{',', '.'};
  Start();
  DefineSeries("ExpressionSet11",
               TSeriesFields{.Expression = "y = k*x + a", .MinV = "0", .MaxV = "10", .NbrPoints = "11", .Constants = "k = 2 ;a=-1"});
  // Random values tell whether series 2 was sampled again.
  DefineSeries("ExpressionSet21",
               TSeriesFields{.Expression = "random(x)+c", .MinV = "0", .MaxV = "1", .NbrPoints = "2", .Constants = "c=5"});
  const double random = Chart().PlotSeries(1).Point(0).y();
  // Cleared so that the later check can only be met by the drag, not by the two definitions above.
  State().Modified = false;
  Trigger("Constants1");
  TConstantsPanel& panel = *Form().ConstantsPanel;
  ASSERT_EQ(panel.Rows().size(), 3u) << "one row per constant";
  QSlider* slider = Form().findChild<QSlider*>(QStringLiteral("Slider1K"));
  ASSERT_NE(slider, nullptr);
  // For k = 2 the range is 2 +- 2, so 0 to 4, and the value sits halfway at 500. For a = -1 it is
  // -1 +- 1, so its maximum is 0.
  EXPECT_EQ(slider->value(), 500) << "the value in the middle of value +- max(|value|, 1)";
  EXPECT_EQ(Form().findChild<QLineEdit*>(QStringLiteral("MinEdt1K"))->text(), QStringLiteral("0"));
  EXPECT_EQ(Form().findChild<QLineEdit*>(QStringLiteral("MaxEdt1A"))->text(), QStringLiteral("0"));

  // Stands for the mouse holding the handle. While it is down only the curve of that constant is
  // sampled again; letting go recomputes the whole chart.
  slider->setSliderDown(true);
  // 625 thousandths of 0 to 4 is k = 2.5.
  slider->setValue(625);
  Settle();
  EXPECT_DOUBLE_EQ(Chart().PlotSeries(0).Point(10).y(), 24) << "2.5 * 10 - 1, live";
  EXPECT_EQ(State().Definition1->ConstantText, "k = 2,5 ;a=-1");
  EXPECT_TRUE(State().Modified);
  EXPECT_EQ(Chart().TitleLines(), (QStringList{"Plot of y = k*x + a", "Constants: k = 2,5 ;a=-1",
                                               "Plot of random(x)+c", "Constants: c=5"}));
  EXPECT_EQ(Chart().PlotSeries(1).Point(0).y(), random) << "the other curve stays as it was";
  // 750 thousandths of 0 to 4 is k = 3, so the last point is 3 * 10 - 1 = 29.
  slider->setValue(750);
  slider->setSliderDown(false);
  Settle();
  EXPECT_DOUBLE_EQ(Chart().PlotSeries(0).Point(10).y(), 29);
  EXPECT_EQ(State().Definition1->ConstantText, "k = 3 ;a=-1");
  EXPECT_NE(Chart().PlotSeries(1).Point(0).y(), random) << "the release recomputes the chart";

  // An adaptive curve follows a drag too, refined as the chart draws it.
  DefineSeries("ExpressionSet11", TSeriesFields{.Expression = "y = k*x + a", .MinV = "0", .MaxV = "10",
                                                .NbrPoints = "11", .Constants = "k = 3 ;a=-1", .Adaptive = true});
  // Looked up again instead of keeping the old pointer, as the new definition may have rebuilt the
  // rows.
  slider = Form().findChild<QSlider*>(QStringLiteral("Slider1K"));
  ASSERT_NE(slider, nullptr);
  slider->setSliderDown(true);
  slider->setValue(0);
  Settle();
  // A reference, read again after the chart is reloaded at the end, so the chart must keep this
  // series object in place. The number of points varies with refinement, hence the last one is
  // found through Count().
  const TPlotSeries& adaptive = Chart().PlotSeries(0);
  ASSERT_GT(adaptive.Count(), 11u) << "refined beyond its first grid";
  EXPECT_DOUBLE_EQ(adaptive.Point(adaptive.Count() - 1).y(), -1) << "k = 0";
  // With the range still 0 to 4 this is k = 3 again. A range made afresh around 3 would be 0 to 6
  // and give 4.5.
  slider->setValue(750);  // the row keeps its range: the constants did not change
  slider->setSliderDown(false);
  Settle();

  // A typed value and a typed range; the saved file reads back the same curve.
  QLineEdit* value = Form().findChild<QLineEdit*>(QStringLiteral("ValueEdt2C"));
  value->setText(QStringLiteral("0,125"));
  // Setting the text from code does not emit this signal, so the test does it in place of the
  // Enter key.
  emit value->editingFinished();
  Settle();
  EXPECT_EQ(State().Definition2->ConstantText, "c=0,125");
  // The random part lies from 0 up to but not including 1, so the new c = 0.125 bounds the sum on
  // both sides.
  EXPECT_GE(Chart().PlotSeries(1).Point(0).y(), 0.125);
  EXPECT_LT(Chart().PlotSeries(1).Point(0).y(), 1.125);
  QLineEdit* maximum = Form().findChild<QLineEdit*>(QStringLiteral("MaxEdt2C"));
  maximum->setText(QStringLiteral("100"));
  emit maximum->editingFinished();
  Form().resize(1200, 800);
  Settle();
  Screenshot(Form(), "constants-panel.png");
  // Saved and loaded under the decimal comma: the constants must come back as written and k = 3
  // must give 29 at the last point again.
  State().SaveChart(Path("dragged.grf").toStdString());
  State().LoadChart(Path("dragged.grf").toStdString());
  Settle();
  EXPECT_DOUBLE_EQ(adaptive.Point(adaptive.Count() - 1).y(), 29);
  EXPECT_EQ(State().Definition1->ConstantText, "k = 3 ;a=-1");
}
