// The language as the compiler sees it: values that show grouping and
// precedence, the exact error messages, the limits, the shape of the list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/compiler.h"
#include "engine/functions.h"
#include "engine/parser.h"
#include "tests/engine/engine_test_util.h"

namespace {

// Y has no column because the test holds it at zero. Variables that a text does not use are given
// as 0.
struct TValueCase {
  const char* Text;
  Extended A, B, C, X;
  Extended Expected;
  const char* Why;
};

TEST(Grammar, GroupingAndPrecedence) {
  // Operands are mostly chosen so that another grouping gives another value: 3*5DIV2 is 3*2 = 6,
  // where (3*5)DIV2 would be 7, and A/B*C is 4*2 = 8, where 12/(3*2) would be 2.
  const TValueCase cases[] = {
      {"2+3*4", 0, 0, 0, 0, 14, "the product is a sub-expression"},
      {"A-B-C", 10, 3, 2, 0, 5, "- groups to the left"},
      {"A-B+C", 10, 3, 2, 0, 9, "(A-B)+C"},
      {"A+B-C", 10, 3, 2, 0, 11, "A+(B-C)"},
      {"A/B/C", 12, 3, 2, 0, 2, "/ groups to the left"},
      {"A*B/C", 2, 3, 4, 0, 2 * (3.0L / 4), "A*(B/C)"},
      {"A/B*C", 12, 3, 2, 0, 8, "(A/B)*C"},
      {"3*5DIV2", 0, 0, 0, 0, 6, "3*(5DIV2)"},
      {"15DIV2*1", 0, 0, 0, 0, 7, "(15DIV2)*1"},
      {"AMODBDIVC", 17, 5, 2, 0, 1, "(AMODB)DIVC"},
      {"ADIVB/C", 17, 5, 2, 0, 1.5, "(ADIVB)/C"},
      {"-X-1", 0, 0, 0, 2, -3, "(-X)-1"},
      {"-X^2", 0, 0, 0, 3, -9, "-(X^2)"},
      {"-2^2", 0, 0, 0, 0, -4, "negation of 2^2"},
      {"X*-2^2", 0, 0, 0, 1, -4, "right piece classified afresh: -(2^2)"},
      {"X+-2^2", 0, 0, 0, 1, -3, "likewise"},
      {"--2^2", 0, 0, 0, 0, 4, "-(-2^2) with the inner read as -(2^2)"},
      {"A--X*Y", 5, 0, 0, 2, 5, "A-((-X)*Y) with Y = 0"},
      {"X*-Y/2", 0, 0, 0, 3, -0.0L, "X*((-Y)/2)"},
      {"1E+5+X", 0, 0, 0, 1, 100001, "the sign inside the literal is no operator"},
      {"(X)", 0, 0, 0, 7, 7, "brackets around a variable"},
      {"((X))", 0, 0, 0, 7, 7, ""},
      {"(X)+(X)", 0, 0, 0, 7, 14, "two bracketed pieces"},
      {"(2^3)^2", 0, 0, 0, 0, 64, "a bracketed base"},
      {"2^(3^2)", 0, 0, 0, 0, 512, "a bracketed exponent"},
      {"X^(-1)", 0, 0, 0, 4, 0.25, ""},
      {"X^-1", 0, 0, 0, 4, 0.25, "-1 is a number"},
      {"MAX(MIN(1,2),3)", 0, 0, 0, 0, 3, "the first argument ends at the leftmost good comma"},
      {"PI*2", 0, 0, 0, 0, kPi * 2, ""},
      {"x+1", 0, 0, 0, 1, 2, "lower case"},
      {"  X+1  ", 0, 0, 0, 1, 2, "blanks at both ends are trimmed"},
      {"sin(x)", 0, 0, 0, 0, 0, "names in any case"},
      {"-PI/2", 0, 0, 0, 0, -kPi / 2, "the number -PI"},
      {"2E3", 0, 0, 0, 0, 2000, ""},
      {"2.", 0, 0, 0, 0, 2, ""},
      {".5", 0, 0, 0, 0, 0.5, ""},
      {"X^2.0", 0, 0, 0, 3, 9, "a square"},
  };
  TExParser p(nullptr);
  for (const TValueCase& c : cases) {
    // One parser serves all cases and its variables keep their values, so each case sets every
    // variable it may read.
    p.SetA(c.A);
    p.SetB(c.B);
    p.SetC(c.C);
    p.SetX(c.X);
    p.SetY(0);
    // Comparing printed text also tells -0 from 0, which a numeric comparison would not. In X*-Y/2
    // with Y = 0, the negation gives -0, halving keeps it, and 3 times it is still -0. A text that
    // raises fails here with its error message in view.
    EXPECT_EQ(Outcome(p, c.Text), Str(c.Expected)) << c.Text << ": " << c.Why;
  }
}

struct TErrorCase {
  const char* Text;
  const char* Expected;  // class name and message
  const char* Why;
};

TEST(Grammar, RejectedTextsAndTheirMessages) {
  // After the heading, a carriage return comes before each piece written by the checks. A check
  // with one operand leaves a blank as the right piece, as for SIN(Q), and if no check wrote a
  // piece the text itself appears, as for Q. The two pieces need not belong to one split: for
  // MAX(1,2,3), 1,2 is the left of the second comma and 2,3 the right of the first.
  const TErrorCase cases[] = {
      {"X + 1", "EExpressionHasBlanks: Expression has blanks", "a blank inside"},
      {"SIN(X", "EMissMatchingBracket: Missing brackets in expression", ""},
      {"SIN(X))", "EMissMatchingBracket: Missing brackets in expression", ""},
      {"(X +1", "EExpressionHasBlanks: Expression has blanks", "blanks are checked before brackets"},
      {")X(", "ESyntaxError: Error parsing expression:\r)X(", "balanced by count, rejected later"},
      {"X)+(Y", "ESyntaxError: Error parsing expression:\rX)\r(Y", "the split tried last"},
      {"Q", "ESyntaxError: Error parsing expression:\rQ", "no such variable"},
      {"XY", "ESyntaxError: Error parsing expression:\rXY", "no implicit product"},
      {"2PI", "ESyntaxError: Error parsing expression:\r2PI", ""},
      {"   ", "ESyntaxError: Error parsing expression:\r", "trimmed to the empty text"},
      {"2^3^2", "ESyntaxError: Error parsing expression:\r2^3\r2", "no power chains"},
      {"X^2^2", "ESyntaxError: Error parsing expression:\rX^2\r2", ""},
      {"X*-Y", "ESyntaxError: Error parsing expression:\rX\r-Y", "no negation as a right operand"},
      {"A+*B", "ESyntaxError: Error parsing expression:\rA+\rB", ""},
      {"X^-Y", "ESyntaxError: Error parsing expression:\rX\r-Y", ""},
      {"--X", "ESyntaxError: Error parsing expression:\r-\rX", "no negation of a negation; the - split wrote last"},
      {"--2", "ESyntaxError: Error parsing expression:\r-\r2", "nor of a number"},
      {"SIN(1,2)", "ESyntaxError: Error parsing expression:\r1,2\r ", "the one-argument call wrote its argument"},
      {"MAX(1)", "ESyntaxError: Error parsing expression:\rMAX(1)", "no comma: no piece written"},
      {"MAX(1,2,3)", "ESyntaxError: Error parsing expression:\r1,2\r2,3", ""},
      {"SIN(Q)", "ESyntaxError: Error parsing expression:\rQ\r ", ""},
      {"(A)-Q", "ESyntaxError: Error parsing expression:\rA\rQ", "the left piece lost its brackets"},
      {"X-", "ESyntaxError: Error parsing expression:\rX-", "a final - ends the scan before any split"},
      {"-", "ESyntaxError: Error parsing expression:\r\r ", "the negation wrote its empty operand"},
      {"X^1E30", "EInvalidOp: Invalid floating point operation", "exponent beyond 64 bits"},
      {"1E5000", "EOverflow: Floating point overflow", "literal beyond Extended"},
      {"X+1E5000", "EOverflow: Floating point overflow", ""},
  };
  TExParser p(nullptr);
  for (const TErrorCase& c : cases) EXPECT_EQ(Outcome(p, c.Text), c.Expected) << c.Text << ": " << c.Why;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ((A+A)+(A+A))+... with 2^levels variables.
std::string BalancedSum(int levels) {
  if (levels == 0) return "A";
  std::string half = BalancedSum(levels - 1);
  // The halves have brackets but the whole has none, so each level adds one operator above two
  // equal subtrees. Six levels give 63 additions, 32 of them at the deepest level.
  return "(" + half + ")+(" + half + ")";
}

TEST(Grammar, NestingAndComplexityLimits) {
  TExParser p(nullptr);
  p.SetX(0.5L);
  p.SetA(1);
  const std::string nestings = "ETooManyNestings: Expression contains too many nestings";
  const std::string complex = "EExpressionTooComplex: Expression is too complex";
  // The expected value is computed with the same 20 sine calls in Extended, so rounding matches at
  // every step. Twenty nested calls are the most that pass.
  EXPECT_EQ(Outcome(p, Repeat("SIN(", 20) + "X" + Repeat(")", 20)), Str([] {
              Extended x = 0.5L;
              for (int i = 0; i < 20; ++i) x = sinl(x);
              return x;
            }()));
  EXPECT_EQ(Outcome(p, Repeat("SIN(", 21) + "X" + Repeat(")", 21)), nestings);
  // With A = 1 the sum counts the variables: one and twenty more make 21. One further +A crosses
  // the nesting limit.
  EXPECT_EQ(Outcome(p, "A" + Repeat("+A", 20)), "21") << "each + nests its right operand one level deeper";
  EXPECT_EQ(Outcome(p, "A" + Repeat("+A", 21)), nestings);
  EXPECT_EQ(Outcome(p, BalancedSum(6)), "64") << "32 operations at the deepest level";
  EXPECT_EQ(Outcome(p, BalancedSum(7)), complex) << "64 operator terms at one depth";
  // Valid texts far beyond the limits are still decided exactly.
  EXPECT_EQ(Outcome(p, "X" + Repeat("-X", 5000)), nestings);
  // Minus groups to the left, so the root splits at the last one and Q is its right piece. The
  // syntax error is therefore reported although the left piece is far beyond the nesting limit.
  EXPECT_EQ(Outcome(p, "X" + Repeat("-X", 5000) + "-Q"),
            "ESyntaxError: Error parsing expression:\rX" + Repeat("-X", 5000) + "\rQ");
  // Brackets around a term are stripped and do not count as nestings, unlike the calls above.
  EXPECT_EQ(Outcome(p, Repeat("(", 100000) + "X" + Repeat(")", 100000)), "0.5");
}

TEST(Grammar, HugeTextsAreDecidedWithoutCrashing) {
  TExParser p(nullptr);
  std::string garbage;
  // 7919 leaves 17 on division by 18, so the index steps backwards through the 18 characters. The
  // unsigned product wraps for large i, which is well defined and only shifts the pattern, so the
  // text is the same on each run.
  for (int i = 0; i < (1 << 20); ++i) garbage += "X+-*/^(),.E2DIVMOD"[(i * 7919u) % 18];
  // No check accepts it; the power splitter writes the pieces last, and the
  // last split it tries is at the last caret.
  const size_t caret = garbage.rfind('^');
  // A caret at the very end would leave an empty right piece, and the expected message below
  // assumes there is text after it.
  ASSERT_LT(caret, garbage.size() - 1);
  // A syntax error is expected only because the numbers of opening and closing brackets match.
  // Otherwise the bracket check would raise first, as it does for SIN(X)).
  EXPECT_EQ(Outcome(p, garbage), "ESyntaxError: Error parsing expression:\r" + garbage.substr(0, caret) + "\r" +
                                     garbage.substr(caret + 1));
  p.SetX(0.25L);
  std::string nest = Repeat("(", 1 << 18) + "X" + Repeat(")", 1 << 18);
  EXPECT_EQ(Outcome(p, nest), "0.25");
}

// The list as the compiler files it: deepest level first, operands shared.
TEST(Grammar, OperationListShape) {
  TExParser p(nullptr);
  // Each call compiles into the same parser and replaces its list. A blank follows every kind,
  // which is why the expected strings end in one.
  auto kinds = [&](const std::string& text) {
    p.SetExpression(text);
    std::string k;
    for (size_t i = 0; i < p.Operations().Count(); ++i) k += std::to_string(p.Operations()[i].Kind) + " ";
    return k;
  };
  EXPECT_EQ(kinds("A*B+C*D"), "5 5 3 ") << "the two products before the sum";
  EXPECT_EQ(kinds("SIN(X)^2"), "14 11 ") << "the call before the square";
  // Plain exponents 2, 3 and 4 have kinds of their own, 11 to 13. Other whole literals such as 5
  // and -1 give 9, while fractions, variables and a bracketed (2) give 10.
  EXPECT_EQ(kinds("X^2"), "11 ");
  EXPECT_EQ(kinds("X^3"), "12 ");
  EXPECT_EQ(kinds("X^4"), "13 ");
  EXPECT_EQ(kinds("X^5"), "9 ");
  EXPECT_EQ(kinds("X^-1"), "9 ");
  EXPECT_EQ(kinds("X^0.5"), "10 ");
  EXPECT_EQ(kinds("X^(2)"), "10 ");
  EXPECT_EQ(kinds("X^Y"), "10 ");
  // 4294967298 is 2^32 + 2, so an exponent cut to 32 bits before the test for a square would
  // wrongly give kind 11.
  EXPECT_EQ(kinds("X^4294967298"), "10 ") << "its low 32 bits are 2, but the value is not";
  EXPECT_EQ(kinds("7MOD3"), "7 ");
  EXPECT_EQ(kinds("7DIV3"), "8 ");
  EXPECT_EQ(kinds("7/3"), "6 ");
  EXPECT_EQ(kinds("-X"), "2 ");
  EXPECT_EQ(kinds("MAX(X,1)"), "15 ");

  p.SetExpression("X*X");
  const OperationRecord& sq = p.Operations()[0];
  EXPECT_EQ(sq.First, sq.Second) << "both operands are X's own cell";
  // The list reads a variable through the parser's cell, so a new value set after compiling is
  // seen without compiling again.
  EXPECT_FALSE(p.Operations().OwnsCell(sq.First));

  p.SetExpression("X");
  ASSERT_EQ(p.Operations().Count(), 1u);
  // A text without operations still gets one record. Its operand and result are the same cell, so
  // the value is already in place.
  EXPECT_EQ(p.Operations()[0].Kind, kValueHolder);
  EXPECT_EQ(p.Operations()[0].First, p.Operations()[0].Result);
  EXPECT_EQ(p.Operations().CellCount(), 0u) << "a variable needs no cell of the list";

  p.SetExpression("5");
  ASSERT_EQ(p.Operations().Count(), 1u);
  EXPECT_EQ(p.Operations()[0].First, p.Operations()[0].Result);
  EXPECT_EQ(p.Operations().CellCount(), 1u) << "one constant cell, both operand and result";

  p.SetExpression("2*X+2");
  const TOperationList& list = p.Operations();
  ASSERT_EQ(list.Count(), 2u);
  // Equal constants are not merged: the two 2s stay separate, and with the product and the sum
  // they make four cells. X adds none.
  EXPECT_NE(list[0].First, list[1].Second) << "each number has a cell of its own";
  EXPECT_EQ(list[0].Result, list[1].First) << "the product's result is the sum's operand";
  // Next follows the order of evaluation, and null marks the last record.
  EXPECT_EQ(list[0].Next, &list[1]);
  EXPECT_EQ(list[1].Next, nullptr);
  EXPECT_EQ(list.CellCount(), 4u) << "two constants and two results";
}

TEST(Grammar, ErrorFlagMarksTheWalksOwnErrors) {
  TExParser p(nullptr);
  // A new list and flag for each text keep one outcome from leaking into the next.
  auto flag = [&](const std::string& text) {
    TOperationList list;
    bool f = false;
    try {
      CompileExpression(text, p.Variables(), p.FunctionsOneParam(), p.FunctionsTwoParam(), true, list, f);
    } catch (const Exception&) {
      // A failed compilation must leave no records behind, whichever error ended it.
      EXPECT_TRUE(list.Empty()) << text;
    }
    return f;
  };
  EXPECT_TRUE(flag("Q"));
  EXPECT_TRUE(flag("A" + Repeat("+A", 21)));
  EXPECT_TRUE(flag(BalancedSum(7)));
  // Blanks, unbalanced brackets and an overflowing literal raise with the flag still false, so
  // false alone does not mean that the text compiled. Only X+1 succeeds here.
  EXPECT_FALSE(flag("X Y"));
  EXPECT_FALSE(flag("(X"));
  EXPECT_FALSE(flag("1E9999"));
  EXPECT_FALSE(flag("X+1"));
}

}  // namespace
