// Filling the chart from the two curve definitions.
#include "app/mainstate.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/numtext.h"

// The chart title lines of a plotted series.
static constexpr const char* kPlotOfLine = "Plot of ";
static constexpr const char* kConstantsLine = "Constants: ";

void TMainState::RecomputeChart() {
  if (!Definition2->Defined) Definition2->Title.clear();
  Chart.SetLegendVisible(!Definition1->Title.empty() || !Definition2->Title.empty());
  Chart.Series(0).Clear();
  Chart.Series(1).Clear();
  Chart.ClearTitle();
  AdaptivePlots[0].reset();
  AdaptivePlots[1].reset();
  FPendingError = nullptr;
  PlotSeries(*Definition1, Chart.Series(0));
  PlotSeries(*Definition2, Chart.Series(1));
  FinishAdaptive();
}

// The parser's value in the 64-bit coordinate; one beyond its range overflows
// rather than putting an infinity into the chart.
static double Coordinate(Extended value) {
  if (std::fabs(value) > static_cast<Extended>(DBL_MAX)) RaiseOverflow();
  return static_cast<double>(value);
}

void TMainState::PlotSeries(TExpression& definition, TChartSeries& series) {
  series.SetShowInLegend(false);
  if (!definition.Defined || definition.Invalid || definition.ExpressionText.empty()) return;

  XParser->SetExpression(definition.XText);
  YParser->SetExpression(definition.YText);
  series.SetTitle(definition.Title);
  series.SetShowInLegend(true);
  Chart.AddTitleLine(kPlotOfLine + definition.ExpressionText);
  if (!definition.ConstantText.empty()) Chart.AddTitleLine(kConstantsLine + definition.ConstantText);
  if (definition.AutoScale) {
    Chart.SetLeftAxisAutomatic(true);
  } else {
    Chart.SetLeftAxisAutomatic(false);
    Chart.SetLeftAxisMinMax(definition.LeftScaleMin, definition.LeftScaleMax);
  }
  FLeftAutomatic = definition.AutoScale;
  definition.TransferConstants(*XParser, *YParser);
  if (definition.Adaptive) return PlotAdaptive(definition, series);

  const int count = definition.NbrPoints;
  if (count <= 0) return;
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * series.BytesPerPoint();
  if (AvailableMemory && bytes > AvailableMemory())
    throw EOutOfMemory(FormatText(kTooManyPointsMessage, std::to_string(count)));
  series.Reserve(static_cast<std::size_t>(count));
  // Each t from k itself, so no rounding piles up and the range ends exactly at MaxV.
  const double minV = definition.MinV;
  const double maxV = definition.MaxV;
  const double range = maxV - minV;
  // A range wider than the largest double (-1E308 to 1E308) is split between
  // its two ends instead, so no t overflows.
  const bool wide = !std::isfinite(range);
  const int last = count - 1;
  for (int k = 0; k < count; ++k) {
    const double share = wide ? static_cast<double>(k) / last : 0;
    const double t = k == 0      ? minV
                     : k == last ? maxV
                     : wide      ? minV * (1 - share) + maxV * share
                                 : minV + (k * range) / last;
    XParser->SetT(t);
    const double x = Coordinate(XParser->Value());
    YParser->SetT(t);
    const double y = Coordinate(YParser->Value());
    series.AddXY(x, y);
  }
}
