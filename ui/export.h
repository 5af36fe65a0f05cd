#pragma once
// The chart as an SVG drawing, with the curves as paths and the text as text;
// WriteChartFile of chartoutput.h writes it for a name ending in .svg.
#include <QSize>
#include <QString>

class TPlotChart;

// The chart drawn at size as an SVG drawing into fileName, replaced whole or
// not at all. Raises EChartOutputError when it cannot be written.
void WriteChartSvg(TPlotChart& chart, const QString& fileName, const QSize& size);
