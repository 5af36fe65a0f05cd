#pragma once
// The finder table: roots, extrema and intersections of the plotted curves,
// over the view or the whole ranges, listed with enough digits to read each
// Extended value back, marked on the chart and copyable as CSV.
#include <QDockWidget>
#include <functional>
#include <vector>

#include "app/finders.h"

class QComboBox;
class QCPGraph;
class QPushButton;
class QTableWidget;
class TPlotChart;

inline constexpr const char* kFinderPanelTitle = "Roots, Extrema and Intersections";

class TFinderPanel : public QDockWidget {
  Q_OBJECT

 public:
  // find runs the finders, over the view when inView; the window runs it as a
  // command, so an error shows in its error box.
  using TFind = std::function<void(bool inView, std::vector<TFinderResult>& results)>;
  TFinderPanel(TPlotChart& chart, TFind find, QWidget* parent);

  void Run();
  // The rows as CSV, as zephal-cli analyze prints them.
  QString Csv() const;
  void Copy() const;
  const std::vector<TFinderResult>& Results() const { return FResults; }

  QComboBox* RangeBox = nullptr;
  QPushButton* FindBtn = nullptr;
  QPushButton* CopyBtn = nullptr;
  QTableWidget* Table = nullptr;

 private:
  void Show(std::vector<TFinderResult> results);

  TPlotChart& FChart;
  TFind FFind;
  QCPGraph* FMarks = nullptr;
  std::vector<TFinderResult> FResults;
};
