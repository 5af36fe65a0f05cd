/*
 * Puts a circle on one point of one of the chart's two series and steps it along from the
 * keyboard. Start picks the series and point and installs the tracer as the chart's event filter,
 * which turns key presses into Move, SwitchSeries or Stop. Start and each change of point end in
 * Place, which draws, shifts the view if needed and reports. FT, the T of the last placed point,
 * carries the position over when indexes lose their meaning. The T lists are cached, so
 * PointsChanged has to be called after the points change.
 */
#include "ui/tracing.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "ui/chartrules.h"
#include "ui/plotchart.h"

QString TraceText(const QString& seriesName, double t, double x, double y) {
  return QStringLiteral("%1  T: %2  X: %3  Y: %4")
      .arg(seriesName, QString::fromStdString(FormatPointValue(t)), QString::fromStdString(FormatPointValue(x)),
           QString::fromStdString(FormatPointValue(y)));
}

TTracer::TTracer(TPlotChart& chart, TTsOf tsOf, TReport report)
    : QObject(&chart), FChart(chart), FTsOf(std::move(tsOf)), FReport(std::move(report)) {}

TTracer::~TTracer() = default;

int TTracer::Count(int series) const { return static_cast<int>(FChart.PlotSeries(series).Count()); }

void TTracer::ReadTs() {
  for (int series : {0, 1}) FTs[series] = FTsOf(series);
}

double TTracer::TOf(int series, int point) const {
  const std::vector<double>& ts = FTs[series];
  // Points the sampling did not account for: X stands in for T, as it is for explicit curves.
  if (ts.size() != static_cast<std::size_t>(Count(series)))
    return FChart.PlotSeries(series).Point(static_cast<std::size_t>(point)).x();
  return ts[static_cast<std::size_t>(point)];
}

bool TTracer::Start() {
  ReadTs();
  FSeries = Count(0) > 0 ? 0 : 1;
  if (Count(FSeries) == 0) return false;
  // The first point the view shows, so the marker appears where the user looks.
  const QCPRange xs = FChart.xAxis->range(), ys = FChart.yAxis->range();
  // Stays 0 when no point lies in view; Place then moves the view to that point.
  FPoint = 0;
  for (int i = 0; i < Count(FSeries); ++i) {
    const QPointF p = FChart.PlotSeries(FSeries).Point(static_cast<std::size_t>(i));
    if (xs.contains(p.x()) && ys.contains(p.y())) {
      FPoint = i;
      break;
    }
  }
  // Made at the first Start and then only hidden and shown again; the chart owns it.
  if (!FMarker) {
    FMarker = new QCPItemTracer(&FChart);
    FMarker->setStyle(QCPItemTracer::tsCircle);
    FMarker->setSize(11);
    FMarker->setPen(QPen(Qt::black, 2));
    FMarker->position->setType(QCPItemPosition::ptPlotCoords);
  }
  FMarker->setVisible(true);
  FActive = true;
  FChart.installEventFilter(this);
  FChart.setFocusPolicy(Qt::StrongFocus);
  // Key presses go to the widget with the focus, so without this the filter would see none.
  FChart.setFocus();
  Place();
  return true;
}

void TTracer::Stop() {
  if (!FActive) return;
  FActive = false;
  FChart.removeEventFilter(this);
  if (FMarker) FMarker->setVisible(false);
  FChart.replot(QCustomPlot::rpQueuedReplot);
  FReport(QString());
  emit Stopped();
}

void TTracer::Move(int steps) {
  if (!FActive) return;
  // Stops at the ends: with 50 points, ten steps right from point 45 give 49, not 55.
  FPoint = std::clamp(FPoint + steps, 0, Count(FSeries) - 1);
  Place();
}

void TTracer::SwitchSeries() {
  if (!FActive) return;
  const int other = 1 - FSeries;
  if (Count(other) == 0) return;
  // Must come before Place, which overwrites FT.
  FPoint = NearestT(other, FT);
  FSeries = other;
  Place();
}

void TTracer::PointsChanged() {
  if (!FActive) return;
  ReadTs();
  if (Count(FSeries) == 0) {
    if (Count(1 - FSeries) == 0) return Stop();
    FSeries = 1 - FSeries;
  }
  FPoint = NearestT(FSeries, FT);
  Place();
}

// Scans the whole series, so T need not be sorted. On a tie the earlier point wins: for T values 1
// and 3, t = 2 gives index 0.
int TTracer::NearestT(int series, double t) const {
  int best = 0;
  double distance = INFINITY;
  for (int i = 0; i < Count(series); ++i) {
    const double d = std::fabs(TOf(series, i) - t);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  return best;
}

void TTracer::Place() {
  const TPlotSeries& series = FChart.PlotSeries(FSeries);
  const QPointF p = series.Point(static_cast<std::size_t>(FPoint));
  FT = TOf(FSeries, FPoint);
  FMarker->position->setCoords(p.x(), p.y());
  // The view follows a marker that leaves it, centred on it again.
  QCPAxis& x = *FChart.xAxis;
  QCPAxis& y = *FChart.yAxis;
  // Keeps the width of the range: with 0 to 10 on screen, a point at 12 gives 7 to 17.
  if (!x.range().contains(p.x())) x.setRange(p.x() - x.range().size() / 2, p.x() + x.range().size() / 2);
  if (!y.range().contains(p.y())) y.setRange(p.y() - y.range().size() / 2, p.y() + y.range().size() / 2);
  FChart.replot(QCustomPlot::rpQueuedReplot);
  FReport(TraceText(series.Name(), FT, p.x(), p.y()));
}

bool TTracer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &FChart || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const int step = key->modifiers() & Qt::ShiftModifier ? kShiftSteps : 1;
  switch (key->key()) {
    case Qt::Key_Left: Move(-step); return true;
    case Qt::Key_Right: Move(step); return true;
    case Qt::Key_Up:
    case Qt::Key_Down: SwitchSeries(); return true;
    case Qt::Key_Escape: Stop(); return true;
    default: return QObject::eventFilter(watched, event);
  }
}
