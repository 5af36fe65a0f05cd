/*
 * Stateless helpers in two groups: some turn pixel positions into a point index, a drag action or
 * a square, the others turn numbers into text. ClickMessage passes each coordinate to the
 * one-argument FormatPointValue, which looks up the separators for the full form, and that one
 * groups the integer digits. Results depend on the arguments alone, except where those
 * process-wide separators come in.
 */
#include "ui/chartrules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/numberformat.h"

int FastLineHitTest(const std::vector<QPoint>& pixels, QPoint pos) {
  const long long px = pos.x();
  const long long py = pos.y();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const QPoint p = pixels[i];
    // Tested before the segment that ends here, so a hit on a shared point gives that point's
    // index and not the one before.
    if (p == pos) return static_cast<int>(i);
    if (i == 0) continue;
    const QPoint q = pixels[i - 1];
    const long long dx = static_cast<long long>(p.x()) - q.x();
    const long long dy = static_cast<long long>(p.y()) - q.y();
    const long long c = (px - q.x()) * dy - (py - q.y()) * dx;
    // The cross product over the longer side is the offset along the shorter axis, so this keeps
    // offsets below one pixel. From (0,0) to (10,4), (5,2) gives 0 and hits; (5,3) gives -10 and
    // misses. Two equal points give 0 >= 0 and are skipped.
    if (std::llabs(c) >= std::max(std::llabs(dx), std::llabs(dy))) continue;
    if (px < std::min(q.x(), p.x()) || px > std::max(q.x(), p.x())) continue;
    if (py < std::min(q.y(), p.y()) || py > std::max(q.y(), p.y())) continue;
    return static_cast<int>(i - 1);
  }
  return -1;
}

TDragAction LeftDragAction(QPoint from, QPoint to) {
  const int dx = to.x() - from.x();
  const int dy = to.y() - from.y();
  if (std::abs(dx) <= kMinZoomDrag || std::abs(dy) <= kMinZoomDrag) return TDragAction::None;
  return dx > 0 && dy > 0 ? TDragAction::Zoom : TDragAction::Restore;
}

QRect SquareChartGeometry(QSize area, int windowFullWidth) {
  const int side = std::min(area.width(), area.height());
  return QRect((windowFullWidth - side) / 2, 0, side, side);
}

static std::string GroupThousands(const std::string& digits, char thousandSeparator) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Counts from the right: 1234567 gets separators before indexes 1 and 4, and i > 0 keeps one
    // from leading 123456.
    if (i > 0 && (n - i) % 3 == 0) out += thousandSeparator;
    out += digits[i];
  }
  return out;
}

std::string FormatPointValue(double value, char decimalSeparator, char thousandSeparator) {
  constexpr int kPrecision = 8;
  constexpr int kDecimals = 3;
  char buffer[64];
  // The exponent is read after rounding to 8 digits: 99999999.6 becomes 1.0000000e+08 and so
  // prints as 1E8.
  std::snprintf(buffer, sizeof buffer, "%.*e", kPrecision - 1, value);
  const char* e = std::strchr(buffer, 'e');
  const int exponent = value == 0 ? 0 : std::atoi(e + 1);
  if (exponent >= kPrecision) {
    // General form: mantissa without trailing zeros, exponent without padding.
    std::string mantissa(static_cast<const char*>(buffer), e);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    std::replace(mantissa.begin(), mantissa.end(), '.', decimalSeparator);
    return mantissa + "E" + std::to_string(exponent);
  }
  // One rounding, at whichever comes first: the 8th digit or the 3rd decimal.
  const int decimals = std::min(kDecimals, kPrecision - 1 - exponent);
  // 1234567.89 has exponent 6, which leaves one decimal: 1234567.9, padded below to 1,234,567.900.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string text = buffer;
  const std::size_t point = text.find('.');
  std::string integerPart = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  fraction.resize(kDecimals, '0');
  // A value such as -0.0004 rounds to 0.000 and must not keep its minus.
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  std::string result = value < 0 && !zero ? "-" : "";
  result += GroupThousands(integerPart, thousandSeparator);
  result += decimalSeparator;
  result += fraction;
  return result;
}

std::string FormatPointValue(double value) {
  return FormatPointValue(value, FormatSettings().DecimalSeparator, FormatSettings().ThousandSeparator);
}

std::string ClickMessage(const std::string& seriesName, double x, double y) {
  return kClickedSeriesText + seriesName + kNearPointText + FormatPointValue(x) + "," +
         FormatPointValue(y);
}

int TickLabelPrecision(double lower, double upper) {
  const double size = upper - lower;
  const double magnitude = std::max(std::fabs(lower), std::fabs(upper));
  if (!(size > 0) || !std::isfinite(size) || !(magnitude > 0)) return kTickLabelDigits;
  // About five ticks; a step of 2.5 units of its decade needs one digit more.
  const double step = size / 5;
  // For 100000 to 100001 the step is 0.2: 5 - (-1) + 2 = 8 digits.
  const double digits = std::floor(std::log10(magnitude)) - std::floor(std::log10(step)) + 2;
  return static_cast<int>(std::clamp(digits, double{kTickLabelDigits}, 17.0));
}
