// Filling the chart from the two curve definitions.
#include "app/mainstate.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/gridsampler.h"
#include "app/numtext.h"

// The chart title lines of a plotted series.
static constexpr const char* kPlotOfLine = "Plot of ";
static constexpr const char* kConstantsLine = "Constants: ";

void TMainState::RecomputeChart() {
  // A title left from an earlier definition would otherwise keep the legend visible.
  if (!Definition2->Defined) Definition2->Title.clear();
  Chart.SetLegendVisible(!Definition1->Title.empty() || !Definition2->Title.empty());
  Chart.Series(0).Clear();
  Chart.Series(1).Clear();
  Chart.ClearTitle();
  AdaptivePlots[0].reset();
  AdaptivePlots[1].reset();
  FPendingError = nullptr;
  PlotSeries(*Definition1, Chart.Series(0));
  // Both calls set the same left axis and load the same two parsers, so when both definitions are
  // plotted, the second one's scaling stays in force.
  PlotSeries(*Definition2, Chart.Series(1));
  FinishAdaptive();
}

void TMainState::PlotSeries(TExpression& definition, TChartSeries& series) {
  // Done before the early return, so that a series that is not plotted loses the legend entry of
  // an earlier plot.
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
    // Automatic scaling must be switched off before the range is set: TMemoryChart overwrites its
    // fixed bounds with the current ones at that switch.
    Chart.SetLeftAxisAutomatic(false);
    Chart.SetLeftAxisMinMax(definition.LeftScaleMin, definition.LeftScaleMax);
  }
  FLeftAutomatic = definition.AutoScale;
  definition.TransferConstants(*XParser, *YParser);
  // Adaptive plots leave here, so the point count and the memory checks below apply to the fixed
  // grid alone.
  if (definition.Adaptive) return PlotAdaptive(definition, series);

  const int count = definition.NbrPoints;
  if (count <= 0) return;
  // Widened before multiplying, so a large count cannot overflow an int.
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * series.BytesPerPoint();
  if (AvailableMemory && bytes > AvailableMemory())
    throw EOutOfMemory(FormatText(kTooManyPointsMessage, std::to_string(count)));
  series.Reserve(static_cast<std::size_t>(count));
  // Worker threads hold the points a second time until they are added.
  const int threads = SamplingThreads(count);
  // Too little room for the second copy costs only speed: the grid is then sampled on one thread.
  // At 16 bytes a point, a million points need 32 MB free for workers.
  const bool roomForWorkers = threads == 1 || !AvailableMemory || 2 * bytes <= AvailableMemory();
  SampleFixedGrid(*XParser, *YParser, definition.MinV, definition.MaxV, count, series, roomForWorkers ? threads : 1);
}
