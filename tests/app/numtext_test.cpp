/*
 * Checks the conversions between numbers and their texts: blank removal, StrToFloat, FloatToStr
 * and StrToInt. The floating-point tests run once with the point and once with the comma as
 * separator; each installs its parameter through a local TDecimalSeparator, which puts the
 * process-wide settings back on leaving the test. Their tables are written with the point and pass
 * through WithSeparator before use. Refused texts must raise EConvertError, and the table tests
 * also compare its message.
 */
#include "app/numtext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/testutil.h"

TEST(RemoveBlanks, RemovesOnlyCharacter32) {
  EXPECT_EQ(RemoveBlanks(" y = k * x "), "y=k*x");
  EXPECT_EQ(RemoveBlanks("a\tb\r\n c"), "a\tb\r\nc");
  EXPECT_EQ(RemoveBlanks("   "), "");
}

// Texts are written with the point; the test puts the separator in.
struct TFloatCase {
  const char* Text;
  bool Valid;
  double Value;
  const char* Why;
};

// Takes the text by value, so the table's literal stays as it is. Every point is replaced: "1.2.3"
// becomes "1,2,3" and still has two separators.
static std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

class NumberTexts : public ::testing::TestWithParam<char> {};

TEST_P(NumberTexts, StrToFloatAcceptsTheNumberTextSyntax) {
  TDecimalSeparator separator(GetParam());
  const TFloatCase cases[] = {
      {"1.5", true, 1.5, "plain"},
      {"  -0.5E2  ", true, -50, "blanks around, sign and exponent"},
      {"+10", true, 10, "plus sign"},
      {".5", true, 0.5, "no digit before the separator"},
      {"5.", true, 5, "no digit after the separator"},
      {"1E", true, 1, "exponent without digits counts as 0"},
      {"2e-3", true, 0.002, "lower-case e"},
      {"", false, 0, "empty"},
      {"abc", false, 0, "letters"},
      {"1.2.3", false, 0, "two separators"},
      {"1 000", false, 0, "blank inside"},
      {"1E400", false, 0, "beyond the 64-bit range"},
      {"E5", false, 0, "no mantissa"},
  };
  for (const TFloatCase& c : cases) {
    const std::string text = WithSeparator(c.Text, GetParam());
    if (c.Valid) {
      EXPECT_DOUBLE_EQ(StrToFloat(text), c.Value) << c.Why;
    } else {
      try {
        StrToFloat(text);
        ADD_FAILURE() << "accepted: " << c.Why;
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'" + text + "' is not a valid floating point value") << c.Why;
      }
    }
  }
}

TEST_P(NumberTexts, TheOtherSeparatorIsRefused) {
  TDecimalSeparator separator(GetParam());
  // The foreign character is the thousand separator in force at this moment, so this also shows
  // that StrToFloat does not skip thousand separators.
  const std::string foreign = GetParam() == '.' ? "1,5" : "1.5";
  EXPECT_THROW(StrToFloat(foreign), EConvertError);
}

// Fifteen significant digits are kept: 0.1 + 0.2 is 0.30000000000000004 as a double and must come
// out as 0.3. Neighbours stand on both sides of the switch to exponent form, 0.0001 against 5E-5
// and 999999999999999 against 1E15.
TEST_P(NumberTexts, FloatToStrGeneralFormat) {
  TDecimalSeparator separator(GetParam());
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {-10, "-10"},
      {6.3, "6.3"},
      {0.0001, "0.0001"},
      {0.00005, "5E-5"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {1.5e-7, "1.5E-7"},
      {1.0 / 3, "0.333333333333333"},
      {-2.0 / 3, "-0.666666666666667"},
      {123456.789, "123456.789"},
      {1.25e20, "1.25E20"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {9.9999999999999999e14, "1E15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStr(c.Value), WithSeparator(c.Text, GetParam())) << c.Text;
  }
}

TEST_P(NumberTexts, FloatToStrReadsBackToFifteenDigits) {
  TDecimalSeparator separator(GetParam());
  for (double v : {-10.0, 6.3, 1.0 / 7, 12345.678901234, 2.5e-9, -7.75e33}) {
    const double back = StrToFloat(FloatToStr(v));
    // Fifteen digits do not identify a double, so 1/7 need not read back equal; rounding there
    // costs at most 5e-15 of the value.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FloatToStr(v);
  }
}

// GoogleTest allows only letters, digits and underscores in instance names, so the separators are
// spelled out.
INSTANTIATE_TEST_SUITE_P(PointAndComma, NumberTexts, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

// $80000000 is 2147483648 and must be refused, not wrapped to a negative number.
TEST(StrToInt, DecimalAndHexadecimalIn32Bits) {
  const struct {
    const char* Text;
    bool Valid;
    int Value;
  } cases[] = {
      {"100", true, 100},     {"-5", true, -5},          {"+7", true, 7},
      {"  42", true, 42},     {"$10", true, 16},         {"0x10", true, 16},
      {"0XfF", true, 255},    {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"$80000000", false, 0},  {"abc", false, 0},
      {"", false, 0},         {"1.5", false, 0},         {"$", false, 0},
      {"12a", false, 0},
  };
  for (const auto& c : cases) {
    if (c.Valid) {
      EXPECT_EQ(StrToInt(c.Text), c.Value) << c.Text;
      continue;
    }
    try {
      StrToInt(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, std::string("'") + c.Text + "' is not a valid integer value");
    }
  }
}
