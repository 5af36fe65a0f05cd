#pragma once
// Adaptive curves follow the view on screen: every view change (zoom, unzoom,
// pan, wheel, resize) asks for a resampling, and at most one runs per pass of
// the event loop, once that pass's changes are all in.
#include <QObject>
#include <QTimer>
#include <functional>

#include "app/adaptive.h"

class TPlotChart;

class TResampler : public QObject {
  Q_OBJECT

 public:
  using TResample = std::function<void(const TSampleView&)>;
  TResampler(TPlotChart& chart, TResample resample, QObject* parent = nullptr);

  // Resamplings run so far.
  int Runs() const { return FRuns; }

 private:
  void Schedule();
  void Run();

  TPlotChart& FChart;
  TResample FResample;
  QTimer FTimer;
  int FRuns = 0;
};
