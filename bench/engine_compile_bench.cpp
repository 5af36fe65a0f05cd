// Compile time of the expression engine: typical expressions, and long valid
// and invalid texts of up to 10,000 characters, each first checked to end the
// way it must (compiled, or refused with the expected exception class).
#include <string>
#include <vector>

#include "bench/benchmain.h"
#include "engine/parser.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// ((A+A)+(A+A))+... of 2^depth leaves, each leaf the text given.
std::string BalancedSum(const std::string& leaf, int depth) {
  if (depth == 0) return leaf;
  const std::string half = BalancedSum(leaf, depth - 1);
  return "(" + half + ")+(" + half + ")";
}

// Characters a user could type (no blanks, so the recognizers see all of it),
// drawn from a fixed seed; brackets left out so the balance check passes.
std::string Garbage(std::size_t length, uint32_t seed) {
  static const char kAlphabet[] = "XYTABE0123456789.+-*/^,DIVMODSINCOSPI";
  std::string text(length, 'X');
  for (char& c : text) {
    seed = seed * 1664525u + 1013904223u;
    c = kAlphabet[(seed >> 16) % (sizeof kAlphabet - 1)];
  }
  return text;
}

struct TCompileCase {
  std::string Name;
  std::string Text;
  std::string Outcome;  // "ok" or the exception class expected
  bool Typical;         // typical expression: target 50 us; else 10 ms
};

std::vector<TCompileCase> CompileCases() {
  std::vector<TCompileCase> cases = {
      {"x^2+1", "x^2+1", "ok", true},
      {"2*x+1", "2*x+1", "ok", true},
      {"sin(x)*x^2+3*x-1", "sin(x)*x^2+3*x-1", "ok", true},
      {"sqrt(x*x+1)/(1+exp(-x))", "sqrt(x*x+1)/(1+exp(-x))", "ok", true},
      {"((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))", "((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))", "ok", true},
      {"x^2.5+x^1.5", "x^2.5+x^1.5", "ok", true},
      {"polynomial of 40 operations",
       "0.125*x+0.25*x^2+0.375*x^3+0.5*x^4+0.625*x^5+0.75*x^6+0.875*x^7+1*x^8+1.125*x^9+1.25*x^10+"
       "1.375*x^11+1.5*x^12+1.625*x^13+1.75*x^14",
       "ok", true},
      {"degree-mode sine", "SIN(0.017453292519943*(T))*A+COS(0.017453292519943*(T))*B", "ok", true},
      {"20 nested SIN", Repeat("SIN(", 20) + "X" + Repeat(")", 20), "ok", true},
  };
  cases.push_back({"balanced sum of 64", BalancedSum("X", 6), "ok", false});
  // Long texts, each at most 10,000 characters.
  cases.push_back({"4999 subtractions X-X-...", Repeat("X-", 4999) + "X", "ETooManyNestings", false});
  cases.push_back({"4999 additions 1+1+...", Repeat("1+", 4999) + "1", "ETooManyNestings", false});
  cases.push_back({"4999 multiplications", Repeat("X*", 4999) + "X", "ETooManyNestings", false});
  cases.push_back({"2499 DIV", Repeat("XDIV", 2499) + "X", "ETooManyNestings", false});
  cases.push_back({"2499 MOD", Repeat("XMOD", 2499) + "X", "ETooManyNestings", false});
  cases.push_back({"4999 powers X^X^...", Repeat("X^", 4999) + "X", "ESyntaxError", false});
  cases.push_back({"4999 nested brackets around X", Repeat("(", 4999) + "X" + Repeat(")", 4999), "ok", false});
  cases.push_back(
      {"4997 nested brackets, then +1", Repeat("(", 4997) + "X" + Repeat(")", 4997) + "+1", "ok", false});
  cases.push_back({"1+ then 4997 nested brackets", "1+" + Repeat("(", 4997) + "X" + Repeat(")", 4997), "ok", false});
  cases.push_back({"4999 nested brackets around X+", Repeat("(", 4999) + "X+" + Repeat(")", 4999),
                   "ESyntaxError", false});
  cases.push_back({"3333 brackets (X)*(X)*...", Repeat("(X)*", 2499) + "(X)", "ETooManyNestings", false});
  cases.push_back({"1999 nested SIN(", Repeat("SIN(", 1999) + "X" + Repeat(")", 1999), "ETooManyNestings", false});
  cases.push_back({"3333 nested negations -(-(...", Repeat("-(", 3333) + "X" + Repeat(")", 3333), "ETooManyNestings", false});
  cases.push_back({"number of 10,000 digits", "0." + std::string(9998, '7'), "ok", false});
  cases.push_back({"balanced sum of 64 long numbers", BalancedSum("1." + std::string(140, '3'), 6), "ok", false});
  cases.push_back({"balanced sum of 128", BalancedSum("X", 7), "EExpressionTooComplex", false});
  // Number literals just below and just above 64 characters, where the
  // recognizers stop trusting a literal not to overflow.
  cases.push_back({"balanced sum of 128 numbers of 62 chars", BalancedSum("1." + std::string(60, '3'), 7),
                   "EExpressionTooComplex", false});
  cases.push_back({"balanced sum of 128 numbers of 65 chars", BalancedSum("1." + std::string(63, '3'), 7),
                   "EExpressionTooComplex", false});
  cases.push_back({"balanced sum of 128 numbers of 72 chars", BalancedSum("1." + std::string(70, '3'), 7),
                   "EExpressionTooComplex", false});
  cases.push_back({"garbage 10,000", Garbage(10000, 1), "", false});
  cases.push_back({"garbage 10,000 (other seed)", Garbage(10000, 2), "", false});
  cases.push_back({"unbalanced brackets", Repeat("(X", 5000), "EMissMatchingBracket", false});
  cases.push_back({"blank in the middle", Repeat("X+", 2500) + " " + Repeat("X+", 2499) + "X",
                   "EExpressionHasBlanks", false});
  return cases;
}

// "ok" or the class of the exception that refused the text.
std::string Outcome(TExParser& parser, const std::string& text) {
  try {
    parser.SetExpression(text);
    return "ok";
  } catch (Exception& e) {
    return e.ClassName();
  }
}

void BM_Compile(benchmark::State& state, const TCompileCase& c) {
  if (c.Text.size() > 10000) {
    state.SkipWithError("text longer than 10,000 characters");
    return;
  }
  TExParser parser(nullptr);
  const std::string outcome = Outcome(parser, c.Text);
  // Garbage may end in any refusal, but must not compile.
  if (c.Outcome.empty() ? outcome == "ok" : outcome != c.Outcome) {
    state.SkipWithError(("ended as " + outcome + ", expected " + (c.Outcome.empty() ? "a refusal" : c.Outcome)).c_str());
    return;
  }
  for (auto _ : state) {
    try {
      parser.SetExpression(c.Text);
    } catch (Exception& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
  state.SetLabel(std::to_string(c.Text.size()) + " chars, " + outcome);
}

const bool kRegistered = [] {
  static const std::vector<TCompileCase> cases = CompileCases();
  for (const TCompileCase& c : cases) {
    const std::string name = "Compile/" + c.Name;
    benchmark::RegisterBenchmark(name.c_str(), BM_Compile, c);
    TComparison row;
    row.Table = "Engine: compile time (typical expressions; texts of up to 10,000 characters)";
    row.Case = c.Name;
    row.Note = std::to_string(c.Text.size()) + " chars, " + (c.Outcome.empty() ? "refused" : c.Outcome);
    row.Ours = name;
    row.Limit = c.Typical ? 50e3 : 10e6;
    AddComparison(row);
  }
  return true;
}();

}  // namespace
