// Texts far beyond anything typed by hand, compiled by the parser component:
// each is compiled or refused with one of the compiler's messages, never a
// crash, a stack overflow or a hang.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/compiler.h"
#include "engine/parser.h"

namespace {

// The message of the compilation's error, "" when it compiled.
std::string Compile(TExParser& parser, const std::string& text) {
  try {
    parser.SetExpression(text);
  } catch (const Exception& e) {
    EXPECT_EQ(parser.Value(), 0) << "a refused text leaves no list";
    return e.what();
  }
  return "";
}

std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(HostileCompile, HundredThousandNestedBrackets) {
  TExParser parser(nullptr);
  const std::string inner = "X";
  EXPECT_EQ(Compile(parser, Repeat("(", 100000) + inner + Repeat(")", 100000)), "");
  parser.SetX(3.5);
  EXPECT_EQ(parser.Value(), 3.5L);
  EXPECT_EQ(Compile(parser, Repeat("(", 100000) + "X" + Repeat(")", 99999)), kMissingBracketsMessage);
  EXPECT_EQ(Compile(parser, Repeat("(", 100000) + Repeat(")", 100000)).rfind("Error parsing expression:", 0), 0u);
  // Brackets around every operand in turn nest the operations too deep.
  EXPECT_EQ(Compile(parser, Repeat("(X+", 50000) + "X" + Repeat(")", 50000)), kTooManyNestingsMessage);
}

// The start of every syntax error's message.
const std::string kSyntaxError = "Error parsing expression:\r";

TEST(HostileCompile, TenThousandOperators) {
  TExParser parser(nullptr);
  const struct {
    std::string Text;
    std::string Refusal;  // the message, or how it starts
    const char* Why;
  } cases[] = {
      {Repeat("X-", 5000) + "X", kTooManyNestingsMessage, "a chain of subtractions"},
      {Repeat("X+", 10000) + "X", kTooManyNestingsMessage, "a chain of additions"},
      {Repeat("X*", 10000) + "X", kTooManyNestingsMessage, "a chain of products"},
      {Repeat("X/", 10000) + "X", kTooManyNestingsMessage, "a chain of divisions"},
      {Repeat("XDIV", 5000) + "X", kTooManyNestingsMessage, "a chain of DIV"},
      {Repeat("XMOD", 5000) + "X", kTooManyNestingsMessage, "a chain of MOD"},
      {Repeat("X^", 10000) + "X", kSyntaxError, "a tower of powers"},
      {Repeat("+", 10000), kSyntaxError, "operators alone"},
      {"X" + Repeat("-", 10000) + "X", kSyntaxError, "signs in a row"},
      {Repeat("SIN(", 10000) + "X" + Repeat(")", 10000), kTooManyNestingsMessage, "calls nested in calls"},
      {Repeat("MAX(X,", 10000) + "X" + Repeat(")", 10000), kTooManyNestingsMessage, "two-argument calls nested"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::string message = Compile(parser, c.Text);
    EXPECT_EQ(message.substr(0, c.Refusal.size()), c.Refusal);
  }
}

TEST(HostileCompile, MegabyteTexts) {
  TExParser parser(nullptr);
  std::mt19937 random(11);
  const std::string alphabet = "XYTABCDE0123456789.+-*/^(),PISNMODVE";
  std::string garbage(1 << 20, ' ');
  for (char& c : garbage) c = alphabet[random() % alphabet.size()];
  // Every byte value, brackets balanced so the compiler gets past its first check.
  std::string bytes(1 << 20, 'X');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(random());
    bytes[i] = c == '(' || c == ')' || c == ' ' ? '+' : c;
  }
  const struct {
    std::string Text;
    std::string Refusal;  // the message, or how it starts
    const char* Why;
  } cases[] = {
      {garbage, kMissingBracketsMessage, "letters, digits, operators; its brackets do not balance"},
      {bytes, kSyntaxError, "every byte value"},
      {Repeat("1", 1 << 20), kOverflowMessage, "one long number literal"},
      {Repeat("9", 1 << 20), kOverflowMessage, "a literal beyond the Extended range"},
      {"X" + Repeat(" ", 1 << 20) + "X", kHasBlanksMessage, "blanks inside"},
      {Repeat("(X+1)*", 1 << 17) + "X", kTooManyNestingsMessage, "a long product of sums"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::string message = Compile(parser, c.Text);
    EXPECT_EQ(message.substr(0, c.Refusal.size()), c.Refusal);
  }
}

TEST(HostileCompile, TextsTheFuzzerFound) {
  // Each once sent the recognizers into endless work.
  TExParser parser(nullptr);
  const char* const texts[] = {
      "IDIV\xff\xb3%",
      "\xffMOD\xff\xff\xff\x1d" "E+T*T",
  };
  // Long runs of signs and digits: pieces holding literals of thousands of digits.
  std::string signsAndDigits = "X" + Repeat("-", 174) + "N" + Repeat("-", 15) + Repeat("1", 1629) + Repeat("-", 705) +
                               "/" + Repeat("-", 501) + "&" + Repeat("-", 1781) + "1" + Repeat("-", 132) + "\xd3\xd0" +
                               Repeat("-", 7) + Repeat("1", 39) + Repeat("-", 38) + Repeat("1", 64) + Repeat("-", 9) +
                               Repeat("1", 60) + Repeat("-", 5) + "1-";
  for (const std::string& text : {std::string(texts[0]), std::string(texts[1]), signsAndDigits}) {
    SCOPED_TRACE(text.substr(0, 40));
    for (bool pascal : {true, false}) {
      parser.SetPascalNumberformat(pascal);
      EXPECT_EQ(Compile(parser, text).rfind("Error parsing expression:", 0), 0u);
    }
  }
}

}  // namespace
