// The reduced line drawing: what it keeps, how it clips, and that its image
// matches QCustomPlot's own curve drawing of the same data.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/stockcurves.h"
#include "ui/fastlineplottable.h"
#include "ui/plotchart.h"

namespace {

const QRectF kVisible(0, 0, 100, 100);
const TPixelMap kIdentity;  // data coordinates are pixels

std::size_t PointCount(const std::vector<QPolygonF>& lines) {
  std::size_t n = 0;
  for (const QPolygonF& line : lines) n += line.size();
  return n;
}

TEST(ReducePolyline, RunsInOnePixelShrinkToTheirEnds) {
  std::vector<QPointF> points;
  for (int i = 0; i <= 1000; ++i) points.emplace_back(10 + i * 0.0005, 10 + i * 0.0005);  // all in pixel (10,10)
  points.emplace_back(50, 50);
  std::vector<QPolygonF> lines;
  ReducePolyline(points, kIdentity, kVisible, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QPolygonF({points.front(), points[1000], points.back()}));
}

TEST(ReducePolyline, KeepsFirstAndLastPointAndEveryPixelChange) {
  std::vector<QPointF> points;
  for (int i = 0; i < 50; ++i) points.emplace_back(i * 2.0, 50 + 20 * std::sin(i * 0.3));
  std::vector<QPolygonF> lines;
  ReducePolyline(points, kIdentity, kVisible, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), points.size());  // each point in its own pixel
  EXPECT_EQ(lines[0].front(), points.front());
  EXPECT_EQ(lines[0].back(), points.back());
}

TEST(ReducePolyline, RunInOnePixelColumnKeepsItsLowestAndHighestPoint) {
  // Noise up and down inside column 10, then on to the next column.
  const std::vector<QPointF> points = {{10.1, 50}, {10.2, 20}, {10.3, 70}, {10.4, 90},
                                       {10.5, 15}, {10.6, 60}, {10.7, 55}, {11.5, 40}};
  std::vector<QPolygonF> lines;
  ReducePolyline(points, kIdentity, kVisible, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QPolygonF({points[0], points[3], points[4], points[6], points[7]}));
}

TEST(ReducePolyline, PointsOutsideCollapseButCrossingSegmentsStay) {
  // A zigzag far to the left, then a jump across the whole visible area.
  std::vector<QPointF> points;
  for (int i = 0; i < 1000; ++i) points.emplace_back(-5000 - (i % 7) * 1000.0, 50 + (i % 3));
  points.emplace_back(1e12, 50);
  std::vector<QPolygonF> lines;
  ReducePolyline(points, kIdentity, kVisible, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(PointCount(lines), 4u);
  // The crossing segment is there, clipped to coordinates the rasterizer can take.
  const QPolygonF& line = lines[0];
  EXPECT_LT(line.front().x(), 0);
  EXPECT_GT(line.back().x(), 100);
  for (const QPointF& p : line) EXPECT_LT(std::fabs(p.x()), 1e5);
  EXPECT_DOUBLE_EQ(line.back().y(), 50 + 999 % 3 + 0.0);
}

TEST(ReducePolyline, SegmentsThatMissTheVisibleAreaBreakTheLine) {
  // In, far out around a corner (two regions, no visible crossing), and back in.
  const std::vector<QPointF> points = {{50, 50}, {50, -1e9}, {-1e9, -1e9}, {-1e9, 50}, {60, 60}};
  std::vector<QPolygonF> lines;
  ReducePolyline(points, kIdentity, kVisible, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].front(), QPointF(50, 50));
  EXPECT_EQ(lines[1].back(), QPointF(60, 60));
}

// Renders the same data with our drawing and with QCustomPlot's curve, in the
// full view and zoomed in so that most segments leave the visible area.
std::vector<QImage> Render(TSeriesDrawing drawing, const std::vector<QPointF>& one,
                           const std::vector<QPointF>& two, const QSize& size) {
  TPlotChart chart;
  chart.resize(size);
  chart.setNotAntialiasedElements(QCP::aeAll);
  for (const QPointF& p : one) chart.Series(0).AddXY(p.x(), p.y());
  for (const QPointF& p : two) chart.Series(1).AddXY(p.x(), p.y());
  UseDrawing(chart, drawing);
  std::vector<QImage> views = {chart.ToImage(size)};
  chart.xAxis->setRange(-0.3, 0.2);
  chart.yAxis->setRange(-0.1, 0.4);
  views.push_back(chart.ToImage(size));
  return views;
}

TEST(FastLinePlottable, ImageMatchesStockCurveDrawing) {
  // A dense parametric curve that revisits pixels, and noisy data that jumps.
  std::vector<QPointF> rose, noise;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double t = i * 6.283185307179586 / n;
    rose.emplace_back(4 * std::cos(3 * t) * std::cos(t), 4 * std::cos(3 * t) * std::sin(t));
    noise.emplace_back(-4 + 8.0 * i / n, 3 * std::sin(i * 0.001) + 0.5 * std::sin(i * 1.7));
  }
  const QSize size(800, 800);
  const std::vector<QImage> ours = Render(TSeriesDrawing::Fast, rose, noise, size);
  const std::vector<QImage> stock = Render(TSeriesDrawing::Stock, rose, noise, size);
  for (std::size_t view = 0; view < ours.size(); ++view) {
    ASSERT_EQ(ours[view].size(), stock[view].size());
    long differing = 0, curvePixels = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        differing += ours[view].pixel(x, y) != stock[view].pixel(x, y);
        curvePixels += stock[view].pixel(x, y) == QColor(Qt::green).rgb();
      }
    EXPECT_GT(curvePixels, 1000) << "view " << view << ": the curve is drawn at all";
    EXPECT_LE(differing, size.width() * size.height() / 1000) << "view " << view << ": " << differing;
  }
}

}  // namespace
