/*
 * Checks how TExpression turns typed constants and a typed definition into the texts the parser
 * evaluates, and how ScanNumber reports a bad number. ParseConstants runs first: it gives each
 * constant a parser variable from A to E, and ParseExpression then replaces the constants' letters
 * by those variables and other standalone letters by T. Both calls share the Invalid flag and send
 * messages to the scripted dialogs, which the tests compare word for word. Many tests run a whole
 * table through one expression, so they also show that a new parse replaces the previous result.
 */
#include "app/expression.h"

#include <gtest/gtest.h>

#include "app/memorychart.h"
#include "tests/app/testutil.h"

namespace {

// "K:A=1.5" per entry, in list order.
std::string Entries(const TExpression& e) {
  std::string text;
  for (const TConstEntry& entry : e.ConstList) {
    if (!text.empty()) text += ' ';
    char value[64];
    std::snprintf(value, sizeof value, "%.10Lg", entry.Object->ConstValue);
    // An entry with no parser variable prints as ?, so a missing assignment is visible in the
    // compared text.
    text += entry.Key + ":" + (entry.Object->ParserVar ? std::string(1, entry.Object->ParserVar) : "?") + "=" +
            value;
  }
  return text;
}

// Dialogs must be declared before E, since members are built in that order and E is constructed
// with it.
class ExpressionTest : public ::testing::Test {
 protected:
  TScriptedDialogs Dialogs;
  TExpression E{"Expression1", Dialogs};
};

}  // namespace

TEST_F(ExpressionTest, ConstantsAreNumberedInWrittenOrderAndSorted) {
  TDecimalSeparator point('.');
  // Variables follow the written order and sorting comes after. In the five-constant row z, t, a,
  // e and d take A to E in turn, then the list is ordered by key, giving A:C first and Z:A last.
  const struct {
    const char* Text;
    const char* Entries;
    const char* Why;
  } cases[] = {
      {"a=1; k=1.5", "A:A=1 K:B=1.5", "worked example"},
      {"k=1.5; a=2", "A:B=2 K:A=1.5", "numbered as written, then sorted"},
      {"b = 2 ; c = -0.5E2", "B:A=2 C:B=-50", "blanks anywhere"},
      {"a=1;", "A:A=1", "trailing ;"},
      {"k=1; b=2", "B:B=2 K:A=1", "a constant B carried by A"},
      {"z=1;t=2;a=3;e=4;d=5", "A:C=3 D:E=5 E:D=4 T:B=2 Z:A=1", "five constants"},
      {"a=1E", "A:A=1", "exponent without digits"},
      {"  ", "", "blanks only"},
      {";", "", "a lone ;"},
      {"", "", "empty"},
  };
  for (const auto& c : cases) {
    // Messages pile up in Dialogs across rows, so they are cleared before each parse.
    Dialogs.Messages.clear();
    E.ParseConstants(c.Text);
    EXPECT_EQ(Entries(E), c.Entries) << c.Why;
    EXPECT_TRUE(Dialogs.Messages.empty()) << c.Why;
    EXPECT_EQ(E.ConstantText, c.Text) << "kept exactly as typed";
  }
}

TEST_F(ExpressionTest, CommaSeparatorReadsCommaConstants) {
  TDecimalSeparator comma(',');
  E.ParseConstants("k=1,5; a=-0,25");
  EXPECT_EQ(Entries(E), "A:B=-0.25 K:A=1.5");
  EXPECT_TRUE(Dialogs.Messages.empty());
  // The point is not accepted as a second separator: with a comma in force, 1.5 is a malformed
  // number.
  E.ParseConstants("k=1.5");
  EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{kConstantFormMessage});
}

TEST_F(ExpressionTest, EmptyConstantsLeaveInvalidAlone) {
  // Both starting values are tried because a single one couldn't tell "left alone" from "set to
  // that value".
  for (bool invalid : {false, true}) {
    E.Invalid = invalid;
    E.ParseConstants(" ; ");
    EXPECT_EQ(E.Invalid, invalid);
  }
}

TEST_F(ExpressionTest, MalformedConstantsShowTheMessageAndKeepWhatWasRead) {
  TDecimalSeparator point('.');
  // Reading stops at the first bad equation. In "k=2; b=2*PI; c=1" only k is kept, and c is never
  // reached although it is well formed.
  const struct {
    const char* Text;
    const char* Entries;
  } cases[] = {
      {"x=1", ""},           {"y=1", ""},           {"ab=1", ""},          {"1=2", ""},
      {";a=1", ""},          {"a=1;;b=2", "A:A=1"}, {"a=;", ""},           {"a=1/3", ""},
      {"a=PI", ""},          {"k=2; b=2*PI; c=1", "K:A=2"},              {"a", ""},
      {"c=3; a=1; q", "A:B=1 C:A=3"},
  };
  for (const auto& c : cases) {
    Dialogs.Messages.clear();
    E.Invalid = false;
    E.ParseConstants(c.Text);
    EXPECT_TRUE(E.Invalid) << c.Text;
    EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{kConstantFormMessage}) << c.Text;
    EXPECT_EQ(Entries(E), c.Entries) << c.Text;
  }
  // The constants read before the bad equation are used by the definition.
  E.ParseConstants("c=3; a=1; q");
  E.ParseExpression("y=a*x+c");
  // c was written first and holds A, a holds B, so a*x+c becomes B*T+A. The good definition also
  // clears the Invalid flag that the bad constants had set.
  EXPECT_EQ(E.YText, "B*T+A");
  EXPECT_FALSE(E.Invalid);
}

TEST_F(ExpressionTest, SixConstantsKeepTheFirstFive) {
  // In written order f, b, c, d and e take A to E, and a=1 is the sixth and is dropped. That is
  // reported, but Invalid stays false.
  E.ParseConstants("f=6;b=2;c=3;d=4;e=5;a=1");
  EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{kTooManyConstantsMessage});
  EXPECT_EQ(Entries(E), "B:B=2 C:C=3 D:D=4 E:E=5 F:A=6");
  EXPECT_FALSE(E.Invalid);
  E.ParseExpression("y=a+f");
  EXPECT_EQ(E.YText, "T+A") << "the dropped constant is an ordinary letter";
}

TEST_F(ExpressionTest, ALetterWrittenTwiceUsesItsFirstEquation) {
  E.ParseConstants("a=1; b=5; a=2");
  // The repeated a keeps its own entry and uses up variable C, but lookup returns the first one.
  // Lookup ignores case and gives null for an unknown letter.
  EXPECT_EQ(Entries(E), "A:A=1 A:C=2 B:B=5");
  ASSERT_NE(E.FindConstant('a'), nullptr);
  EXPECT_EQ(E.FindConstant('a')->ParserVar, 'A');
  EXPECT_EQ(E.FindConstant('A')->ConstValue, 1);
  EXPECT_EQ(E.FindConstant('Q'), nullptr);
}

TEST_F(ExpressionTest, ParseExpressionBuildsTheParserTexts) {
  // With t=3 the name T belongs to a constant, and even the default X text T passes through the
  // replacement, so both texts become A. In degrees the factor multiplies the whole bracketed
  // argument, so sin(2*x) becomes SIN(0.017453292519943*(2*T)).
  const struct {
    const char* Definition;
    const char* Constants;
    bool Degrees;
    const char* XText;
    const char* YText;
    const char* Why;
  } cases[] = {
      {"x^2+1", "", false, "T", "T^2+1", "explicit"},
      {"x^2+1", "", true, "T", "T^2+1", "no sine, no change"},
      {"y = sin(x)", "", true, "T", "SIN(0.017453292519943*(T))", "degrees"},
      {"y = sin(x)", "", false, "T", "SIN(T)", "radians"},
      {"X=cos(t); Y=sin(t)", "", false, "COS(T)", "SIN(T)", "parametric"},
      {"y = k*x + a", "k=1.5; a=2", false, "T", "A*T+B", "constants by parser variable"},
      {"x=t^2; y=t", "", false, "T^2", "T", "case and blanks"},
      {"X=T^2;Y=T", "", false, "T^2", "T", "same as above"},
      {"Y=", "", false, "T", "", "empty Y"},
      {"F=X^2", "", false, "T", "", "other letter before ="},
      {"X=5;Y=T", "", false, "5", "T", "X without a variable is not compared"},
      {"y=x+z", "", false, "T", "T+T", "every other letter becomes T"},
      {"y=t", "t=3", false, "A", "A", "a constant named T replaces the X text too"},
      {"sin(x)+arcsin(x)", "", true, "T", "SIN(0.017453292519943*(T))+ARCSIN(T)", "arc functions kept"},
      {"sin(x", "", true, "T", "SIN(0.017453292519943*(T)", "unclosed: wrapped to the end"},
      {"sin((x+1)+2)", "", true, "T", "SIN(0.017453292519943*((T+1)+2))", "the whole argument"},
      {"sin(2*x)", "", true, "T", "SIN(0.017453292519943*(2*T))", "a product"},
      {"cos(sin(x))", "", true, "T", "COS(0.017453292519943*(SIN(0.017453292519943*(T))))", "nested"},
      {"tan(x)+cosh(x)", "", true, "T", "TAN(T)+COSH(T)", "only sine and cosine"},
      {"max(x,1)", "", false, "T", "MAX(T,1)", "a comma delimits"},
      {"max(a,x)", "a=2", false, "T", "MAX(A,T)", "a constant inside a two-argument call"},
      {"2x+x2", "", false, "T", "2X+X2", "beside digits a letter is not standalone"},
  };
  for (const auto& c : cases) {
    Dialogs.Messages.clear();
    // The angle setting and the constants have to be in place before ParseExpression, which writes
    // both into the texts. Parsing an empty constants string also drops those of the previous row.
    E.AnglesInDegrees = c.Degrees;
    E.ParseConstants(c.Constants);
    E.ParseExpression(c.Definition);
    EXPECT_EQ(E.XText, c.XText) << c.Why;
    EXPECT_EQ(E.YText, c.YText) << c.Why;
    EXPECT_FALSE(E.Invalid) << c.Why;
    EXPECT_TRUE(Dialogs.Messages.empty()) << c.Why;
  }
}

TEST_F(ExpressionTest, InconsistentParametricDefinitionsAreInvalid) {
  // X=T;Y=5 fails because X uses a parameter that Y lacks. The reverse, X=5;Y=T, is accepted in
  // the table above, since an X without a variable is not compared.
  const struct {
    const char* Definition;
    const char* Message;
  } cases[] = {
      {"X=cos(u);Y=sin(v)", kSameParameterMessage},
      {"X=T;Y=5", kSameParameterMessage},
      {"X=T;", kSameParameterMessage},
      {"x=t^2", kXNeedsYMessage},
  };
  for (const auto& c : cases) {
    Dialogs.Messages.clear();
    E.ParseConstants("");
    E.ParseExpression(c.Definition);
    EXPECT_TRUE(E.Invalid) << c.Definition;
    EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{c.Message}) << c.Definition;
    EXPECT_FALSE(E.XText.empty()) << c.Definition;
  }
  E.ParseExpression("x=t^2");
  EXPECT_EQ(E.XText, "T") << "the X text still falls back to T";
  EXPECT_EQ(E.YText, "");
}

TEST_F(ExpressionTest, EmptyDefinitionChangesNothingButTheTexts) {
  for (bool invalid : {false, true}) {
    E.Invalid = invalid;
    // A leftover text is planted so that the check proves XText is really cleared.
    E.XText = "old";
    E.ParseExpression("    ");
    EXPECT_EQ(E.XText, "");
    EXPECT_EQ(E.YText, "");
    EXPECT_EQ(E.ExpressionText, "");
    EXPECT_EQ(E.Invalid, invalid);
  }
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(ExpressionTest, ExpressionTextKeepsWhatWasTypedTrimmed) {
  E.ParseExpression("\t y = Sin(x) \r\n");
  // Tabs and line ends are trimmed too, but inner blanks and letter case stay, unlike in the
  // upper-case parser texts.
  EXPECT_EQ(E.ExpressionText, "y = Sin(x)");
}

TEST_F(ExpressionTest, DefinitionErrorClearsAConstantsError) {
  E.ParseConstants("x=1");
  EXPECT_TRUE(E.Invalid);
  E.ParseExpression("y=x");
  EXPECT_FALSE(E.Invalid);
}

TEST_F(ExpressionTest, FindIndependentVarSkipsConstants) {
  E.ParseConstants("a=1");
  // The constant a is passed over and the first remaining letter is returned in upper case. A
  // blank means there is none, and the letters of a function name such as SIN don't count.
  EXPECT_EQ(E.FindIndependentVar("a*u+v"), 'U');
  EXPECT_EQ(E.FindIndependentVar("A+1"), ' ');
  EXPECT_EQ(E.FindIndependentVar("SIN(2)"), ' ');
}

TEST(ScanNumber, ReportsWhereTheNumberStops) {
  TDecimalSeparator point('.');
  Extended value = 7;
  int errorPos = -1;
  ScanNumber("-0.5E2", value, errorPos);
  EXPECT_EQ(errorPos, 0);
  EXPECT_EQ(value, -50);
  // Positions count from 1 and name the first character that doesn't fit: in 12x the x is third,
  // and in 1.5.2 the second point is fourth. Empty text gives 1, because 0 means success.
  const struct {
    const char* Text;
    int Position;
  } failures[] = {{"12x", 3}, {"1/3", 2}, {"", 1}, {"PI", 1}, {"1.5.2", 4}};
  for (const auto& f : failures) {
    value = 7;
    ScanNumber(f.Text, value, errorPos);
    EXPECT_EQ(errorPos, f.Position) << f.Text;
    EXPECT_EQ(value, 7) << "unchanged on failure";
  }
}
