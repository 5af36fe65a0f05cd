// Pictures and pages of the chart as vectors: the SVG drawing, and printing
// into a PDF file at the window's pixel layout scaled to the page; the Print
// Setup dialog's confirm button.
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QXmlStreamReader>

#include "tests/ui/window_testkit.h"
#include "ui/chartoutput.h"

namespace {

struct TWord {
  QString Text;
  QRectF Box;  // in points, y downwards
};

struct TPdfPage {
  QSizeF Size;
  std::vector<TWord> Words;
};

// The first page's words with their boxes, as poppler's pdftotext -bbox reads them.
TPdfPage ReadPdfWords(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
  process.waitForFinished(30000);
  const QString html = QString::fromUtf8(process.readAllStandardOutput());
  TPdfPage page;
  static const QRegularExpression pageSize(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
  const auto size = pageSize.match(html);
  if (size.hasMatch()) page.Size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    page.Words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return page;
}

class PrintWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    Start(kTwoCurvesChart);
    ASSERT_GT(Chart().PlotSeries(1).Count(), 0u);
  }
};

// The chart's words on a printed page stand where the same words stand in the
// window's pixel layout, scaled as a whole into the page's margins: every word
// keeps its size in proportion to the chart, none is cut or lost. The layout
// is that of the cli's PDF, one point per pixel.
TEST_F(PrintWindowTest, PrintToPdfScalesTheWindowLayoutIntoThePage) {
  const QSize chartSize = Chart().size();
  WriteChartFile(Chart(), Path("layout.pdf"), chartSize);
  const TPdfPage layout = ReadPdfWords(Path("layout.pdf"));
  ASSERT_GT(layout.Words.size(), 10u) << "ticks, titles and legend";

  struct {
    QPageSize::PageSizeId Paper;
    QPageLayout::Orientation Orientation;
  } const pages[] = {{QPageSize::A4, QPageLayout::Portrait}, {QPageSize::Letter, QPageLayout::Landscape}};
  for (const auto& p : pages) {
    QPrinter& printer = Form().Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("printed.pdf"));
    printer.setPageSize(QPageSize(p.Paper));
    printer.setPageOrientation(p.Orientation);
    Trigger("Print1");
    ASSERT_TRUE(Modal.Seen.empty());
    const TPdfPage printed = ReadPdfWords(Path("printed.pdf"));
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
    ASSERT_EQ(printed.Size.toSize(), printer.pageLayout().fullRect(QPageLayout::Point).size().toSize());

    // Where the layout goes: the chart's rectangle scaled into the margins, centred.
    const double scale = std::min(paint.width() / chartSize.width(), paint.height() / chartSize.height());
    const QPointF origin(paint.left() + (paint.width() - chartSize.width() * scale) / 2,
                         paint.top() + (paint.height() - chartSize.height() * scale) / 2);
    const double tolerance = 0.01 * chartSize.width() * scale;
    const std::string paper = QPageSize(p.Paper).name().toStdString();
    ASSERT_EQ(printed.Words.size(), layout.Words.size()) << paper;
    for (std::size_t i = 0; i < layout.Words.size(); ++i) {
      const TWord& want = layout.Words[i];
      const TWord& got = printed.Words[i];
      EXPECT_EQ(got.Text, want.Text) << paper;
      const QRectF expected(origin + want.Box.topLeft() * scale, want.Box.size() * scale);
      EXPECT_NEAR(got.Box.left(), expected.left(), tolerance) << paper << " " << want.Text.toStdString();
      EXPECT_NEAR(got.Box.top(), expected.top(), tolerance) << paper << " " << want.Text.toStdString();
      EXPECT_NEAR(got.Box.height(), expected.height(), 0.15 * expected.height())
          << paper << " " << want.Text.toStdString();
      EXPECT_TRUE(paint.adjusted(-1, -1, 1, 1).contains(got.Box)) << paper << " " << want.Text.toStdString();
    }
  }
}

TEST_F(PrintWindowTest, SvgHoldsBothCurvesInTheirColoursAndTheTitlesAsText) {
  Modal.Then(ChooseFile(Path("chart.svg")));
  Trigger("ExportPicture1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], "ExportDialog1|Export picture");

  QFile file(Path("chart.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader svg(&file);
  // The stroke in force at each element: its own, else its group's.
  std::vector<QString> strokes{QString()};
  std::map<QString, std::size_t> curvePoints;  // stroke colour -> points of its paths and polylines
  QStringList texts;
  while (!svg.atEnd()) {
    svg.readNext();
    if (svg.isEndElement()) {
      strokes.pop_back();
      continue;
    }
    if (!svg.isStartElement()) continue;
    const auto attributes = svg.attributes();
    const QString own = attributes.value(QLatin1String("stroke")).toString();
    strokes.push_back(own.isEmpty() ? strokes.back() : own);
    const QStringView name = svg.name();
    if (name == QLatin1String("polyline"))
      curvePoints[strokes.back()] += attributes.value(QLatin1String("points")).toString().count(QLatin1Char(','));
    if (name == QLatin1String("path"))
      curvePoints[strokes.back()] +=
          attributes.value(QLatin1String("d")).toString().count(QRegularExpression(QStringLiteral("[LC]")));
    if (name == QLatin1String("text")) {
      texts << svg.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      strokes.pop_back();  // the text's end is read with it
    }
  }
  ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
  // Series 1 green, series 2 red, each drawn as many joined points, not as a picture.
  EXPECT_GT(curvePoints[QStringLiteral("#00ff00")], 50u);
  EXPECT_GT(curvePoints[QStringLiteral("#ff0000")], 50u);
  const QString all = texts.join(QLatin1Char('|'));
  for (const QString& line : Chart().TitleLines()) EXPECT_TRUE(all.contains(line)) << line.toStdString();
  EXPECT_TRUE(all.contains(QLatin1String("Parabola")));
  EXPECT_TRUE(all.contains(QLatin1String("Rose")));
  EXPECT_EQ(Form().StatusText1->text(), "Picture saved as " + Path("chart.svg"));
}

TEST_F(PrintWindowTest, ExportPictureAtTheChartsSizeOrTheSizeAsked) {
  struct {
    const char* Typed;     // the name typed in the dialog
    const char* Filter;    // the file type chosen, or none
    QSize Size;            // asked for; empty keeps the offered one
    const char* Written;
  } const cases[] = {
      {"chart.png", nullptr, QSize(), "chart.png"},
      {"small.bmp", nullptr, QSize(400, 300), "small.bmp"},
      {"plain", "PDF document (*.pdf)", QSize(), "plain.pdf"},
  };
  for (const auto& c : cases) {
    QSize offered;
    Modal.Then([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      auto* width = dialog->findChild<QSpinBox*>(QStringLiteral("ExportWidth1"));
      auto* height = dialog->findChild<QSpinBox*>(QStringLiteral("ExportHeight1"));
      ASSERT_TRUE(width && height);
      offered = QSize(width->value(), height->value());
      if (!c.Size.isEmpty()) {
        width->setValue(c.Size.width());
        height->setValue(c.Size.height());
      }
      if (c.Filter) dialog->selectNameFilter(QString::fromLatin1(c.Filter));
      if (c.Filter) emit dialog->filterSelected(QString::fromLatin1(c.Filter));
      dialog->selectFile(Path(c.Typed));
      static_cast<QDialog*>(dialog)->accept();
    });
    Trigger("ExportPicture1");
    EXPECT_EQ(offered, Chart().size()) << c.Typed;
    const QString written = Path(c.Written);
    ASSERT_TRUE(QFile::exists(written)) << c.Written;
    EXPECT_EQ(Form().StatusText1->text(), "Picture saved as " + written);
    if (QFileInfo(written).suffix() == QLatin1String("pdf")) continue;
    EXPECT_EQ(QImage(written).size(), c.Size.isEmpty() ? Chart().size() : c.Size) << c.Written;
  }
  EXPECT_EQ(Modal.Seen.size(), std::size(cases));
}

TEST_F(PrintWindowTest, PrintSetupConfirmsWithOkNotPrint) {
  QStringList buttons;
  Modal.Then([&buttons](QWidget* w) {
    for (QAbstractButton* button : w->findChildren<QDialogButtonBox*>().value(0)->buttons())
      buttons << button->text().remove(QLatin1Char('&'));
    qobject_cast<QDialog*>(w)->reject();
  });
  Trigger("PrintSetup1");
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_EQ(Modal.Seen[0], "PrinterSetupDialog1|Print Setup");
  EXPECT_TRUE(buttons.contains(QLatin1String("OK"))) << buttons.join(',').toStdString();
  EXPECT_FALSE(buttons.contains(QLatin1String("Print"))) << buttons.join(',').toStdString();
}

}  // namespace
