#pragma once
// Tracing: a marker on the drawn points of one series, moved with the keys in
// the order of T (Left, Right; with Shift ten points), Up and Down to the other
// series, Escape to end. Each move reports T, X and Y; the view follows.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QCPItemTracer;
class TPlotChart;

class TTracer : public QObject {
  Q_OBJECT

 public:
  // tsOf gives T of each drawn point of a series, in the order drawn;
  // report shows a line in the status bar.
  using TTsOf = std::function<std::vector<double>(int series)>;
  using TReport = std::function<void(const QString&)>;
  TTracer(TPlotChart& chart, TTsOf tsOf, TReport report);
  ~TTracer() override;

  // On series 1 when it has points, else series 2; false when neither has.
  bool Start();
  void Stop();
  bool Active() const { return FActive; }
  int Series() const { return FSeries; }
  int Point() const { return FPoint; }
  double T() const { return FT; }

  void Move(int steps);
  void SwitchSeries();
  // After the points changed: on from the point nearest the marker's T.
  void PointsChanged();

  static constexpr int kShiftSteps = 10;

 signals:
  void Stopped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Count(int series) const;
  double TOf(int series, int point) const;
  void ReadTs();
  int NearestT(int series, double t) const;
  void Place();

  TPlotChart& FChart;
  TTsOf FTsOf;
  std::vector<double> FTs[2];
  TReport FReport;
  QCPItemTracer* FMarker = nullptr;
  bool FActive = false;
  int FSeries = 0;
  int FPoint = 0;
  double FT = 0;
};

// The status line of a traced point: the series, then T, X and Y in the
// click message's number format.
QString TraceText(const QString& seriesName, double t, double x, double y);
