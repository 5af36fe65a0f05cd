// The block evaluator against the point-by-point run on thousands of random
// texts: a block is accepted exactly when no point of it raises, and then every
// value is the point-by-point value to the bit.
#include "engine/blockeval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/blockeval_x87.h"
#include "engine/parser.h"
#include "engine_test_util.h"

namespace {

constexpr std::size_t kBlock = TBlockEvaluator::kBlockSize;

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Random well-formed texts over T, A and B with every operation kind, most
// built-ins, and constants that drive some points into errors.
class TTextMaker {
 public:
  explicit TTextMaker(uint32_t seed) : FRng(seed) {}

  std::string Make() {
    FOperations = 0;
    return Term(Pick(2, 6));
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRng); }

  std::string Leaf() {
    static const char* const leaves[] = {"T", "T", "T", "A", "B", "0", "1", "2", "3", "0.5", "0.1", "PI",
                                         "1E300", "1E-300", "1E4000", "1E-4940", "7", "2.5", "1E19"};
    return leaves[Pick(0, std::size(leaves) - 1)];
  }

  std::string Term(int depth) {
    if (depth == 0 || FOperations > 24 || Pick(0, 5) == 0) return Leaf();
    ++FOperations;
    const std::string a = "(" + Term(depth - 1) + ")";
    static const char* const calls1[] = {"SIN", "COS", "TAN", "SINH", "COSH", "ARCTAN", "ARCSIN", "ARCCOS",
                                         "FACT", "COTAN", "EXP", "LN", "LOG10", "LOG2", "SQR", "SQRT",
                                         "ABS", "TRUNC", "CEIL", "FLOOR", "HEAV", "SIGN", "ZERO", "PH"};
    static const char* const calls2[] = {"MAX", "MIN", "COMBO", "POWER", "INTPOWER", "LOGN", "ARG"};
    static const char* const binary[] = {"+", "-", "*", "/", "+", "-", "*", "/", "MOD", "DIV", "^"};
    static const char* const powers[] = {"^2", "^3", "^4", "^5", "^-3", "^0", "^14", "^-1", "^1", "^-2147483648", "^2147483647", "^37"};
    switch (Pick(0, 9)) {
      case 0:
        return "-" + a;
      case 1:
        return a + powers[Pick(0, std::size(powers) - 1)];
      case 2:
        return std::string(calls1[Pick(0, std::size(calls1) - 1)]) + a;
      case 3:
        return std::string(calls2[Pick(0, std::size(calls2) - 1)]) + "(" + Term(depth - 1) + "," +
               Term(depth - 1) + ")";
      default:
        return a + binary[Pick(0, std::size(binary) - 1)] + "(" + Term(depth - 1) + ")";
    }
  }

  std::mt19937 FRng;
  int FOperations = 0;
};

// Values of T that meet the domains' edges: zero, signs, integers, halves,
// huge and tiny magnitudes, and plain values between.
std::vector<Extended> Inputs(std::mt19937& rng, bool plainOnly) {
  static const Extended special[] = {0,     -0.0L, 1,       -1,      2,      0.5L,    -3,
                                     1e10L, -1e10L, 1e2000L, 1e-4000L, 11356.6L, 1e19L, 3.14159265358979323846L};
  std::vector<Extended> v(kBlock);
  std::uniform_real_distribution<double> plain(-10, 10);
  for (Extended& t : v) {
    const int pick = plainOnly ? 1 : std::uniform_int_distribution<int>(0, 3)(rng);
    t = pick == 0 ? special[std::uniform_int_distribution<int>(0, std::size(special) - 1)(rng)] : plain(rng);
  }
  return v;
}

// Both ways of running the fused programs: machine code (made from the second
// run of an evaluator on, the first runs the threaded handlers), and the
// threaded handlers alone, as where the system refuses executable memory.
class TBlockEvaluatorBothWays : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { SetX87MachineCodeEnabled(GetParam()); }
  void TearDown() override { SetX87MachineCodeEnabled(true); }
};

TEST_P(TBlockEvaluatorBothWays, AgreesWithPointByPointOnRandomTexts) {
  TTextMaker maker(20261222);
  std::mt19937 rng(7);
  TExParser parser(nullptr);
  int compiled = 0, acceptedBlocks = 0, refusedBlocks = 0;
  for (int text = 0; text < 3000; ++text) {
    const std::string s = maker.Make();
    try {
      parser.SetExpression(s);
    } catch (const Exception&) {
      continue;  // beyond the compiler's limits
    }
    ++compiled;
    parser.SetA(std::uniform_real_distribution<double>(-4, 4)(rng));
    parser.SetB(text % 3 == 0 ? 0 : 2.0L / 3);
    TBlockEvaluator block(parser, "T");
    ASSERT_TRUE(block.Blockable()) << s;
    // Full blocks of values at the domains' edges and of plain ones, and a short
    // block, so the end of a run is not always the end of a block.
    const std::vector<Extended> edgy = Inputs(rng, false), plain = Inputs(rng, true);
    for (int run = 0; run < 3; ++run) {
      const std::vector<Extended>& in = run == 1 ? plain : edgy;
      const std::size_t count = run == 2 ? 1 + text % 37 : kBlock;
      std::vector<Extended> out(count);
      const bool accepted = block.Run(in.data(), out.data(), count);
      bool raised = false;
      for (std::size_t i = 0; i < count && !raised; ++i) {
        parser.SetT(in[i]);
        try {
          const Extended want = parser.Value();
          ASSERT_TRUE(!accepted || SameBits(out[i], want))
              << s << " at T=" << Str(in[i]) << ": block " << Str(out[i]) << ", point by point " << Str(want);
        } catch (const Exception& e) {
          raised = true;
          ASSERT_FALSE(accepted) << s << " raises " << e.ClassName() << " at T=" << Str(in[i])
                                 << " but the block was accepted";
        }
      }
      ASSERT_EQ(accepted, !raised) << s << ": a block without any error was refused";
      (accepted ? acceptedBlocks : refusedBlocks)++;
    }
  }
  // The texts must reach both outcomes often, or the comparison proves little.
  EXPECT_GT(compiled, 2500);
  EXPECT_GT(acceptedBlocks, 1000);
  EXPECT_GT(refusedBlocks, 500);
  std::printf("%d texts compiled, %d blocks accepted, %d refused\n", compiled, acceptedBlocks, refusedBlocks);
}

// Cells other than the block's variable are read as they are at each run, in
// both of the forms a constant operand takes (a double exactly, or not).
TEST(BlockEvaluator, ReadsTheOtherCellsAtEachRun) {
  TExParser parser(nullptr);
  parser.SetExpression("(T+A)*(A-T)/A+(2-A)");
  TBlockEvaluator block(parser, "T");
  const Extended in[3] = {1, -2.5L, 1e-3000L};
  for (Extended a : {Extended(2), Extended(1) / 3, Extended(-7e300L)}) {
    parser.SetA(a);
    Extended out[3];
    ASSERT_TRUE(block.Run(in, out, 3));
    for (int i = 0; i < 3; ++i) {
      parser.SetT(in[i]);
      EXPECT_TRUE(SameBits(out[i], parser.Value())) << "A=" << Str(a) << " T=" << Str(in[i]);
    }
  }
}

// One value holder, an empty list, and a text that does not read T.
TEST(BlockEvaluator, ListsWithoutOperationsOnT) {
  struct TCase {
    const char* Text;
    Extended Want[2];  // for T = 4 and T = -1
  } cases[] = {
      {"T", {4, -1}},
      {"A", {5, 5}},
      {"2.5", {2.5L, 2.5L}},
      {"", {0, 0}},
      {"A*3", {15, 15}},
  };
  TExParser parser(nullptr);
  parser.SetA(5);
  for (const TCase& c : cases) {
    parser.SetExpression(c.Text);
    TBlockEvaluator block(parser, "T");
    const Extended in[2] = {4, -1};
    Extended out[2];
    ASSERT_TRUE(block.Run(in, out, 2)) << c.Text;
    EXPECT_TRUE(SameBits(out[0], c.Want[0]) && SameBits(out[1], c.Want[1])) << c.Text;
  }
}

TEST(BlockEvaluator, RandomDrawsStayPointByPoint) {
  TExParser parser(nullptr);
  for (const char* text : {"RND(T)", "T+RANDOM(0)*2", "MAX(T,RND(10))"}) {
    parser.SetExpression(text);
    EXPECT_FALSE(TBlockEvaluator(parser, "T").Blockable()) << text;
  }
  parser.SetExpression("ARCSIN(T)+ARCCOS(T*3)");
  EXPECT_TRUE(TBlockEvaluator(parser, "T").Blockable()) << "clamping works on a copy, not on the cell";
}

// A product of 256 factors as a tree of depth 8 needs nine x87 registers, one
// more than there are: the evaluator must store a part and still agree. The
// four quarters start at staggered levels (chains of negations) so that no
// level holds more operations than the compiler allows.
std::string Perfect(int depth) {
  return depth == 1 ? "(T+1)" : "(" + Perfect(depth - 1) + "*" + Perfect(depth - 1) + ")";
}
std::string Delayed(const std::string& text, int negations) {
  std::string s = text;
  for (int i = 0; i < negations; ++i) s = "-(" + s + ")";
  return "(" + s + ")";
}

TEST_P(TBlockEvaluatorBothWays, TreesDeeperThanTheRegisterStack) {
  const std::string quarter = Perfect(6);
  TExParser parser(nullptr);
  parser.SetExpression("(" + quarter + "*" + Delayed(quarter, 2) + ")*(" + Delayed(quarter, 4) + "*" +
                       Delayed(quarter, 6) + ")");
  ASSERT_GT(parser.Operations().Count(), 255u);
  TBlockEvaluator block(parser, "T");
  std::vector<Extended> in(kBlock), out(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) in[i] = -0.5L + static_cast<Extended>(i) / kBlock;
  for (int run = 0; run < 2; ++run) {  // machine code is made for the second run
    ASSERT_TRUE(block.Run(in.data(), out.data(), kBlock));
    for (std::size_t i = 0; i < kBlock; ++i) {
      parser.SetT(in[i]);
      ASSERT_TRUE(SameBits(out[i], parser.Value())) << "T=" << Str(in[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BlockEvaluator, TBlockEvaluatorBothWays, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "MachineCode" : "Threaded";
                         });

}  // namespace
