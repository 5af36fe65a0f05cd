#include "ui/chartoutput.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QSvgGenerator>
#include <functional>

#include "app/numtext.h"
#include "ui/plotchart.h"

namespace {

// Pixels per inch of the window's layout.
constexpr int kScreenResolution = 96;

[[noreturn]] void Raise(const char* message, const QString& fileName) {
  throw EChartOutputError(FormatText(message, fileName.toStdString()));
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

// Passes every byte on to the file, or fails: the file engine reports a write
// cut short by a full disk as a success of fewer bytes, and Qt's text streams
// and writers drop the rest of such a write without a word.
class TWholeWrites : public QIODevice {
 public:
  explicit TWholeWrites(QIODevice& file) : FFile(file) { open(QIODevice::WriteOnly); }
  bool Failed = false;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    for (qint64 done = 0; done < length;) {
      const qint64 n = FFile.write(data + done, length - done);
      if (n <= 0) {
        Failed = true;
        return -1;
      }
      done += n;
    }
    return length;
  }

 private:
  QIODevice& FFile;
};

// Runs write on a temporary file beside fileName and renames it into place
// when write succeeded and every byte reached the disk. QPainter::end() and the
// image writers report no error of the device: only our own checks tell.
void WriteThroughSaveFile(const QString& fileName, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(fileName);
  // A writable file in a folder that takes no new file can only be written in place.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) Raise(kCannotCreateFileMessage, fileName);
  TWholeWrites device(file);
  const bool drawn = write(device);
  // The last bytes wait in the file's buffer; commit() would not see them fail.
  if (!drawn || device.Failed || !file.flush() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    file.commit();
    Raise(kCannotWriteFileMessage, fileName);
  }
  if (!file.commit()) Raise(kCannotWriteFileMessage, fileName);
}

bool DrawPdf(TPlotChart& chart, QIODevice& device, const QPageLayout& layout, int resolution,
             const QSize& chartSize) {
  QPdfWriter writer(&device);
  writer.setResolution(resolution);
  writer.setPageLayout(layout);
  QCPPainter painter;
  if (!painter.begin(&writer)) return false;
  const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
  DrawScaled(chart, painter, page.translated(-page.topLeft()), chartSize);
  return painter.end();
}

bool DrawSvg(TPlotChart& chart, QIODevice& device, const QSize& size) {
  QSvgGenerator generator;
  generator.setOutputDevice(&device);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setResolution(kScreenResolution);
  QCPPainter painter;
  if (!painter.begin(&generator)) return false;
  DrawScaled(chart, painter, QRectF(QPointF(0, 0), QSizeF(size)), size);
  return painter.end();
}

QPageLayout PictureLayout(const QSize& size) {
  return QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool IsChartPictureFormat(const QString& format) {
  const QString f = format.toLower();
  return f == QLatin1String("bmp") || f == QLatin1String("png") || f == QLatin1String("pdf") ||
         f == QLatin1String("svg");
}

void WriteChartPicture(TPlotChart& chart, const QString& fileName, const QString& format, const QSize& size) {
  const QString f = format.toLower();
  if (!IsChartPictureFormat(f)) Raise(kUnknownImageTypeMessage, f);
  if (f == QLatin1String("pdf")) {
    // A PDF page of size points at 96 dpi: one point per pixel of the picture.
    return WriteThroughSaveFile(fileName, [&](QIODevice& file) {
      return DrawPdf(chart, file, PictureLayout(size), kScreenResolution, size);
    });
  }
  if (f == QLatin1String("svg"))
    return WriteThroughSaveFile(fileName, [&](QIODevice& file) { return DrawSvg(chart, file, size); });
  const QImage image = chart.ToImage(size);
  const QByteArray imageFormat = f.toUpper().toLatin1();
  WriteThroughSaveFile(fileName, [&](QIODevice& file) { return image.save(&file, imageFormat.constData()); });
}

void WriteChartFile(TPlotChart& chart, const QString& fileName, const QSize& size) {
  WriteChartPicture(chart, fileName, QFileInfo(fileName).suffix(), size);
}

void SaveChartPicture(TPlotChart& chart, const QString& fileName) {
  WriteChartPicture(chart, fileName, QStringLiteral("bmp"), chart.size());
}

void PrintChart(TPlotChart& chart, QPrinter& printer) {
  const bool toFile = !printer.outputFileName().isEmpty();
  // Without printers Qt falls back to PDF output; only a file named in Print Setup can take it.
  if (QPrinterInfo::availablePrinters().isEmpty() && !toFile) throw EChartOutputError(kNoPrinterMessage);
  TWhiteBackWall whiteWall(chart);
  if (toFile) {
    // QPrinter opens and closes its file itself and reports no write error:
    // the same page is drawn with a PDF writer on a file of our own, at the
    // window's layout like the printer below.
    const QString fileName = printer.outputFileName();
    return WriteThroughSaveFile(fileName, [&](QIODevice& file) {
      return DrawPdf(chart, file, printer.pageLayout(), kScreenResolution, chart.size());
    });
  }
  TScreenResolution screenResolution(printer);
  QCPPainter painter;
  if (!painter.begin(&printer)) throw EChartOutputError(kPrintFailedMessage);
  DrawScaled(chart, painter, printer.pageRect(QPrinter::DevicePixel).translated(
                                 -printer.pageRect(QPrinter::DevicePixel).topLeft()),
             chart.size());
  painter.end();
}
