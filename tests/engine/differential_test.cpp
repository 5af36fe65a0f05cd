// The fast recognizers against the literal ones on many random small texts:
// the same accept/reject, the same kind and operand texts for every term, the
// same error, under both number formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/compiler.h"
#include "engine/numberformat.h"
#include "engine/parser.h"
#include "engine/recognizers.h"
#include "tests/engine/engine_test_util.h"

namespace {

struct TOutcome {
  std::string Description;  // the classification tree, or the exception
};

// Puts the facts that both recognizers must agree on into one line: the verdict, the kind, the
// operand texts, and the value or cell of a leaf.
std::string Describe(const TClassification& c) {
  std::string d = c.Accepted ? "ok " : "rejected ";
  // An accepted term's pieces matter only where the compiler reads them; a
  // unary kind's right text is whatever an earlier, failing check left there.
  const bool left = !c.Accepted || c.Kind >= kNegation;
  const bool right = !c.Accepted || (IsBinaryKind(c.Kind));
  d += std::to_string(c.Kind) + " [" + (left ? std::string(c.Left) : "") + "] [" +
       (right ? std::string(c.Right) : "") + "]";
  if (c.Accepted && c.Kind == kNumber) {
    char buf[64];
    // 21 significant digits are enough to tell any two different Extended values apart, so a
    // literal that is off by its last bit shows up in the text.
    std::snprintf(buf, sizeof buf, " %.21Lg", c.Value);
    d += buf;
  }
  // Both recognizers are built from one grammar, so the same variable must give the same address.
  // The remainder only keeps the number short.
  if (c.Accepted && c.Kind == kValueHolder) d += " cell" + std::to_string(reinterpret_cast<uintptr_t>(c.Cell) % 4096);
  return d;
}

// Root preparation and the classification of every term, depth first.
std::string Walk(TRecognizers& r, const std::string& text) {
  // Text gathered before an exception stays in the result, so both recognizers must raise at the
  // same term and not merely raise the same error.
  std::string out;
  try {
    std::string_view root = r.Start(text);
    std::string_view inside;
    while (r.Bracketed(root, inside)) root = inside;
    out += "root [" + std::string(root) + "]\n";
    // An explicit stack takes the place of recursion. Each entry is a piece of text and its depth,
    // which later becomes the line's indentation.
    std::vector<std::pair<std::string_view, int>> todo{{root, 0}};
    while (!todo.empty()) {
      auto [t, depth] = todo.back();
      todo.pop_back();
      TClassification c = r.Classify(t);
      out += std::string(depth, ' ') + Describe(c) + "\n";
      // Kinds below kNegation are leaves with no operand to follow. A rejected term ends only its
      // own branch, and terms still on the stack are classified and compared.
      if (!c.Accepted || c.Kind < kNegation) continue;
      // The right piece is pushed first so that the left one is popped first, which gives the
      // terms in reading order.
      if (IsBinaryKind(c.Kind)) todo.push_back({c.Right, depth + 1});
      todo.push_back({c.Left, depth + 1});
    }
  } catch (const Exception& e) {
    out += std::string("raised ") + e.ClassName() + ": " + e.what();
  }
  return out;
}

// With a recognizer given, its own grammar decides the number format and pascal is not used. With
// null, the text takes the ordinary CompileExpression path. The result describes the error and its
// flag, or else the operation kinds in list order and the value or exception of one run.
std::string CompileOutcome(TRecognizers* literal, const std::string& text, TExParser& p, bool pascal) {
  TOperationList list;
  bool flag = false;
  try {
    if (literal)
      CompileExpressionWith(*literal, text, list, flag);
    else
      CompileExpression(text, p.Variables(), p.FunctionsOneParam(), p.FunctionsTwoParam(), pascal, list, flag);
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what() + (flag ? " flag" : "");
  }
  list.BindPrimitives();
  std::string d = std::to_string(list.Count()) + " ops:";
  for (size_t i = 0; i < list.Count(); ++i) d += " " + std::to_string(list[i].Kind);
  try {
    char buf[64];
    std::snprintf(buf, sizeof buf, " = %.21Lg", list.Run());
    d += buf;
  } catch (const Exception& e) {
    d += std::string(" raises ") + e.ClassName();
  }
  return d;
}

// Tokens are drawn with equal chance, so an entry listed twice, such as a bracket or the minus,
// comes up twice as often. They are joined without blanks, so 2, E+ and 5 can merge into the
// single literal 2E+5.
const std::vector<std::string> kTokens = {
    "X", "Y", "A", "D", "E", "2", "3", "0", ".", "E", "PI", "(", "(", ")", ")", "+", "-", "-", "*", "/",
    "^", ",", "DIV", "MOD", "SIN(", "MAX(", "1", "5", "E+", "-2", "ARG(", "T", "V", "+2",
    // Literals that raise during recognition: the same error must come first.
    "1E9999", "1E30", "^1E30",
};

std::string RandomText(std::mt19937& rng) {
  // Read once per process. The value must be at least 1, because the distribution below needs a
  // lower bound no greater than its upper one.
  static const int longest = std::getenv("ZEPHAL_DIFFERENTIAL_TOKENS") ? std::atoi(std::getenv("ZEPHAL_DIFFERENTIAL_TOKENS")) : 11;
  std::uniform_int_distribution<int> length(1, longest), token(0, static_cast<int>(kTokens.size()) - 1);
  std::string s;
  for (int n = length(rng); n > 0; --n) s += kTokens[token(rng)];
  return s;
}

struct TSetting {
  bool Pascal;
  char Separator;
  bool UnusualName = false;  // a variable MODE: names with operator words get every split tried
};

// The test base class comes in through TNumberFormatTest, which restores the separator that each
// case changes. WithParamInterface adds the parameter without a second test base.
class TDifferential : public TNumberFormatTest, public ::testing::WithParamInterface<TSetting> {};

TEST_P(TDifferential, FastAndLiteralAgreeOnRandomTexts) {
  const TSetting setting = GetParam();
  // CompileExpression takes no separator argument, so the process-wide one is set to the same
  // character that the grammar receives below.
  FormatSettings().DecimalSeparator = setting.Separator;
  TExParser parser(nullptr);
  parser.SetX(1.5L);
  parser.SetY(-2);
  parser.SetA(3);
  Extended mode = 4;
  if (setting.UnusualName) parser.AddVariable("MODE", &mode);
  TGrammar g{parser.Variables(), parser.FunctionsOneParam(), parser.FunctionsTwoParam(), setting.Pascal,
             setting.Separator};
  auto literal = MakeLiteralRecognizers(g);
  auto fast = MakeFastRecognizers(g);
  // The seed leaves UnusualName out, so Pascal with a point gives 12345 + 7 + 46 = 12398 both with
  // and without MODE, and the same texts are tried with and without that variable.
  std::mt19937 rng(12345 + setting.Pascal * 7 + setting.Separator);
  int accepted = 0;
  // ZEPHAL_DIFFERENTIAL_TEXTS runs a longer search by hand.
  const char* count = std::getenv("ZEPHAL_DIFFERENTIAL_TEXTS");
  const int texts = count ? std::atoi(count) : 40000;
  for (int n = 0; n < texts; ++n) {
    std::string text = RandomText(rng);
    std::string want = Walk(*literal, text), got = Walk(*fast, text);
    ASSERT_EQ(want, got) << "text: " << text;
    // Only the root's line has no indentation, so "ok" right after a line break means that the
    // root term was accepted. Deeper terms have blanks before it, and may still have been
    // rejected.
    if (want.find("\nok") != std::string::npos) ++accepted;
    // Compiling every eighth text gives 5000 compiled comparisons per setting at the default 40000
    // texts.
    if (n % 8 == 0) {
      ASSERT_EQ(CompileOutcome(literal.get(), text, parser, setting.Pascal),
                CompileOutcome(nullptr, text, parser, setting.Pascal))
          << "text: " << text;
    }
  }
  // The generator must reach the interesting part: texts that are accepted.
  EXPECT_GT(accepted, 2000);
}

// Texts that the pruning rules were derived from, each next to its near misses.
TEST_P(TDifferential, FastAndLiteralAgreeOnChosenTexts) {
  const TSetting setting = GetParam();
  FormatSettings().DecimalSeparator = setting.Separator;
  TExParser parser(nullptr);
  Extended mode = 4;
  if (setting.UnusualName) parser.AddVariable("MODE", &mode);
  TGrammar g{parser.Variables(), parser.FunctionsOneParam(), parser.FunctionsTwoParam(), setting.Pascal,
             setting.Separator};
  auto literal = MakeLiteralRecognizers(g);
  auto fast = MakeFastRecognizers(g);
  // Texts such as 1,5 and MAX(1,5,2) place a comma where it could be a decimal separator or divide
  // arguments, so they matter under both separators.
  const char* texts[] = {
      "A--X*Y", "X*-Y*Z", "X*-Y/2", "2E+5+X", "-2^2", "X*-2^2", "--2^2", "1E+5+X", "1E+5", "A-+2+X",
      "A-+2", "X+-2^2", "A+-X-Y", "A*-X", "A--2", "-X-1", "-X^2", "A*B/C", "A/B*C", "ADIVB/C",
      "AMODBDIVC", "3*5DIV2", "15DIV2*1", "X^-1", "X^-Y", "X^(-Y)", "2^3^2", "(2^3)^2", "MAX(1,2,3)",
      "MAX(MIN(A,B),C)", "SIN(1,2)", "MAX(1)", "(X)+(Y)", "X)+(Y", ")X(", "(((X)))", "((A)+(B))",
      "1,5", "MAX(1,5,2)", "SIN(1,5)", "1.", ".5", ".", "-.", "1E", "1E+", "E-1", "D-1", "XDIVD",
      "XMODIVY", "DIVX", "-PI/2", "2PI", "PI*2", "X^2.0", "X^(2)", "X^SIN(T)", "SIN(X)^2",
      "A*B+C*D", "X-X-X-X-X", "X/X/X/X", "X+X+X+X", "-(X)", "-(-X)", "--X", "X^1E30", "1E5000",
      "X+1E5000", "Q+1E5000", "X*+2", "X/-2", "XDIV-2", "XMOD+2", "A-B+C", "A+B-C", "-A+B",
      "MODEMODE", "XMODE", "MODE-1", "MODEDIVMODE", "2^MODE",
      // Name runs and calls farther back than any registered name is long.
      "XXXXXXXXXXXXXXXX+1", "1+XXXXXXXXXXXXDIVX", "XYZSIN(X)+1", "SINSINSINSIN(X)", "XXXXXXXXMAX(1,2)",
      "XXXXXXXXXXXXXMODE", "2*ABCDEFGHIJ(X)", "X+(1,2)", "MAX((1,2),3)", "INTPOWER(2,3)", "ARCTAN(1)-1",
      "XINTPOWER(2,3)", "2*INTPOWER(X,2)",
  };
  for (const char* t : texts) {
    ASSERT_EQ(Walk(*literal, t), Walk(*fast, t)) << "text: " << t;
    // Here every text is also compiled, because agreement on single terms does not show that the
    // operation lists and the values agree.
    ASSERT_EQ(CompileOutcome(literal.get(), t, parser, setting.Pascal),
              CompileOutcome(nullptr, t, parser, setting.Pascal))
        << "text: " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(NumberFormats, TDifferential,
                         ::testing::Values(TSetting{true, '.'}, TSetting{true, ','}, TSetting{false, '.'},
                                           TSetting{false, ','}, TSetting{true, '.', true},
                                           TSetting{false, ',', true}),
                         [](const auto& info) {
                           // Test names must be unique and free of punctuation, so the separator
                           // is spelled out, as in PascalPoint or LocaleCommaUnusualName.
                           return std::string(info.param.Pascal ? "Pascal" : "Locale") +
                                  (info.param.Separator == ',' ? "Comma" : "Point") +
                                  (info.param.UnusualName ? "UnusualName" : "");
                         });

}  // namespace
