// The chart's pure rules: hit test, drag meaning, square geometry, value format.
#include <gtest/gtest.h>

#include "engine/numberformat.h"
#include "tests/app/testutil.h"
#include "ui/chartrules.h"

namespace {

struct THitCase {
  const char* Reason;
  std::vector<QPoint> Pixels;
  QPoint Pos;
  int Expected;
};

TEST(FastLineHitTest, FindsFirstPointOrSegmentUnderPosition) {
  const std::vector<QPoint> line = {{0, 0}, {10, 0}, {20, 10}, {20, 30}, {40, 30}, {60, 50}, {90, 60}};
  const THitCase cases[] = {
      {"no points", {}, {0, 0}, -1},
      {"exactly on a point", line, {20, 10}, 2},
      {"on the diagonal between points 4 and 5", line, {50, 40}, 4},
      {"within a pixel of a shallow segment", line, {76, 55}, 5},
      {"two pixels off the diagonal", line, {50, 42}, -1},
      {"on a vertical segment", line, {20, 20}, 2},
      {"beyond the end of the last segment, on its line", line, {99, 63}, -1},
      {"away from every line", line, {5, 20}, -1},
      {"a lone point is hit only exactly", {{5, 5}}, {5, 6}, -1},
      {"a segment of zero length never matches by the cross product", {{5, 5}, {5, 5}}, {5, 6}, -1},
      // The scan checks point i before segment (i-1, i): an earlier segment wins
      // over a later exact point.
      {"first match ends the scan", {{0, 0}, {10, 0}, {5, 5}, {5, 0}}, {5, 0}, 0},
  };
  for (const THitCase& c : cases) EXPECT_EQ(FastLineHitTest(c.Pixels, c.Pos), c.Expected) << c.Reason;
}

TEST(LeftDragAction, ZoomsRestoresOrIgnoresByDirectionAndLength) {
  struct {
    QPoint From, To;
    TDragAction Expected;
  } const cases[] = {
      {{0, 0}, {17, 17}, TDragAction::Zoom},
      {{100, 100}, {300, 250}, TDragAction::Zoom},
      {{0, 0}, {16, 100}, TDragAction::None},  // 16 is not more than 16
      {{0, 0}, {10, 10}, TDragAction::None},
      {{300, 300}, {100, 100}, TDragAction::Restore},  // lower right to upper left
      {{0, 100}, {100, 0}, TDragAction::Restore},      // lower left to upper right
      {{100, 0}, {0, 100}, TDragAction::Restore},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LeftDragAction(c.From, c.To), c.Expected) << c.From.x() << "," << c.From.y() << " to "
                                                         << c.To.x() << "," << c.To.y();
}

TEST(SquareChartGeometry, SideIsSmallerDimensionCentredOnTheWindow) {
  EXPECT_EQ(SquareChartGeometry(QSize(1000, 600), 1000), QRect(200, 0, 600, 600));
  EXPECT_EQ(SquareChartGeometry(QSize(600, 1000), 600), QRect(0, 0, 600, 600));
  // Centred on the full window width, frame included; odd halves truncate.
  EXPECT_EQ(SquareChartGeometry(QSize(1000, 600), 1009), QRect(204, 0, 600, 600));
}

TEST(FormatPointValue, EightDigitsThreeDecimalsAndThousands) {
  struct {
    double Value;
    const char* Expected;
  } const cases[] = {
      {1234.5, "1,234.500"},
      {-0.25, "-0.250"},
      {2, "2.000"},
      {0, "0.000"},
      {1234.56789, "1,234.568"},
      {123456.789, "123,456.790"},         // the 8th digit comes before the 3rd decimal
      {12345678.9, "12,345,679.000"},
      {-98765432.1, "-98,765,432.000"},
      {123456789, "1.2345679E8"},          // more than 8 integer digits
      {99999999.5, "1E8"},                 // rounding makes the 9th digit
      {1e20, "1E20"},
      {-0.0001, "0.000"},                  // rounds to zero: no sign
      {0.0005, "0.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPointValue(c.Value, '.', ','), c.Expected) << c.Value;
  EXPECT_EQ(FormatPointValue(1234567.125, ',', '.'), "1.234.567,100");
  EXPECT_EQ(FormatPointValue(1.5e9, ',', '.'), "1,5E9");
}

TEST(TickLabelPrecision, SixDigitsUnlessNeighbouringTicksWouldPrintAlike) {
  const struct {
    double Lower, Upper;
    int Digits;
  } cases[] = {
      {-10, 10, 6},                  // every range of ordinary zoom keeps the labels of before
      {-360, 360, 6},
      {1e-9, 3e-9, 6},               // small values, but a range as wide as they are
      {0.976262, 0.976264, 8},       // a zoom by a million: 0.9762625 and 0.976263 differ
      {1000, 1000.001, 9},
      {1, 1 + 1e-15, 17},            // no more than a double holds
      {5, 5, 6},                     // no range
  };
  for (const auto& c : cases) EXPECT_EQ(TickLabelPrecision(c.Lower, c.Upper), c.Digits) << c.Lower << ".." << c.Upper;
}

class ClickMessageTest : public TFormatSettingsTest {};

TEST_F(ClickMessageTest, NamesTheSeriesAndThePoint) {
  FormatSettings() = TFormatSettings{'.', ','};
  EXPECT_EQ(ClickMessage("Series2", 2, 5), " Clicked Series: Series2 near point: 2.000,5.000");
  EXPECT_EQ(ClickMessage("Series1", 1234.5, -0.25), " Clicked Series: Series1 near point: 1,234.500,-0.250");
}

}  // namespace
