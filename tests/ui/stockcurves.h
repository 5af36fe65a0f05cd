#pragma once
// The reference our reduced line drawing is measured against: the chart's two
// series drawn instead by QCustomPlot's own QCPCurve, with the same data, pens,
// legend, layout and ranges. Used by the image test and the redraw benchmark.
#include <qcustomplot.h>

#include <QVector>

#include "ui/plotchart.h"

enum class TSeriesDrawing { Fast, Stock };

// From here on the chart draws its current points with stock curves; our
// plottables stay, hidden, so the chart's ranges and counts are unchanged.
inline void DrawWithStockCurves(TPlotChart& chart) {
  chart.legend->clearItems();
  for (int i = 0; i < TPlotChart::kSeriesCount; ++i) {
    TPlotSeries& series = chart.PlotSeries(i);
    QCPAbstractPlottable& ours = series.Plottable();
    auto* curve = new QCPCurve(chart.xAxis, chart.yAxis);
    curve->setScatterStyle(QCPScatterStyle::ssNone);
    curve->setPen(ours.pen());
    curve->setBrush(Qt::NoBrush);
    curve->setAntialiased(ours.antialiased());
    curve->setSelectable(QCP::stNone);
    curve->setName(ours.name());
    QVector<double> keys(static_cast<qsizetype>(series.Count())), values(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
      const QPointF p = series.Point(static_cast<std::size_t>(k));
      keys[k] = p.x();
      values[k] = p.y();
    }
    curve->setData(keys, values);
    curve->removeFromLegend();
    if (series.ShowInLegend()) curve->addToLegend();
    ours.setVisible(false);
  }
  chart.replot(QCustomPlot::rpQueuedReplot);
}

// A chart of that drawing.
inline void UseDrawing(TPlotChart& chart, TSeriesDrawing drawing) {
  if (drawing == TSeriesDrawing::Stock) DrawWithStockCurves(chart);
}
