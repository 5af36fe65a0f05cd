// The chart's output: "Save pic", printing into a PDF file and without a
// printer, the footer link, and the locale's number separators.
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBrowser>

#include "app/numtext.h"
#include "tests/app/testutil.h"
#include "ui/chartoutput.h"
#include "tests/ui/window_testkit.h"

namespace {

// Checks what leaves the chart: the picture file, the print, files of a given size and the
// footer's link. SetUp defines series 1 with the default fields, a rising line, and empties
// Modal.Seen, so an empty list later means that the command itself raised no box. The tests read
// the written files back, and compare the chart's background before and after printing. The
// separator test at the end uses a fixture of its own and no window.
class OutputWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Start();
    DefineSeries("ExpressionSet11", TSeriesFields{});
    Modal.Seen.clear();
  }
};

// Counts pixels of colour in a small square around centre.
int ColourAround(const QImage& image, QPoint centre, QColor colour) {
  // The square is five by five pixels, so the result lies between 0 and 25. The margin of two
  // pixels allows for rounding between a point's position and the line drawn through it.
  int n = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      n += image.pixelColor(centre + QPoint(dx, dy)) == colour;
  return n;
}

TEST_F(OutputWindowTest, SavePicWritesWhatTheChartShowsAndReplacesIt) {
  Trigger("Savepic1");
  QImage picture(QDir::current().filePath(kPictureFileName), "BMP");
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), Chart().size());
  const QPoint middle = Chart().PointPixel(0, 5);
  EXPECT_GT(ColourAround(picture, middle, Qt::green), 0);
  // A pixel near the right edge at half height, away from the line, must show the background.
  EXPECT_EQ(picture.pixelColor(Chart().width() - 3, Chart().height() / 2), QColor(Qt::white));

  // Zoomed in, the next picture replaces the first and shows the zoom.
  const QPoint low = Chart().PointPixel(0, 4), high = Chart().PointPixel(0, 6);  // y grows upwards
  // The line rises, so point 4 is on the left with the larger pixel y, and point 6 on the right
  // with the smaller. The upper left corner thus takes x from low and y from high, and 30 pixels
  // on each side keep the points inside the zoom.
  Drag(&Chart(), QPoint(low.x() - 30, high.y() - 30), QPoint(high.x() + 30, low.y() + 30));
  Settle();
  Trigger("Savepic1");
  QImage zoomed(QDir::current().filePath(kPictureFileName), "BMP");
  EXPECT_NE(zoomed, picture);
  // The zoom has moved the point, so its pixel is asked for again instead of using middle.
  EXPECT_GT(ColourAround(zoomed, Chart().PointPixel(0, 5), Qt::green), 0);
  EXPECT_TRUE(Modal.Seen.empty());
  // Writing a picture does not count as saving the chart.
  EXPECT_TRUE(State().Modified);
}

TEST_F(OutputWindowTest, SavePicWriteErrorReachesTheErrorBox) {
  ASSERT_TRUE(QDir::current().mkdir(kPictureFileName));  // a folder where the file should go
  Modal.Then(Press(QMessageBox::Ok));
  Trigger("Savepic1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], "|Zephal|Cannot create file \"graphpic.bmp\"");
}

TEST_F(OutputWindowTest, PrintIntoPdfFileRestoresTheBackground) {
  // An untouched chart is white with no solid back wall, so yellow tells a restored background
  // from a default one.
  Chart().SetBackColor(Qt::yellow);
  const QString pdf = Path("chart.pdf");
  Form().Printer().setOutputFormat(QPrinter::PdfFormat);
  Form().Printer().setOutputFileName(pdf);
  Trigger("Print1");
  EXPECT_TRUE(Modal.Seen.empty());
  ASSERT_TRUE(QFile::exists(pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
  EXPECT_EQ(Chart().BackColor(), QColor(Qt::yellow));
  EXPECT_TRUE(Chart().BackWallSolid());
}

TEST_F(OutputWindowTest, FailedPrintShowsTheErrorAndStillRestoresTheBackground) {
  Chart().SetBackColor(Qt::yellow);
  Form().Printer().setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the print fails and the background must come back on the error
  // path too.
  Form().Printer().setOutputFileName(Path("missing/chart.pdf"));
  Modal.Then(Press(QMessageBox::Ok));
  Trigger("Print1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], BoxEntry(FormatText(kCannotCreateFileMessage, Path("missing/chart.pdf").toStdString())));
  EXPECT_EQ(Chart().BackColor(), QColor(Qt::yellow));
  EXPECT_TRUE(Chart().BackWallSolid());
}

TEST_F(OutputWindowTest, PrintWithoutPrinterSaysSoAndKeepsTheBackground) {
  // An installed printer could take the job, and then the expected message would not appear.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  Form().Printer().setOutputFormat(QPrinter::NativeFormat);  // without printers Qt keeps PDF, unnamed
  Modal.Then(Press(QMessageBox::Ok));
  Trigger("Print1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], BoxEntry(kNoPrinterMessage));
  EXPECT_EQ(Chart().BackColor(), QColor(Qt::white));
  EXPECT_FALSE(Chart().BackWallSolid());
}

TEST_F(OutputWindowTest, PrintSetupShowsThePrinterDialog) {
  Modal.Then(Reject());
  Trigger("PrintSetup1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], "PrinterSetupDialog1|Print Setup");
}

TEST_F(OutputWindowTest, FooterOpensTheHomePage) {
  QTextBrowser browser;  // stands in for the web browser: its setSource receives the address
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "setSource");
  EXPECT_EQ(Form().StaticText1->cursor().shape(), Qt::PointingHandCursor);
  Click(Form().StaticText1, QPoint(5, 5));
  // The handler is registered for the whole process, so it is removed before the local browser
  // goes away.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(browser.source(), QUrl(QString::fromLatin1(kHomePage)));
}

TEST_F(OutputWindowTest, ChartFilesOfEveryTypeAtTheGivenSize) {
  const QSize size(640, 480);
  for (const char* name : {"chart.bmp", "chart.png"}) {
    // In the first round the chart still has the size its window gave it, so the picture's size
    // must come from the argument. By the second round the resize below has already made it 640 by
    // 480.
    WriteChartFile(Chart(), Path(name), size);
    const QImage image(Path(name));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), size) << name;
    // Drawn for that size: equal to what the chart shows when it has that size.
    Chart().resize(size);
    // Comparing images also compares their pixel formats, hence the conversion; BMP and PNG lose
    // nothing, so the pixels can be required to be equal.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), Chart().ToImage()) << name;
  }
  WriteChartFile(Chart(), Path("chart.pdf"), size);
  QFile pdf(Path("chart.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  // The .gif name lies in an existing folder, so its type is the reason for the error; the two
  // names after it lead into a missing folder.
  EXPECT_THROW(WriteChartFile(Chart(), Path("chart.gif"), size), EChartOutputError);
  EXPECT_THROW(WriteChartFile(Chart(), Path("missing/chart.png"), size), EChartOutputError);
  EXPECT_THROW(WriteChartFile(Chart(), Path("missing/chart.svg"), size), EChartOutputError);
}

class LocaleSeparators : public TFormatSettingsTest {};

TEST_F(LocaleSeparators, ComeFromTheLocale) {
  // The settings keep each separator in a single char. The French one takes three bytes in UTF-8,
  // so an ordinary space is expected in its place.
  struct {
    QLocale Locale;
    char Decimal, Thousands;
  } const cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), '.', ','},
      {QLocale(QLocale::German, QLocale::Germany), ',', '.'},
      {QLocale(QLocale::French, QLocale::France), ',', ' '},  // a narrow no-break space
  };
  for (const auto& c : cases) {
    ReadLocaleSeparators(c.Locale);
    EXPECT_EQ(FormatSettings().DecimalSeparator, c.Decimal) << c.Locale.name().toStdString();
    EXPECT_EQ(FormatSettings().ThousandSeparator, c.Thousands) << c.Locale.name().toStdString();
  }
}

}  // namespace
