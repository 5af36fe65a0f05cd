#include "ui/fastlineplottable.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Pixels beyond the visible area that a segment may still reach unclipped:
// far enough to hide the clipping, near enough for the rasterizer's fixed point.
constexpr double kSafeMargin = 4096;

int OutCode(const QPointF& p, const QRectF& r) {
  int code = 0;
  if (p.x() < r.left()) code |= 1;
  else if (p.x() > r.right()) code |= 2;
  if (p.y() < r.top()) code |= 4;
  else if (p.y() > r.bottom()) code |= 8;
  return code;
}

// What a run of points shares: the pixel column for visible points, the region
// for points outside (each of the eight regions is convex, so a path inside one
// stays invisible however it is shortened). A connected path inside one column
// covers exactly the pixels between its lowest and highest point.
struct TRunKey {
  int Code;
  long long Column;
  bool operator==(const TRunKey&) const = default;
};

TRunKey RunKey(const QPointF& p, const QRectF& visible) {
  const int code = OutCode(p, visible);
  if (code != 0) return {code, 0};
  return {0, static_cast<long long>(std::floor(p.x()))};
}

// Collects emitted points into polylines, clipping segments that leave the safe area.
class TPolylineBuilder {
 public:
  TPolylineBuilder(const QPointF* points, const TPixelMap& map, const QRectF& safe, std::vector<QPolygonF>& out)
      : FPoints(points), FMap(map), FSafe(safe), FOut(out) {}

  void Emit(std::size_t index, const QPointF& pixel) {
    const bool inside = FSafe.contains(pixel);
    if (!FHasLast) {
      FHasLast = true;
    } else if (inside && FLastInside) {
      if (FCurrent.isEmpty()) FCurrent.append(FLastPixel);
      FCurrent.append(pixel);
    } else {
      EmitClipped(FLastIndex, index);
    }
    FLastIndex = index;
    FLastPixel = pixel;
    FLastInside = inside;
  }

  void Finish() { Flush(); }

 private:
  void Flush() {
    if (FCurrent.size() >= 2) FOut.push_back(FCurrent);
    FCurrent.clear();
  }

  // Liang-Barsky in long double from the data itself: a far point may not fit
  // a double once mapped to pixels.
  void EmitClipped(std::size_t from, std::size_t to) {
    auto mapLong = [this](const QPointF& p, long double& x, long double& y) {
      x = FMap.KeyPixel + (static_cast<long double>(p.x()) - FMap.KeyLower) * FMap.KeyScale;
      y = FMap.ValuePixel + (static_cast<long double>(p.y()) - FMap.ValueLower) * FMap.ValueScale;
    };
    long double x0, y0, x1, y1;
    mapLong(FPoints[from], x0, y0);
    mapLong(FPoints[to], x1, y1);
    const long double dx = x1 - x0, dy = y1 - y0;
    long double t0 = 0, t1 = 1;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {x0 - FSafe.left(), FSafe.right() - x0, y0 - FSafe.top(), FSafe.bottom() - y0};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return Flush();
        continue;
      }
      const long double r = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      if (t0 > t1) return Flush();
    }
    const QPointF a(static_cast<double>(x0 + t0 * dx), static_cast<double>(y0 + t0 * dy));
    const QPointF b(static_cast<double>(x0 + t1 * dx), static_cast<double>(y0 + t1 * dy));
    if (FCurrent.isEmpty() || FCurrent.back() != a) {
      Flush();
      FCurrent.append(a);
    }
    FCurrent.append(b);
    if (t1 < 1) Flush();
  }

  const QPointF* FPoints;
  const TPixelMap& FMap;
  const QRectF FSafe;
  std::vector<QPolygonF>& FOut;
  QPolygonF FCurrent;
  bool FHasLast = false;
  bool FLastInside = false;
  std::size_t FLastIndex = 0;
  QPointF FLastPixel;
};

}  // namespace

TPixelMap TPixelMap::FromAxes(const QCPAxis& keyAxis, const QCPAxis& valueAxis) {
  TPixelMap map;
  auto anchor = [](const QCPAxis& axis, double& lower, double& pixel, double& scale) {
    lower = axis.range().lower;
    pixel = axis.coordToPixel(lower);
    scale = axis.coordToPixel(axis.range().upper) - pixel;
    scale = axis.range().size() > 0 ? scale / axis.range().size() : 0;
  };
  anchor(keyAxis, map.KeyLower, map.KeyPixel, map.KeyScale);
  anchor(valueAxis, map.ValueLower, map.ValuePixel, map.ValueScale);
  return map;
}

void ReducePolyline(const std::vector<QPointF>& points, const TPixelMap& map, const QRectF& visible,
                    std::vector<QPolygonF>& polylines) {
  polylines.clear();
  AppendReducedPolyline(points.data(), points.size(), map, visible, polylines);
}

void AppendReducedPolyline(const QPointF* points, std::size_t count, const TPixelMap& map, const QRectF& visible,
                           std::vector<QPolygonF>& polylines) {
  if (count == 0) return;
  const QRectF safe = visible.adjusted(-kSafeMargin, -kSafeMargin, kSafeMargin, kSafeMargin);
  TPolylineBuilder builder(points, map, safe, polylines);

  // The current run: its first point is emitted when the run starts; its lowest,
  // highest and last points follow, in their order, when it ends.
  QPointF pixel = map(points[0]);
  TRunKey run = RunKey(pixel, visible);
  std::size_t first = 0, lowest = 0, highest = 0;
  double low = pixel.y(), high = pixel.y();
  builder.Emit(0, pixel);
  auto endRun = [&](std::size_t last) {
    std::size_t ends[3] = {lowest, highest, last};
    std::sort(ends, ends + 3);
    std::size_t previous = first;
    for (std::size_t index : ends) {
      if (index == previous) continue;
      builder.Emit(index, map(points[index]));
      previous = index;
    }
  };
  for (std::size_t i = 1; i < count; ++i) {
    pixel = map(points[i]);
    const TRunKey key = RunKey(pixel, visible);
    if (key == run) {
      if (pixel.y() < low) low = pixel.y(), lowest = i;
      if (pixel.y() > high) high = pixel.y(), highest = i;
      continue;
    }
    endRun(i - 1);
    builder.Emit(i, pixel);
    run = key;
    first = lowest = highest = i;
    low = high = pixel.y();
  }
  endRun(count - 1);
  builder.Finish();
}

TFastLinePlottable::TFastLinePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
  setSelectable(QCP::stNone);
}

void TFastLinePlottable::Clear() {
  FPoints.clear();
  FPoints.shrink_to_fit();
  FBreaks.clear();
}

void TFastLinePlottable::AddBreak() {
  if (FBreaks.empty() || FBreaks.back() != FPoints.size()) FBreaks.push_back(FPoints.size());
}

void TFastLinePlottable::Reserve(std::size_t count) { FPoints.reserve(FPoints.size() + count); }

void TFastLinePlottable::Add(double x, double y) {
  if (FPoints.empty()) {
    FMinX = FMaxX = x;
    FMinY = FMaxY = y;
  } else {
    FMinX = std::min(FMinX, x);
    FMaxX = std::max(FMaxX, x);
    FMinY = std::min(FMinY, y);
    FMaxY = std::max(FMaxY, y);
  }
  FPoints.emplace_back(x, y);
}

double TFastLinePlottable::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TFastLinePlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
  foundRange = !FPoints.empty();
  return QCPRange(FMinX, FMaxX);
}

QCPRange TFastLinePlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
  foundRange = !FPoints.empty();
  return QCPRange(FMinY, FMaxY);
}

void TFastLinePlottable::draw(QCPPainter* painter) {
  if (FPoints.size() < 2 || !mKeyAxis || !mValueAxis) return;
  // Reduced afresh on every drawing: zoom, pan and resize all change the pixels.
  const double margin = mPen.widthF() + 2;
  const QRectF visible = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
  try {
    const TPixelMap map = TPixelMap::FromAxes(*mKeyAxis, *mValueAxis);
    FPolylines.clear();
    std::size_t start = 0;
    for (std::size_t piece = 0; piece <= FBreaks.size(); ++piece) {
      const std::size_t end = piece < FBreaks.size() ? FBreaks[piece] : FPoints.size();
      AppendReducedPolyline(FPoints.data() + start, end - start, map, visible, FPolylines);
      start = end;
    }
  } catch (const std::bad_alloc&) {
    FPolylines.clear();  // a paint event must not throw: this drawing shows no line
    return;
  }
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  painter->setBrush(Qt::NoBrush);
  for (const QPolygonF& line : FPolylines) painter->drawPolyline(line);
}

void TFastLinePlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  applyDefaultAntialiasingHint(painter);
  painter->setPen(mPen);
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right() + 1, rect.center().y()));
}
