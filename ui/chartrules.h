#pragma once
// The chart's rules that need no widget: the series hit test, the meaning of a
// left drag, the square chart geometry and the number format of the click
// message. Pure functions over pixel positions, so they are tested directly.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

// Index of the first point whose pixel equals pos, or the start of the first
// segment that pos lies on (within about one pixel); -1 without a match.
int FastLineHitTest(const std::vector<QPoint>& pixels, QPoint pos);

enum class TDragAction { None, Zoom, Restore };

// More than kMinZoomDrag pixels in both directions: from upper left to lower
// right zooms to the rectangle, any other direction restores the ranges.
inline constexpr int kMinZoomDrag = 16;
TDragAction LeftDragAction(QPoint from, QPoint to);

// The chart square in the client area above the footer: its side the smaller
// dimension, centred on the window's full width (frame included), top at 0.
QRect SquareChartGeometry(QSize area, int windowFullWidth);

// A value of the click message: rounded to 8 significant digits, 3 decimals,
// thousands separators; scientific when the integer part needs more than 8 digits.
std::string FormatPointValue(double value, char decimalSeparator, char thousandSeparator);
std::string FormatPointValue(double value);  // the process-wide separators

// Significant digits of an axis's tick labels over lower..upper: QCustomPlot's
// six, or more when the range is so narrow for the size of its values that six
// would print neighbouring ticks alike (up to the 17 a double holds).
inline constexpr int kTickLabelDigits = 6;
int TickLabelPrecision(double lower, double upper);

inline constexpr const char* kClickedSeriesText = " Clicked Series: ";
inline constexpr const char* kNearPointText = " near point: ";
std::string ClickMessage(const std::string& seriesName, double x, double y);
