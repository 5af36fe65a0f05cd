// The parser component: its states, the error event, registries, ownership.
#include <gtest/gtest.h>

#include <string>

#include "engine/numberformat.h"
#include "engine/parser.h"
#include "tests/engine/engine_test_util.h"

namespace {

TEST(Parser, StartsEmpty) {
  TExParser p(nullptr);
  EXPECT_EQ(p.Expression(), "");
  EXPECT_EQ(p.Value(), 0);
  EXPECT_TRUE(p.PascalNumberformat());
  for (char v : std::string("ABCDEXYT")) {
    // Starts at 1, so the 0 expected next can only have been written by GetVariable through the
    // reference.
    Extended x = 1;
    ASSERT_TRUE(p.GetVariable(v, x));
    EXPECT_EQ(x, 0) << v;
  }
  EXPECT_EQ(p.Variables().Count(), 8);
  EXPECT_EQ(p.FunctionsOneParam().Count(), 27);
  EXPECT_EQ(p.FunctionsTwoParam().Count(), 7);
}

// The compiled list refers to the variables instead of holding their values, so a setter alone
// changes what the next Value() returns.
TEST(Parser, VariablesAreReadAtEachEvaluation) {
  TExParser p(nullptr);
  p.SetExpression("X*X");
  p.SetX(3);
  EXPECT_EQ(p.Value(), 9);
  p.SetX(4);
  EXPECT_EQ(p.Value(), 16) << "no recompilation needed";
  p.SetExpression("X");
  p.SetX(5);
  EXPECT_EQ(p.Value(), 5);
  p.SetExpression("");
  EXPECT_EQ(p.X(), 5) << "releasing the list leaves the variable";
  EXPECT_EQ(p.Value(), 0);
  // Each setter reaches its own cell.
  p.SetExpression("A+2*B+4*C+8*D+16*E+32*X+64*Y+128*T");
  // The weights are distinct powers of two, so with every variable at 1 the sum is 255. Two
  // setters writing one cell would leave another variable at its old value and change the sum.
  p.SetA(1), p.SetB(1), p.SetC(1), p.SetD(1), p.SetE(1), p.SetX(1), p.SetY(1), p.SetT(1);
  EXPECT_EQ(p.Value(), 255);
  // Clearing T takes away its weight of 128, and 255 - 128 = 127 shows that 't' reached the same
  // cell as SetT.
  EXPECT_TRUE(p.SetVariable('t', 0));
  EXPECT_EQ(p.Value(), 127) << "names are case-insensitive";
  EXPECT_FALSE(p.SetVariable('Q', 1));
}

// With no OnParserError set, the error reaches the caller. By then the new text is stored and the
// old list released, while the variables keep their values.
TEST(Parser, FailedCompilationWithoutHandler) {
  TExParser p(nullptr);
  p.SetExpression("X+1");
  p.SetX(1);
  EXPECT_EQ(p.Value(), 2);
  EXPECT_THROW(p.SetExpression("X+"), ESyntaxError);
  EXPECT_EQ(p.Expression(), "X+") << "the text that failed";
  EXPECT_EQ(p.Value(), 0) << "the old list is gone";
  EXPECT_EQ(p.X(), 1);
  p.SetExpression("X*3");
  EXPECT_EQ(p.Value(), 3) << "a new compilation works";
}

// With a handler set, SetExpression hands it the exception and returns normally, so a caller
// learns of the failure only through the handler. The list is gone here as well.
TEST(Parser, FailedCompilationWithHandler) {
  TExParser p(nullptr);
  int calls = 0;
  TCustomParser* sender = nullptr;
  std::string message, className;
  p.OnParserError = [&](TCustomParser* s, Exception& e) {
    ++calls;
    sender = s;
    message = e.what();
    className = e.ClassName();
  };
  p.SetExpression("X");
  EXPECT_NO_THROW(p.SetExpression("Q"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &p);
  EXPECT_EQ(className, "ESyntaxError");
  EXPECT_EQ(message, "Error parsing expression:\rQ");
  EXPECT_EQ(p.Value(), 0);
  p.SetExpression("");
  EXPECT_EQ(calls, 1) << "the empty text is no error";

  // A handler that raises lets its own exception out.
  p.OnParserError = [](TCustomParser*, Exception&) { throw std::runtime_error("mine"); };
  // The handler's exception reaches the caller in place of the syntax error, and the list has been
  // released before that, so Value() is 0 afterwards.
  EXPECT_THROW(p.SetExpression("1+"), std::runtime_error);
  EXPECT_EQ(p.Value(), 0);
}

// An error raised by Value() comes from the variables' current values and not from the list, so
// setting a better value is enough to evaluate again without compiling.
TEST(Parser, EvaluationErrorsLeaveTheListUsable) {
  TExParser p(nullptr);
  p.SetExpression("LN(X)");
  p.SetX(0);
  EXPECT_THROW(p.Value(), EZeroDivide);
  p.SetX(1);
  EXPECT_EQ(p.Value(), 0);
  p.SetExpression("X/Y");
  p.SetX(1);
  // Y has not been set yet and still holds its initial 0.
  EXPECT_THROW(p.Value(), EZeroDivide);
  p.SetY(4);
  EXPECT_EQ(p.Value(), 0.25);
}

TEST(Parser, InstancesAreIndependent) {
  TExParser p(nullptr), q(nullptr);
  p.SetExpression("X+1");
  q.SetExpression("X*10");
  p.SetX(1);
  q.SetX(2);
  EXPECT_EQ(p.Value(), 2);
  EXPECT_EQ(q.Value(), 20);
  // A failed compilation drops the list of q alone; p keeps its text, its list and its X.
  EXPECT_THROW(q.SetExpression("?"), ESyntaxError);
  EXPECT_EQ(p.Value(), 2);
  EXPECT_EQ(p.Expression(), "X+1");
}

TEST(Parser, RegistriesAreSortedAndCaseInsensitive) {
  // The base class registers no variables of its own; the eight letters come with TExParser.
  TCustomParser bare(nullptr);
  EXPECT_EQ(bare.Variables().Count(), 0);
  Extended u = 2, v = 3;
  bare.AddVariable("Velo", &u);
  bare.AddVariable("VELO", &v);
  EXPECT_EQ(bare.Variables().Count(), 1) << "a known name is re-pointed, not added";
  EXPECT_EQ(bare.Variables().Find("velo"), &v);
  bare.AddFunctionOneParam("twice", [](const OperationRecord& op) { *op.Result = 2 * *op.First; });
  // Unlike a variable, a function name that is already known is refused, whatever its case, and
  // the registry keeps its single entry.
  EXPECT_THROW(bare.AddFunctionOneParam("TWICE", nullptr), EMathParserError);
  EXPECT_EQ(bare.FunctionsOneParam().Count(), 1);
  bare.AddVariable("Alpha", &u);
  bare.AddVariable("beta", &u);
  // The order ignores case: by character codes "beta" would come after "Velo". The entry also
  // keeps the spelling of its first registration, although "VELO" re-pointed it later.
  EXPECT_EQ(bare.Variables()[0].Name, "Alpha");
  EXPECT_EQ(bare.Variables()[1].Name, "beta");
  EXPECT_EQ(bare.Variables()[2].Name, "Velo");
  // Registered names are part of the language, with whatever letters they have.
  bare.SetExpression("TWICE(velo)+alpha");
  // Velo was re-pointed to v = 3 and Alpha points to u = 2, so the result is 2 * 3 + 2 = 8.
  EXPECT_EQ(bare.Value(), 8);
  TExParser p(nullptr);
  EXPECT_EQ(p.Variables().IndexOf("t"), p.Variables().IndexOf("T"));
  EXPECT_GE(p.Variables().IndexOf("t"), 0);
}

TEST(Parser, UnusualNamesAreRecognisedLiterally) {
  // Names that hold operator words or characters switch the recognizers to
  // trying every split the grammar tries.
  TCustomParser bare(nullptr);
  Extended mode = 5, dx = 2;
  bare.AddVariable("MODE", &mode);
  bare.AddVariable("D.X", &dx);
  // Has to be split as MODE MOD D.X, giving 5 mod 2 = 1, although MOD also occurs at the very
  // start, inside the first name.
  bare.SetExpression("MODEMODD.X");
  EXPECT_EQ(bare.Value(), 1);
  bare.SetExpression("MODE-D.X*MODE");
  EXPECT_EQ(bare.Value(), -5);
}

TEST(Parser, OwnerDestroysItsComponents) {
  // Counts its own destruction in a variable that outlives the owner, so the count can be read
  // after the owner is gone.
  struct TProbe : TComponent {
    TProbe(TComponent* owner, int& deaths) : TComponent(owner), Deaths(deaths) {}
    ~TProbe() override { ++Deaths; }
    int& Deaths;
  };
  int deaths = 0;
  {
    TComponent owner(nullptr);
    auto* p = new TExParser(&owner);
    p->SetExpression("SIN(X)+1");
    new TProbe(&owner, deaths);
    auto* q = new TExParser(&owner);
    delete q;  // a component destroyed early leaves its owner's list
    EXPECT_EQ(p->Owner(), &owner);
  }
  EXPECT_EQ(deaths, 1);
}

class ParserNumberFormat : public TNumberFormatTest {};

TEST_F(ParserNumberFormat, FlagAndSeparator) {
  TExParser p(nullptr);
  FormatSettings().DecimalSeparator = ',';
  p.SetExpression("2.5");
  EXPECT_EQ(p.Value(), 2.5) << "the fixed format ignores the setting";
  EXPECT_THROW(p.SetExpression("2,5"), ESyntaxError);
  p.SetPascalNumberformat(false);
  // The refused text above left no list, and changing the flag does not compile the stored "2,5"
  // again.
  EXPECT_EQ(p.Value(), 0) << "the flag takes effect at the next assignment";
  p.SetExpression("2,5*2");
  EXPECT_EQ(p.Value(), 5);
  EXPECT_THROW(p.SetExpression("2.5"), ESyntaxError);
  // The comma is both decimal and argument separator here. Splitting at the first one gives 1 and
  // 5,2, so the maximum is 5.2; splitting at the second would give 1,5 and 2, and a maximum of 2.
  p.SetExpression("MAX(1,5,2)");
  EXPECT_EQ(Str(p.Value()), Str(5.2L)) << "the leftmost comma that leaves two expressions";
  // X is still 0, so this is 1 + (5 + 0) = 6. Read as one literal, 1E+5 would have given 100000.
  p.SetExpression("1E+5+X");
  EXPECT_EQ(p.Value(), 6) << "1E reads as 1 here, so the split is at the first +";
  EXPECT_THROW(p.SetExpression("1E99999"), ESyntaxError) << "an overflowing literal is just no number";
  // The flag is still off, so the next compilation follows the setting and the two separators
  // change roles.
  FormatSettings().DecimalSeparator = '.';
  p.SetExpression("2.5*2");
  EXPECT_EQ(p.Value(), 5);
  EXPECT_THROW(p.SetExpression("2,5"), ESyntaxError);
}

// Value counts only where Ok is true; a refused text must leave the caller's variable alone.
struct TConversionCase {
  const char* Text;
  char Separator;
  bool Ok;
  Extended Value;
};

TEST(NumberFormat, TextToExtended) {
  // Blanks around a number are accepted, but a tab or a blank inside it is not. An exponent
  // without digits counts as absent, and a lone separator reads as 0. Too large an exponent is
  // refused, while too small a one succeeds with 0.
  const TConversionCase cases[] = {
      {"2.5", '.', true, 2.5},     {" -2.5 ", '.', true, -2.5}, {"+1e3", '.', true, 1000},
      {"1E", '.', true, 1},         {"1e+", '.', true, 1},       {".5", '.', true, 0.5},
      {"5.", '.', true, 5},         {".", '.', true, 0},         {"2,5", ',', true, 2.5},
      {"2.5", ',', false, 0},       {"2,5", '.', false, 0},      {"", '.', false, 0},
      {"-", '.', false, 0},         {"E5", '.', false, 0},       {"1 000", '.', false, 0},
      {"1,000.5", '.', false, 0},   {"1e99999", '.', false, 0},  {"1e-99999", '.', true, 0},
      {"\t1", '.', false, 0},       {"0x10", '.', false, 0},     {"1.2.3", '.', false, 0},
      {"12abc", '.', false, 0},     {"-0", '.', true, -0.0L},
  };
  for (const TConversionCase& c : cases) {
    Extended v = 42;
    EXPECT_EQ(TryTextToExtended(c.Text, v, c.Separator), c.Ok) << '"' << c.Text << '"';
    if (c.Ok)
      EXPECT_EQ(Str(v), Str(c.Value)) << '"' << c.Text << '"';
    else
      EXPECT_EQ(v, 42) << "left unchanged";
  }
  // 0.1 has no exact binary form, so where Extended is wider than double, a conversion that went
  // through double would give a different value.
  EXPECT_EQ(Str([] {
              Extended v = 0;
              TryTextToExtended("0.1", v, '.');
              return v;
            }()),
            Str(0.1L))
      << "rounded to the nearest Extended";
}

}  // namespace
