#pragma once
// Chart1: the plot widget behind the core's chart interface. Two line series in
// insertion order, the title lines, the legend over the plot, the left axis
// automatic or fixed; the mouse zooms, restores, pans and clicks.
#include <qcustomplot.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "app/chart.h"

class QRubberBand;
class TFastLinePlottable;
class TPlotChart;

class TPlotSeries : public TChartSeries {
 public:
  TPlotSeries(TPlotChart& chart, const QString& name, const QColor& color, int width);

  void Clear() override;
  void Reserve(std::size_t count) override;
  std::size_t BytesPerPoint() const override;
  void AddXY(double x, double y) override;
  void SetTitle(const std::string& title) override;
  void SetShowInLegend(bool show) override;
  void AddBreak() override;
  void SetScaleBounds(const TCurveBounds& bounds) override;
  TCurveBounds ScaleBounds() const override;
  void ReplacePieces(const std::vector<TCurvePiece>& pieces) override;

  const QString& Name() const { return FName; }  // the component name, "Series1"
  QString Title() const;
  bool ShowInLegend() const { return FShowInLegend; }
  // The real points, numbered from 0 in the order added; breaks are not counted.
  std::size_t Count() const;
  QPointF Point(std::size_t index) const;
  // The index of the point after each break, in order.
  const std::vector<std::size_t>& Breaks() const;
  QCPAbstractPlottable& Plottable() const;
  bool KeyRange(QCPRange& range) const;
  bool ValueRange(QCPRange& range) const;

 private:
  void Changed();

  TPlotChart& FChart;
  const QString FName;
  TFastLinePlottable* FPlottable = nullptr;  // owned by the plot
  bool FShowInLegend = true;
  std::optional<TCurveBounds> FScale;
};

class TPlotChart : public QCustomPlot, public TChart {
  Q_OBJECT

 public:
  inline static const char* const kDesignTitle = "TChart";

  explicit TPlotChart(QWidget* parent = nullptr);
  ~TPlotChart() override;

  // The core's chart interface.
  TChartSeries& Series(int index) override { return PlotSeries(index); }
  void ClearTitle() override;
  void AddTitleLine(const std::string& line) override;
  void SetLegendVisible(bool visible) override;
  void SetLeftAxisAutomatic(bool automatic) override;
  // The plot area the window gives a chart of this widget's size.
  void PlotArea(int& width, int& height) const override;
  double LeftAxisMinimum() const override;
  double LeftAxisMaximum() const override;

  static constexpr int kSeriesCount = 2;
  TPlotSeries& PlotSeries(int index) const { return *FSeries.at(index); }
  QStringList TitleLines() const { return FTitleLines; }
  bool LegendVisible() const;
  bool LeftAxisAutomatic() const { return FLeftAutomatic; }

  // The back wall: white and transparent by design; setting a colour makes it solid.
  QColor BackColor() const { return FBackColor; }
  void SetBackColor(const QColor& color);
  bool BackWallSolid() const { return FBackSolid; }
  void RestoreBackWall(const QColor& color, bool solid);

  // Index of the point of series index under pos (pixels of this widget), or -1.
  int SeriesHitTest(int index, QPoint pos) const;
  QPoint PointPixel(int index, std::size_t point) const;

  // The axis ranges and the plot area as they are on screen now.
  TSampleView CurrentView() const;
  // Pending automatic ranges applied and the layout brought up to the size.
  void SettleView();

  void ZoomTo(const QRect& pixels);
  // The automatic ranges, or the fixed left-axis bounds the core set.
  void RestoreRanges();
  // Applies what changed and redraws now instead of at the next event loop turn.
  void Refresh();

  // The chart as it would show at size, drawn by painter (at its origin) or into an image.
  void RenderTo(QCPPainter& painter, const QSize& size);
  QImage ToImage(const QSize& size);
  QImage ToImage() { return ToImage(size()); }

 signals:
  // Press and release of the left button without a drag.
  void Clicked(QPoint pos);
  // An axis range or the size changed: zoom, unzoom, pan, wheel, resize.
  void ViewChanged();

 protected:
  void updateLayout() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void DoSetLeftAxisRange(double minimum, double maximum) override;

 private:
  void DataChanged();
  void ApplyPendingRanges();
  void SetAxisRange(QCPAxis& axis, double lower, double upper);
  void PlaceLegend();
  void RebuildLegend();
  friend class TPlotSeries;

  std::vector<std::unique_ptr<TPlotSeries>> FSeries;
  QCPTextElement* FTitle = nullptr;
  QStringList FTitleLines;
  bool FLeftAutomatic = true;
  double FLeftMinimum = 0;
  double FLeftMaximum = 0;
  bool FRangesPending = true;
  QColor FBackColor = Qt::white;
  bool FBackSolid = false;

  QRubberBand* FRubberBand = nullptr;
  Qt::MouseButton FDragButton = Qt::NoButton;
  QPoint FDragStart;
  bool FDragMoved = false;
  QCPRange FPanStartX, FPanStartY;
};
