#include "ui/chartoutput.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/numtext.h"
#include "ui/export.h"
#include "ui/plotchart.h"

namespace {

// Pixels per inch of the window's layout.
constexpr int kScreenResolution = 96;

[[noreturn]] void RaiseCannotCreate(const QString& fileName) {
  throw EChartOutputError(FormatText(kCannotCreateFileMessage, fileName.toStdString()));
}

// The back wall comes back as it was, also when drawing raises.
class TWhiteBackWall {
 public:
  explicit TWhiteBackWall(TPlotChart& chart)
      : FChart(chart), FColor(chart.BackColor()), FSolid(chart.BackWallSolid()) {
    FChart.SetBackColor(Qt::white);
  }
  ~TWhiteBackWall() { FChart.RestoreBackWall(FColor, FSolid); }

 private:
  TPlotChart& FChart;
  const QColor FColor;
  const bool FSolid;
};

// The printer at the screen's resolution while it prints: fonts given in
// points then keep the size they have in the window's pixel layout, and only
// the scale to the page enlarges the whole drawing. A printer's resolution
// changes no vector output, only its coordinates.
class TScreenResolution {
 public:
  explicit TScreenResolution(QPrinter& printer) : FPrinter(printer), FResolution(printer.resolution()) {
    FPrinter.setResolution(kScreenResolution);
  }
  ~TScreenResolution() { FPrinter.setResolution(FResolution); }

 private:
  QPrinter& FPrinter;
  const int FResolution;
};

// Scales the chart's own size into target, centred, keeping its proportions.
void DrawScaled(TPlotChart& chart, QCPPainter& painter, const QRectF& target, const QSize& chartSize) {
  const double scale = std::min(target.width() / chartSize.width(), target.height() / chartSize.height());
  painter.translate(target.left() + (target.width() - chartSize.width() * scale) / 2,
                    target.top() + (target.height() - chartSize.height() * scale) / 2);
  painter.scale(scale, scale);
  // Hairlines would shrink to a device pixel of a printer: pens scale with the chart.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNonCosmetic);
  chart.RenderTo(painter, chartSize);
}

void WritePdf(TPlotChart& chart, const QString& fileName, const QSize& size) {
  QPdfWriter writer(fileName);
  writer.setResolution(kScreenResolution);
  writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Unit(QPageSize::Point), QString(),
                               QPageSize::ExactMatch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QCPPainter painter;
  if (!painter.begin(&writer)) RaiseCannotCreate(fileName);
  const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
  DrawScaled(chart, painter, page, size);
  painter.end();
}

}  // namespace

void SaveChartPicture(TPlotChart& chart, const QString& fileName) {
  const QImage image = chart.ToImage();
  if (!image.save(fileName, "BMP")) RaiseCannotCreate(fileName);
}

void PrintChart(TPlotChart& chart, QPrinter& printer) {
  // Without printers Qt falls back to PDF output; only a file named in Print Setup can take it.
  if (QPrinterInfo::availablePrinters().isEmpty() && printer.outputFileName().isEmpty())
    throw EChartOutputError(kNoPrinterMessage);
  TWhiteBackWall whiteWall(chart);
  TScreenResolution screenResolution(printer);
  QCPPainter painter;
  if (!painter.begin(&printer)) throw EChartOutputError(kPrintFailedMessage);
  DrawScaled(chart, painter, printer.pageRect(QPrinter::DevicePixel).translated(
                                 -printer.pageRect(QPrinter::DevicePixel).topLeft()),
             chart.size());
  painter.end();
}

void WriteChartFile(TPlotChart& chart, const QString& fileName, const QSize& size) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("pdf")) return WritePdf(chart, fileName, size);
  if (suffix == QLatin1String("svg")) return WriteChartSvg(chart, fileName, size);
  if (suffix != QLatin1String("bmp") && suffix != QLatin1String("png"))
    throw EChartOutputError(FormatText(kUnknownImageTypeMessage, suffix.toStdString()));
  const QImage image = chart.ToImage(size);
  if (!image.save(fileName, suffix == QLatin1String("bmp") ? "BMP" : "PNG")) RaiseCannotCreate(fileName);
}
