#pragma once
// A line series for QCustomPlot that stays fast with millions of points: the
// points live in one compact vector, and each drawing keeps only the points that
// change what the pen covers (per pixel column, or per region outside the
// visible area), so a redraw costs one pass over the data plus a few thousand
// segments.
#include <qcustomplot.h>

#include <cstddef>
#include <vector>

// Data coordinates to pixels, anchored at the axes' lower bounds so that large
// offsets keep their precision.
struct TPixelMap {
  double KeyLower = 0, KeyPixel = 0, KeyScale = 1;
  double ValueLower = 0, ValuePixel = 0, ValueScale = 1;
  QPointF operator()(const QPointF& p) const {
    return {KeyPixel + (p.x() - KeyLower) * KeyScale, ValuePixel + (p.y() - ValueLower) * ValueScale};
  }
  static TPixelMap FromAxes(const QCPAxis& keyAxis, const QCPAxis& valueAxis);
};

// The polylines that draw points joined in order, as seen inside visible: a run
// of points in one pixel column shrinks to its first, lowest, highest and last
// point, a run in one region outside visible to its first and last; segments
// reaching far outside are clipped so the rasterizer never sees huge
// coordinates. The first and last points are always kept.
void ReducePolyline(const std::vector<QPointF>& points, const TPixelMap& map, const QRectF& visible,
                    std::vector<QPolygonF>& polylines);
// The same for count points from first on, appending to polylines.
void AppendReducedPolyline(const QPointF* first, std::size_t count, const TPixelMap& map, const QRectF& visible,
                           std::vector<QPolygonF>& polylines);

class TFastLinePlottable : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  TFastLinePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis);

  void Clear();
  void Reserve(std::size_t count);
  void Add(double x, double y);
  // Nothing joins the points added before and after a break.
  void AddBreak();
  const std::vector<QPointF>& Points() const { return FPoints; }
  const std::vector<std::size_t>& Breaks() const { return FBreaks; }

  // Selection by QCustomPlot is off; the window does its own hit test.
  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                         const QCPRange& inKeyRange = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  std::vector<QPointF> FPoints;
  std::vector<std::size_t> FBreaks;  // the index of the point after each break
  double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
  std::vector<QPolygonF> FPolylines;  // reused between drawings
};
