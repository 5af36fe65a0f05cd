// The adaptive branch of the plotting: the first grid at the recompute, the
// refinement for the chart's view once both series are in, and the
// resampling for every later view.
#include "app/adaptiveplot.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/mainstate.h"
#include "app/numtext.h"

TSampleRange GridForView(const TAdaptivePlot& plot, const TSampleView& view) {
  if (!plot.Explicit || plot.NbrPoints < 2) return {plot.MinV, plot.MaxV, plot.NbrPoints};
  const double low = std::max(std::min(plot.MinV, plot.MaxV), view.XMin);
  const double high = std::min(std::max(plot.MinV, plot.MaxV), view.XMax);
  if (!(low <= high)) return {plot.MinV, plot.MaxV, 0};
  int count = low == high ? 1 : std::max(plot.NbrPoints, view.Width);
  // One step more on each side where the range goes on: a domain edge or a
  // jump just beyond the view's edge is found, and the line runs out of the view.
  double first = low, last = high;
  if (count > 1) {
    const double step = (high - low) / (count - 1);
    first = std::max(std::min(plot.MinV, plot.MaxV), low - step);
    last = std::min(std::max(plot.MinV, plot.MaxV), high + step);
    count += (first < low) + (last > high);
  }
  // The grid keeps the curve's direction, so its points stay in the order of T.
  return plot.MinV <= plot.MaxV ? TSampleRange{first, last, count} : TSampleRange{last, first, count};
}

void TMainState::PlotAdaptive(TExpression& definition, TChartSeries& series) {
  const int count = definition.NbrPoints;
  if (count <= 0) return;
  int width = 0, height = 0;
  Chart.PlotArea(width, height);
  const std::uint64_t bytes = static_cast<std::uint64_t>(PointBound(count, width)) *
                              (series.BytesPerPoint() + kSampleBytesPerPoint);
  if (AvailableMemory && bytes > AvailableMemory())
    throw EOutOfMemory(FormatText(kTooManyPointsMessage, std::to_string(count)));

  // The first grid alone for now: its values give the automatic axes, and the
  // refinement waits for the view that both series make together.
  TCurveEvaluator curve(*XParser, *YParser);
  const TSampledCurve grid = SampleGrid(curve, {definition.MinV, definition.MaxV, count});
  series.SetScaleBounds(grid.GridBounds);
  AddPieces(series, grid.Pieces);

  TAdaptivePlot plot;
  plot.XText = definition.XText;
  plot.YText = definition.YText;
  const Extended constants[5] = {XParser->A(), XParser->B(), XParser->C(), XParser->D(), XParser->E()};
  std::copy(std::begin(constants), std::end(constants), plot.Constants);
  plot.MinV = definition.MinV;
  plot.MaxV = definition.MaxV;
  plot.NbrPoints = count;
  plot.Explicit = definition.XText == "T";
  AdaptivePlots[&series == &Chart.Series(0) ? 0 : 1] = plot;
  if (grid.Pieces.empty() && !FPendingError) FPendingError = grid.FirstError;
}

void TMainState::FinishAdaptive() {
  if (AdaptivePlots[0] || AdaptivePlots[1]) ResampleAdaptive(ChartView());
  if (!FPendingError) return;
  const std::exception_ptr error = FPendingError;
  FPendingError = nullptr;
  std::rethrow_exception(error);
}

void TMainState::ResampleAdaptive(const TSampleView& view) {
  for (int index : {0, 1}) {
    std::optional<TAdaptivePlot>& plot = AdaptivePlots[index];
    if (!plot || plot->SampledFor == view) continue;
    XParser->SetExpression(plot->XText);
    YParser->SetExpression(plot->YText);
    for (TExParser* parser : {XParser, YParser}) {
      parser->SetA(plot->Constants[0]);
      parser->SetB(plot->Constants[1]);
      parser->SetC(plot->Constants[2]);
      parser->SetD(plot->Constants[3]);
      parser->SetE(plot->Constants[4]);
    }
    TCurveEvaluator curve(*XParser, *YParser);
    const TSampledCurve sampled = SampleAdaptive(curve, GridForView(*plot, view), view);
    Chart.Series(index).ReplacePieces(sampled.Pieces);
    plot->SampledFor = view;
  }
}

TSampleView TMainState::ChartView() const {
  TCurveBounds all;
  all.Add(Chart.Series(0).ScaleBounds());
  all.Add(Chart.Series(1).ScaleBounds());
  TSampleView view;
  view.XMin = all.XMin;
  view.XMax = all.XMax;
  view.YMin = FLeftAutomatic ? all.YMin : Chart.LeftAxisMinimum();
  view.YMax = FLeftAutomatic ? all.YMax : Chart.LeftAxisMaximum();
  DrawableRange(view.XMin, view.XMax);
  DrawableRange(view.YMin, view.YMax);
  Chart.PlotArea(view.Width, view.Height);
  return view;
}
