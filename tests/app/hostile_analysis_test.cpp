// Texts nobody types by hand, through the two analyses and the recompute: each
// ends in a message or a chart. How the time grows with the length is measured
// in bench/analysis_bench.cpp.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/statefixture.h"

namespace {

class HostileAnalysisTest : public StateTest {};

TEST_F(HostileAnalysisTest, ConstantsTextOfAHundredThousandEquations) {
  std::string text;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWZ";
  for (int i = 0; i < 100000; ++i) text += std::string(1, letters[i % letters.size()]) + "=" + std::to_string(i) + "; ";
  TExpression& d = *State.Definition1;
  d.ParseConstants(text);
  EXPECT_FALSE(d.Invalid);
  EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{"Only 5 constants allowed, extras ignored"});
  ASSERT_EQ(d.ConstList.size(), 5u);
  EXPECT_EQ(d.FindConstant('E')->ConstValue, 4);

  // One malformed equation at the very end still makes the whole text invalid.
  Dialogs.Messages.clear();
  d.ParseConstants(text + "x=1");
  EXPECT_TRUE(d.Invalid);
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(d.ConstList.size(), 5u);
}

TEST_F(HostileAnalysisTest, MegabyteDefinitionsInDegreeMode) {
  // Every call's argument wrapped, in one pass over the text.
  std::string calls;
  while (calls.size() < (1u << 20)) calls += "sin(x)+cos(x)-";
  calls += "x";
  TExpression& d = *State.Definition1;
  d.AnglesInDegrees = true;
  d.ParseExpression(calls);
  EXPECT_FALSE(d.Invalid);
  const std::string wrapped = "SIN(0.017453292519943*(T))+COS(0.017453292519943*(T))-";
  EXPECT_EQ(d.YText.compare(0, wrapped.size(), wrapped), 0);
  EXPECT_EQ(d.YText.size(), calls.size() + (calls.size() / 14) * 2 * 20);

  // Nested a hundred thousand deep, and left open at the end.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "sin(";
  nested += "x";
  d.ParseExpression(nested);
  EXPECT_EQ(d.YText.size(), nested.size() + 100000 * 20);
  // Each factor's bracket closed at the end; the calls' own stay open.
  EXPECT_EQ(d.YText.find_last_not_of(')'), d.YText.size() - 100001);
  EXPECT_EQ(d.YText[d.YText.size() - 100001], 'T');

  // The recompute refuses such texts with the compiler's messages.
  d.Defined = true;
  d.NbrPoints = 5;
  for (const std::string& text : {calls, nested}) {
    d.ParseExpression(text);
    try {
      State.RecomputeChart();
      ADD_FAILURE() << "compiled a text far beyond the compiler's limits";
    } catch (const EMathParserError& e) {
      SUCCEED() << e.what();
    }
    EXPECT_TRUE(Chart.Series1.Points.empty());
  }
}

}  // namespace
