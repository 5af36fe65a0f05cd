#include "ui/equalscales.h"

#include <cmath>

#include "ui/plotchart.h"

namespace {

// Widened about its centre to size.
QCPRange Widened(const QCPRange& range, double size) {
  if (size <= range.size()) return range;
  const double centre = range.center();
  return QCPRange(centre - size / 2, centre + size / 2);
}

}  // namespace

TEqualScales::TEqualScales(TPlotChart& chart) : QObject(&chart), FChart(chart) {
  // Runs after the chart has applied its automatic ranges, before each drawing.
  connect(&chart, &QCustomPlot::beforeReplot, this, &TEqualScales::Apply);
}

void TEqualScales::SetEnabled(bool enabled) {
  if (FEnabled == enabled) return;
  FEnabled = enabled;
  FHaveShown = false;
  if (!enabled) FChart.RestoreRanges();
  FChart.replot(QCustomPlot::rpQueuedReplot);
}

double TEqualScales::PixelsPerUnit(const QCPAxis& axis) {
  return std::fabs(axis.coordToPixel(axis.range().lower + 1) - axis.coordToPixel(axis.range().lower));
}

void TEqualScales::Apply() {
  if (!FEnabled || FApplying) return;
  FApplying = true;
  QCPAxis& x = *FChart.xAxis;
  QCPAxis& y = *FChart.yAxis;
  if (FHaveShown && x.range() == FShownX && y.range() == FShownY) {
    x.setRange(FAskedX);
    y.setRange(FAskedY);
  } else {
    FAskedX = x.range();
    FAskedY = y.range();
  }
  // Tick labels change with the ranges and with them the plot area: a few passes settle it.
  for (int pass = 0; pass < 4; ++pass) {
    FChart.LayOut();
    const QRect area = FChart.axisRect()->rect();
    if (area.width() <= 0 || area.height() <= 0) break;
    const double unitsPerPixel = std::max(x.range().size() / area.width(), y.range().size() / area.height());
    const QCPRange newX = Widened(x.range(), unitsPerPixel * area.width());
    const QCPRange newY = Widened(y.range(), unitsPerPixel * area.height());
    if (newX == x.range() && newY == y.range()) break;
    x.setRange(newX);
    y.setRange(newY);
  }
  FShownX = x.range();
  FShownY = y.range();
  FHaveShown = true;
  FApplying = false;
}
