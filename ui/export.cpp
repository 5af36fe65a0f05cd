/*
 * Draws the chart through an SVG generator into a temporary file, which takes the target's name
 * only at the final commit.
 */
#include "ui/export.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSvgGenerator>

#include "app/mainstate.h"
#include "app/numtext.h"
#include "ui/chartoutput.h"
#include "ui/plotchart.h"

namespace {

// Screen pixels per inch: the drawing keeps the window's pixel layout, fonts included.
constexpr int kScreenResolution = 96;

[[noreturn]] void RaiseCannotCreate(const QString& fileName) {
  throw EChartOutputError(FormatText(kCannotCreateFileMessage, fileName.toStdString()));
}

}  // namespace

void WriteChartSvg(TPlotChart& chart, const QString& fileName, const QSize& size) {
  // An exception before commit() destroys this object, which discards the temporary file and
  // leaves the old one alone.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) RaiseCannotCreate(fileName);
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setResolution(kScreenResolution);
  generator.setTitle(QString::fromLatin1(kProgramTitle));
  QCPPainter painter;
  if (!painter.begin(&generator)) RaiseCannotCreate(fileName);
  painter.setMode(QCPPainter::pmVectorized);
  chart.RenderTo(painter, size);
  // Ending the painter makes the generator write out its document, so it must come before the
  // commit.
  painter.end();
  if (!file.commit()) RaiseCannotCreate(fileName);
}
