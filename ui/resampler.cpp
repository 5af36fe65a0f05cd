#include "ui/resampler.h"

#include "ui/plotchart.h"

TResampler::TResampler(TPlotChart& chart, TResample resample, QObject* parent)
    : QObject(parent), FChart(chart), FResample(std::move(resample)) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, &TResampler::Run);
  connect(&FChart, &TPlotChart::ViewChanged, this, &TResampler::Schedule);
}

void TResampler::Schedule() {
  if (!FTimer.isActive()) FTimer.start();
}

void TResampler::Run() {
  // The ranges and the plot area as the next drawing will show them.
  FChart.SettleView();
  ++FRuns;
  FResample(FChart.CurrentView());
}
