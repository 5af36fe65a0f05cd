#pragma once
// Equal scales: one unit of X as long on screen as one unit of Y, so a circle
// is drawn round. Kept through zoom, pan and resize by widening the axis whose
// unit is longer; a range is never narrowed below what was asked for.
#include <QObject>
#include <qcustomplot.h>

class TPlotChart;

class TEqualScales : public QObject {
  Q_OBJECT

 public:
  explicit TEqualScales(TPlotChart& chart);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  // Pixels per unit of the bottom and left axes as the chart lays out now.
  static double PixelsPerUnit(const QCPAxis& axis);

 private:
  void Apply();

  TPlotChart& FChart;
  bool FEnabled = false;
  bool FApplying = false;
  // The ranges asked for before the last widening, and what it made of them:
  // while the axes still show the latter, a new size starts again from the former.
  QCPRange FAskedX, FAskedY, FShownX, FShownY;
  bool FHaveShown = false;
};
