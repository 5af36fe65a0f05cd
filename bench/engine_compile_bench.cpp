// Compile time of the expression engine: typical expressions, and long valid
// and invalid texts of up to 10,000 characters, each first checked to end the
// way it must (compiled, or refused with the expected exception class).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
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

// Structured random texts as a careless user or a paste could produce them:
// numbers (a quarter of them 20 to 57 digits, some with exponents), variables,
// PI, the seven operators, bracketed groups and calls, brackets always balanced.
struct TTextGenerator {
  uint64_t State;
  explicit TTextGenerator(uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 7) {}
  int Next(int n) {
    State ^= State << 13; State ^= State >> 7; State ^= State << 17;
    return static_cast<int>((State >> 11) % static_cast<uint64_t>(n));
  }
  std::string Number() {
    const int length = Next(4) == 0 ? 20 + Next(38) : 1 + Next(8);
    std::string s(length, '0');
    for (char& c : s) c = static_cast<char>('0' + Next(10));
    if (Next(2)) s.insert(static_cast<std::size_t>(Next(length)), ".");
    if (Next(6) == 0) s += "E" + std::to_string(Next(40) - 20);
    return s;
  }
  std::string Atom() {
    switch (Next(5)) {
      case 1: return "X";
      case 2: return "PI";
      case 3: return "T";
      default: return Number();
    }
  }
  std::string Text(int budget, int depth = 0) {
    static const char* const kOperators[] = {"+", "-", "*", "/", "^", "DIV", "MOD"};
    static const char* const kCalls[] = {"SIN(", "COS(", "SQRT(", "EXP(", "LN(", "MAX(", "POWER("};
    // Operands joined by operators; every piece fits, so brackets stay balanced.
    std::string s;
    for (;;) {
      const int k = Next(10), room = budget - static_cast<int>(s.size());
      std::string piece;
      if (k < 2 && depth < 400 && room > 10)
        piece = "(" + Text(std::min(room - 2, 50 + Next(3000)), depth + 1) + ")";
      else if (k < 3 && depth < 400 && room > 16)
        piece = kCalls[Next(7)] + Text(std::min(room - 8, 50 + Next(2000)), depth + 1) + ")";
      else
        piece = Atom();
      if (static_cast<int>(piece.size()) > room) piece = "X";
      if (static_cast<int>(piece.size()) > room) break;
      s += piece;
      const char* op = kOperators[Next(7)];
      if (static_cast<int>(s.size() + std::strlen(op)) + 1 > budget) break;
      s += op;
    }
    if (!s.empty() && !(std::isalnum(static_cast<unsigned char>(s.back())) || s.back() == ')' || s.back() == '.')) s.pop_back();
    return s;
  }
};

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
  // Seeds 36, 145 and 41 were the slowest of the first 300; seed 1 a plain one.
  // Which error refuses them is the differential tests' business: here only
  // that they are refused.
  for (uint64_t seed : {1, 36, 41, 145})
    cases.push_back(
        {"structured random text, seed " + std::to_string(seed), TTextGenerator(seed).Text(10000), "", false});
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
