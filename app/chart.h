#pragma once
// What the plotting needs of a chart: two series, title lines, the legend and
// the left axis. The window implements it over its plot widget; the in-memory
// chart serves the command-line tool and the tests.
#include <cstddef>
#include <string>
#include <vector>

#include "app/adaptive.h"
#include "engine/errors.h"

ZEPHAL_EXCEPTION_CLASS(EChartError, Exception);

inline constexpr const char* kAxisMinimumMessage = "Axis Minimum Value must be <= Maximum";
inline constexpr const char* kAxisMaximumMessage = "Axis Maximum Value must be >= Minimum";

class TChartSeries {
 public:
  virtual ~TChartSeries() = default;
  virtual void Clear() = 0;
  // Room for count more points, so a long sampling run allocates once.
  virtual void Reserve(std::size_t count) = 0;
  // What one point costs this series in memory, so a count the machine cannot
  // hold is refused before anything is allocated.
  virtual std::size_t BytesPerPoint() const { return 16; }
  // Appends after the points already there; points keep insertion order.
  virtual void AddXY(double x, double y) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetShowInLegend(bool show) = 0;

  // A gap: nothing joins the point added before it to the one added after it.
  // It is no point itself, so counts, clicks and the hit test never see it.
  virtual void AddBreak() = 0;
  // What automatic axes take from this series in place of its points' range
  // (an adaptive curve's first grid); Clear forgets it.
  virtual void SetScaleBounds(const TCurveBounds& bounds) = 0;
  // The range automatic axes take from this series: the scale bounds when set,
  // else those of its points.
  virtual TCurveBounds ScaleBounds() const = 0;
  // A curve resampled for the view on screen, in place of the points, a break
  // between each two pieces: the scale bounds and the axes stay as they are.
  virtual void ReplacePieces(const std::vector<TCurvePiece>& pieces) = 0;
};

// Appends the pieces with a break between each two, room made first.
inline void AddPieces(TChartSeries& series, const std::vector<TCurvePiece>& pieces) {
  std::size_t count = 0;
  for (const TCurvePiece& piece : pieces) count += piece.size();
  series.Reserve(count);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) series.AddBreak();
    for (const TCurvePoint& p : pieces[i]) series.AddXY(p.X, p.Y);
  }
}

class TChart {
 public:
  virtual ~TChart() = default;

  // index 0 is Series1, 1 is Series2.
  virtual TChartSeries& Series(int index) = 0;
  virtual void ClearTitle() = 0;
  virtual void AddTitleLine(const std::string& line) = 0;
  virtual void SetLegendVisible(bool visible) = 0;
  virtual void SetLeftAxisAutomatic(bool automatic) = 0;
  // The plot area, in pixels, that adaptive curves are sampled for.
  virtual void PlotArea(int& width, int& height) const = 0;

  // Fixed bounds set as one pair: refused only when minimum > maximum.
  void SetLeftAxisMinMax(double minimum, double maximum) {
    if (minimum > maximum) throw EChartError(kAxisMinimumMessage);
    DoSetLeftAxisRange(minimum, maximum);
  }
  // Single bounds, each checked against the other bound in force.
  void SetLeftAxisMinimum(double minimum) {
    if (minimum > LeftAxisMaximum()) throw EChartError(kAxisMinimumMessage);
    DoSetLeftAxisRange(minimum, LeftAxisMaximum());
  }
  void SetLeftAxisMaximum(double maximum) {
    if (maximum < LeftAxisMinimum()) throw EChartError(kAxisMaximumMessage);
    DoSetLeftAxisRange(LeftAxisMinimum(), maximum);
  }
  // The bounds in force: the fixed ones, or those computed from the data.
  virtual double LeftAxisMinimum() const = 0;
  virtual double LeftAxisMaximum() const = 0;

 protected:
  virtual void DoSetLeftAxisRange(double minimum, double maximum) = 0;
};
