/*
 * Draws a chart of two line series with a title, a legend and a back wall on QCustomPlot, and
 * turns mouse drags and wheel turns into changes of its axis ranges. A change to a series' data
 * only raises a pending flag and queues a replot; the ranges are worked out once, just before that
 * drawing. Code that needs the ranges sooner, such as wheel zooming or rendering to an image,
 * applies the pending ones first. New axis ranges and resizes are announced through ViewChanged.
 */
#include "ui/plotchart.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/chartrules.h"
#include "ui/fastlineplottable.h"

namespace {

// Fractions of the chart's size, as the chart was designed.
constexpr double kMarginLeft = 0.10;
// Applied below the title, as the bottom margin of its layout cell, not above it.
constexpr double kMarginTop = 0.10;
constexpr double kMarginRight = 0.03;
constexpr double kMarginBottom = 0.04;
// Measured from the top of the whole chart, not of the plot area, so PlaceLegend has to convert
// it.
constexpr double kLegendTop = 0.04;
// Movement up to this many pixels between press and release still counts as a click.
constexpr int kClickSlop = 2;
// The visible span is multiplied by this per wheel notch: two notches up leave 0.7225 of it, one
// notch down widens it to about 1.18 times.
constexpr double kWheelZoomStep = 0.85;

// A text from a chart file as drawn: a NUL byte shows as \0 instead of ending
// the text where Qt's drawing would.
QString DrawnText(const std::string& text) {
  QString drawn = QString::fromStdString(text);
  drawn.replace(QChar(u'\0'), QStringLiteral("\\0"));
  return drawn;
}

QFont ArialFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// An empty or degenerate data range still needs a drawable axis.
QCPRange Drawable(QCPRange range) {
  DrawableRange(range.lower, range.upper);
  return range;
}

}  // namespace

// --- TPlotSeries

TPlotSeries::TPlotSeries(TPlotChart& chart, const QString& name, const QColor& color, int width)
    : FChart(chart), FName(name), FPlottable(new TFastLinePlottable(chart.xAxis, chart.yAxis)) {
  FPlottable->setPen(QPen(color, width));
  FPlottable->setBrush(Qt::NoBrush);
  FPlottable->setAntialiased(false);  // fast lines: crisp and cheap
  FPlottable->setSelectable(QCP::stNone);
}

// Also drops bounds given by SetScaleBounds, so the axes follow the points added next.
void TPlotSeries::Clear() {
  FPlottable->Clear();
  FScale.reset();
  Changed();
}

void TPlotSeries::Reserve(std::size_t count) { FPlottable->Reserve(count); }

std::size_t TPlotSeries::BytesPerPoint() const { return sizeof(QPointF); }

void TPlotSeries::AddXY(double x, double y) {
  FPlottable->Add(x, y);
  Changed();
}

void TPlotSeries::SetTitle(const std::string& title) {
  FPlottable->setName(DrawnText(title));
  FChart.RebuildLegend();
}

void TPlotSeries::SetShowInLegend(bool show) {
  FShowInLegend = show;
  FChart.RebuildLegend();
}

void TPlotSeries::AddBreak() {
  FPlottable->AddBreak();
  Changed();
}

void TPlotSeries::SetScaleBounds(const TCurveBounds& bounds) {
  FScale = bounds;
  Changed();
}

// Bounds set explicitly win over the points. Otherwise the two opposite corners are enough: points
// (1, 5) and (3, 2) give keys 1 to 3 and values 2 to 5, added as (1, 2) and (3, 5). Without points
// the bounds stay as constructed.
TCurveBounds TPlotSeries::ScaleBounds() const {
  if (FScale) return *FScale;
  TCurveBounds bounds;
  bool foundKeys = false, foundValues = false;
  const QCPRange keys = FPlottable->getKeyRange(foundKeys);
  const QCPRange values = FPlottable->getValueRange(foundValues);
  if (foundKeys && foundValues) {
    bounds.Add(keys.lower, values.lower);
    bounds.Add(keys.upper, values.upper);
  }
  return bounds;
}

// Swaps the drawn points but keeps FScale, so a later RestoreRanges still uses bounds that were
// set explicitly.
void TPlotSeries::ReplacePieces(const std::vector<TCurvePiece>& pieces) {
  // Not through Changed: the axes stay where the user put them.
  FPlottable->Clear();
  std::size_t count = 0;
  for (const TCurvePiece& piece : pieces) count += piece.size();
  FPlottable->Reserve(count);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Breaks go between pieces only: pieces of 3 and 2 points give 5 points and one break.
    if (i > 0) FPlottable->AddBreak();
    for (const TCurvePoint& p : pieces[i]) FPlottable->Add(p.X, p.Y);
  }
  FChart.replot(QCustomPlot::rpQueuedReplot);
}

std::size_t TPlotSeries::Count() const { return FPlottable->Points().size(); }

// The index is not checked; it must be below Count().
QPointF TPlotSeries::Point(std::size_t index) const { return FPlottable->Points()[index]; }

const std::vector<std::size_t>& TPlotSeries::Breaks() const { return FPlottable->Breaks(); }

QString TPlotSeries::Title() const { return FPlottable->name(); }

QCPAbstractPlottable& TPlotSeries::Plottable() const { return *FPlottable; }

// The range is written even when the result is false, so callers may use it only after true.
bool TPlotSeries::KeyRange(QCPRange& range) const {
  const TCurveBounds bounds = ScaleBounds();
  range = QCPRange(bounds.XMin, bounds.XMax);
  return !bounds.Empty;
}

bool TPlotSeries::ValueRange(QCPRange& range) const {
  const TCurveBounds bounds = ScaleBounds();
  range = QCPRange(bounds.YMin, bounds.YMax);
  return !bounds.Empty;
}

void TPlotSeries::Changed() { FChart.DataChanged(); }

// --- TPlotChart

TPlotChart::TPlotChart(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("Chart1"));
  setBackground(Qt::white);
  setNoAntialiasingOnDrag(true);

  FTitle = new QCPTextElement(this, QString::fromLatin1(kDesignTitle), ArialFont(16, true));
  FTitle->setTextColor(Qt::blue);
  FTitleLines = {QString::fromLatin1(kDesignTitle)};
  // The new row 0 pushes the plot area down to row 1 and makes room for the title.
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, FTitle);

  axisRect()->setBackground(Qt::NoBrush);
  legend->setFont(ArialFont(13, false));
  legend->setTextColor(Qt::black);
  legend->setVisible(false);
  // Free placement lets PlaceLegend position the legend by fractions of the plot area instead of
  // by alignment.
  axisRect()->insetLayout()->setInsetPlacement(0, QCPLayoutInset::ipFree);

  FSeries.push_back(std::make_unique<TPlotSeries>(*this, QStringLiteral("Series1"), Qt::green, 3));
  FSeries.push_back(std::make_unique<TPlotSeries>(*this, QStringLiteral("Series2"), Qt::red, 1));
  RebuildLegend();

  // Automatic ranges follow the data at the drawing after it changed.
  connect(this, &QCustomPlot::beforeReplot, this, &TPlotChart::ApplyPendingRanges);
  for (QCPAxis* axis : {xAxis, yAxis}) {
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &TPlotChart::ViewChanged);
    connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), axis,
            [axis](const QCPRange& range) { axis->setNumberPrecision(TickLabelPrecision(range.lower, range.upper)); });
  }

  FRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
}

TPlotChart::~TPlotChart() = default;

void TPlotChart::ClearTitle() {
  FTitleLines.clear();
  FTitle->setText(QString());
  replot(rpQueuedReplot);
}

// Lines pile up until ClearTitle; without that call first, the design title stays as the top line.
void TPlotChart::AddTitleLine(const std::string& line) {
  FTitleLines << DrawnText(line);
  FTitle->setText(FTitleLines.join(QLatin1Char('\n')));
  replot(rpQueuedReplot);
}

void TPlotChart::SetLegendVisible(bool visible) {
  legend->setVisible(visible);
  replot(rpQueuedReplot);
}

bool TPlotChart::LegendVisible() const { return legend->visible(); }

void TPlotChart::SetLeftAxisAutomatic(bool automatic) {
  FLeftAutomatic = automatic;
  DataChanged();
}

void TPlotChart::PlotArea(int& width, int& height) const { EstimatedPlotArea(this->width(), this->height(), width, height); }

// Reads ranges and layout as they stand, so after a data change SettleView has to run first. The
// sides are at least 1, even before the plot area has any size.
TSampleView TPlotChart::CurrentView() const {
  TSampleView view;
  view.XMin = xAxis->range().lower;
  view.XMax = xAxis->range().upper;
  view.YMin = yAxis->range().lower;
  view.YMax = yAxis->range().upper;
  const QRect area = axisRect()->rect();
  view.Width = std::max(1, area.width());
  view.Height = std::max(1, area.height());
  return view;
}

// Ranges come before the layout because the tick labels they produce affect the size of the plot
// area.
void TPlotChart::SettleView() {
  ApplyPendingRanges();
  updateLayout();
}

double TPlotChart::LeftAxisMinimum() const { return yAxis->range().lower; }
double TPlotChart::LeftAxisMaximum() const { return yAxis->range().upper; }

// The limits are stored as well as applied, so RestoreRanges can bring them back after a zoom.
// They last only while the left axis is not automatic; otherwise the next drawing replaces them
// with the range of any data present.
void TPlotChart::DoSetLeftAxisRange(double minimum, double maximum) {
  FLeftMinimum = minimum;
  FLeftMaximum = maximum;
  SetAxisRange(*yAxis, minimum, maximum);
  DataChanged();
}

void TPlotChart::SetBackColor(const QColor& color) { RestoreBackWall(color, true); }

void TPlotChart::RestoreBackWall(const QColor& color, bool solid) {
  FBackColor = color;
  FBackSolid = solid;
  axisRect()->setBackground(solid ? QBrush(color) : QBrush(Qt::NoBrush));
  replot(rpQueuedReplot);
}

void TPlotChart::DataChanged() {
  FRangesPending = true;
  replot(rpQueuedReplot);
}

void TPlotChart::SetAxisRange(QCPAxis& axis, double lower, double upper) {
  const QCPRange range = Drawable(QCPRange(lower, upper));
  axis.setRange(range.lower, range.upper);
}

void TPlotChart::ApplyPendingRanges() {
  if (!FRangesPending) return;
  // Lowered before RestoreRanges queues another replot; that drawing then finds nothing pending,
  // and the chart does not redraw forever.
  FRangesPending = false;
  RestoreRanges();
}

// Joins the ranges of all series that have bounds: 0 to 5 and -2 to 3 give -2 to 5. With no bounds
// at all the horizontal axis keeps its range, while a fixed left range is still applied.
void TPlotChart::RestoreRanges() {
  bool haveKeys = false, haveValues = false;
  QCPRange keys, values;
  for (const auto& series : FSeries) {
    QCPRange range;
    if (series->KeyRange(range)) {
      keys = haveKeys ? QCPRange(std::min(keys.lower, range.lower), std::max(keys.upper, range.upper)) : range;
      haveKeys = true;
    }
    if (series->ValueRange(range)) {
      values = haveValues ? QCPRange(std::min(values.lower, range.lower), std::max(values.upper, range.upper))
                          : range;
      haveValues = true;
    }
  }
  if (haveKeys) SetAxisRange(*xAxis, keys.lower, keys.upper);
  if (!FLeftAutomatic) SetAxisRange(*yAxis, FLeftMinimum, FLeftMaximum);
  else if (haveValues) SetAxisRange(*yAxis, values.lower, values.upper);
  replot(rpQueuedReplot);
}

void TPlotChart::ZoomTo(const QRect& pixels) {
  // The drag may run in any direction. Pixel rows grow downwards, so after normalizing, the bottom
  // edge gives the lower value.
  const QRect r = pixels.normalized();
  SetAxisRange(*xAxis, xAxis->pixelToCoord(r.left()), xAxis->pixelToCoord(r.right()));
  SetAxisRange(*yAxis, yAxis->pixelToCoord(r.bottom()), yAxis->pixelToCoord(r.top()));
  replot(rpQueuedReplot);
}

void TPlotChart::Refresh() {
  ApplyPendingRanges();
  replot(rpImmediateRefresh);
}

void TPlotChart::RebuildLegend() {
  // Rebuilt in series order, whatever order the series joined or left it.
  legend->clearItems();
  for (const auto& series : FSeries)
    if (series->ShowInLegend()) series->Plottable().addToLegend(legend);
  replot(rpQueuedReplot);
}

void TPlotChart::updateLayout() {
  const QRect v = viewport();
  // Margins are set before the base class lays out, and the legend is placed afterwards because it
  // needs the resulting plot area. A chart of 800 by 500 gets 80 pixels left, 24 right, 20 at the
  // bottom and 50 under the title.
  plotLayout()->setMargins(QMargins(qRound(v.width() * kMarginLeft), 0, qRound(v.width() * kMarginRight),
                                    qRound(v.height() * kMarginBottom)));
  FTitle->setMargins(QMargins(0, 4, 0, qRound(v.height() * kMarginTop)));
  QCustomPlot::updateLayout();
  PlaceLegend();
}

void TPlotChart::PlaceLegend() {
  // Drawn over the plot, right-aligned, its top a fixed share of the chart's height.
  const QRect area = axisRect()->rect();
  // Both sides are divisors below.
  if (area.width() <= 0 || area.height() <= 0) return;
  const QSize size = legend->minimumOuterSizeHint();
  const double x = (area.width() - size.width() - 4.0) / area.width();
  // Fractions of the plot area. With a chart 500 high and a plot area 400 high starting at 70,
  // this is (20 - 70) / 400 = -0.125: a negative value puts the legend above the plot area.
  const double y = (viewport().height() * kLegendTop - area.top()) / area.height();
  axisRect()->insetLayout()->setInsetRect(0, QRectF(x, y, 0, 0));
  // The base layout has already placed the insets with the old rectangle, so they are laid out
  // once more.
  axisRect()->insetLayout()->update(QCPLayoutElement::upLayout);
}

QPoint TPlotChart::PointPixel(int index, std::size_t point) const {
  const QPointF p = PlotSeries(index).Point(point);
  // Far points saturate, so they can never equal a pixel on the widget.
  auto toInt = [](double v) {
    // Clamped before rounding, since a deep zoom can put a point at a pixel far beyond the range
    // of int.
    return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
  };
  return QPoint(toInt(xAxis->coordToPixel(p.x())), toInt(yAxis->coordToPixel(p.y())));
}

int TPlotChart::SeriesHitTest(int index, QPoint pos) const {
  // Piece by piece, so no segment across a break is ever hit.
  const TPlotSeries& series = PlotSeries(index);
  std::vector<QPoint> pixels;
  std::size_t start = 0;
  for (std::size_t piece = 0; piece <= series.Breaks().size(); ++piece) {
    // One break makes two pieces, hence the <= in the loop; the last piece ends at the point
    // count. With a break at 3 and 5 points, hit 1 in the second piece is returned as point 4.
    const std::size_t end = piece < series.Breaks().size() ? series.Breaks()[piece] : series.Count();
    pixels.clear();
    for (std::size_t i = start; i < end; ++i) pixels.push_back(PointPixel(index, i));
    const int hit = FastLineHitTest(pixels, pos);
    if (hit != -1) return static_cast<int>(start) + hit;
    start = end;
  }
  return -1;
}

void TPlotChart::RenderTo(QCPPainter& painter, const QSize& size) {
  ApplyPendingRanges();
  // The chart borrows its own viewport and layout for the output size, then lays itself out again
  // for the window.
  const QRect old = viewport();
  setViewport(QRect(QPoint(0, 0), size));
  updateLayout();
  painter.setMode(QCPPainter::pmNoCaching);
  painter.fillRect(viewport(), mBackgroundBrush);
  draw(&painter);
  setViewport(old);
  updateLayout();
}

QImage TPlotChart::ToImage(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter painter(&image);
  RenderTo(painter, size);
  // Painting has to finish before the image is handed out.
  painter.end();
  return image;
}

void TPlotChart::mousePressEvent(QMouseEvent* event) {
  // The first button pressed owns the drag until it is released; a second one is ignored
  // meanwhile.
  if (FDragButton != Qt::NoButton) return;
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  FDragButton = event->button();
  FDragStart = event->position().toPoint();
  FDragMoved = false;
  FPanStartX = xAxis->range();
  FPanStartY = yAxis->range();
}

void TPlotChart::mouseMoveEvent(QMouseEvent* event) {
  if (FDragButton == Qt::NoButton) return;
  const QPoint pos = event->position().toPoint();
  // Horizontal and vertical distances are summed: an offset of (1, 1) is still a click, (2, 1) is
  // a drag. Once set, the flag stays until the next press.
  if ((pos - FDragStart).manhattanLength() > kClickSlop) FDragMoved = true;
  if (!FDragMoved) return;
  if (FDragButton == Qt::LeftButton) {
    FRubberBand->setGeometry(QRect(FDragStart, pos).normalized());
    FRubberBand->show();
    return;
  }
  // Panning: the data under the press point follows the mouse.
  xAxis->setRange(FPanStartX);
  yAxis->setRange(FPanStartY);
  // Each move starts again from the ranges at the press, so no error adds up. With 0 to 10 across
  // 500 pixels, a drag from pixel 100 to 150 shifts by 2 - 3 = -1, giving -1 to 9, and value 2 now
  // lies at pixel 150.
  xAxis->moveRange(xAxis->pixelToCoord(FDragStart.x()) - xAxis->pixelToCoord(pos.x()));
  yAxis->moveRange(yAxis->pixelToCoord(FDragStart.y()) - yAxis->pixelToCoord(pos.y()));
  replot(rpQueuedReplot);
}

void TPlotChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != FDragButton) return;
  const Qt::MouseButton button = FDragButton;
  FDragButton = Qt::NoButton;
  const QPoint pos = event->position().toPoint();
  // A pan was already applied while the mouse moved, so releasing the right button only ends it.
  if (button != Qt::LeftButton) return;
  FRubberBand->hide();
  // A drag that returns to its start is no click. The distance is tested again for a release that
  // no move event came before.
  if (!FDragMoved && (pos - FDragStart).manhattanLength() <= kClickSlop) {
    emit Clicked(pos);
    return;
  }
  switch (LeftDragAction(FDragStart, pos)) {
    case TDragAction::Zoom:
      ZoomTo(QRect(FDragStart, pos));
      break;
    case TDragAction::Restore:
      RestoreRanges();
      break;
    case TDragAction::None:
      break;
  }
}

void TPlotChart::resizeEvent(QResizeEvent* event) {
  QCustomPlot::resizeEvent(event);
  // The size of the plot area is part of CurrentView, so a resize changes the view even if both
  // ranges stay.
  emit ViewChanged();
}

void TPlotChart::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 per notch of a common wheel; finer devices give fractions, so 60 means half a
  // step. A purely horizontal turn gives 0 and is left alone.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double factor = std::pow(kWheelZoomStep, steps);
  const QPointF pos = event->position();
  // Ranges still pending would otherwise overwrite the zoom at the next drawing.
  ApplyPendingRanges();
  const double x = xAxis->pixelToCoord(pos.x()), y = yAxis->pixelToCoord(pos.y());
  xAxis->scaleRange(factor, x);
  yAxis->scaleRange(factor, y);
  KeepUnder(pos, x, y);
  replot(rpQueuedReplot);
  event->accept();
}

void TPlotChart::KeepUnder(QPointF pos, double x, double y) {
  // New tick labels resize the plot area and so move every point: lay it out
  // again and move the ranges back, until (x, y) is under pos again.
  for (int pass = 0; pass < 4; ++pass) {
    updateLayout();
    const double dx = xAxis->coordToPixel(x) - pos.x(), dy = yAxis->coordToPixel(y) - pos.y();
    if (std::fabs(dx) < 0.25 && std::fabs(dy) < 0.25) return;
    // If the point sits 3 pixels too far right, the range moves up by the width of 3 pixels, which
    // carries the point back left.
    xAxis->moveRange(xAxis->pixelToCoord(pos.x() + dx) - xAxis->pixelToCoord(pos.x()));
    yAxis->moveRange(yAxis->pixelToCoord(pos.y() + dy) - yAxis->pixelToCoord(pos.y()));
  }
}
