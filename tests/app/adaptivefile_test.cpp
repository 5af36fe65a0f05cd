// The Adaptive key of a chart file: read as an integer flag, written after
// Title only when on or when the file holds it already.
#include <gtest/gtest.h>

#include "tests/app/statefixture.h"

using AdaptiveFileTest = StateTest;

namespace {

std::string Section(const std::string& name, const std::string& extra) {
  return "[" + name + "]\r\nExpressionText=x\r\nConstantText=\r\nMinV=-10\r\nMaxV=10\r\nAutoScale=1\r\n"
         "LeftScaleMin=-10\r\nLeftScaleMax=10\r\nNbrPoints=100\r\nAnglesInDegrees=0\r\nTitle=t\r\n" + extra;
}

}  // namespace

TEST_F(AdaptiveFileTest, ReadsAsAnIntegerFlagOffWhenMissingOrNoInteger) {
  const struct {
    const char* Line;
    bool Adaptive;
  } cases[] = {{"", false}, {"Adaptive=1\r\n", true}, {"Adaptive=0\r\n", false}, {"Adaptive=2\r\n", true},
               {"Adaptive=yes\r\n", false}, {"Adaptive=\r\n", false}, {"adaptive=0x1\r\n", true}};
  for (const auto& c : cases) {
    WriteFile(Dir.File("a.grf"), Section("Expression1", c.Line) + Section("expression2", ""));
    State.LoadChart(Dir.File("a.grf"));
    EXPECT_EQ(State.Definition1->Adaptive, c.Adaptive) << c.Line;
    EXPECT_FALSE(State.Definition2->Adaptive);
  }
}

TEST_F(AdaptiveFileTest, WrittenAfterTitleOnlyWhenOnOrAlreadyThere) {
  // A file of before keeps its bytes.
  const std::string before = Section("Expression1", "") + Section("expression2", "");
  WriteFile(Dir.File("old.grf"), before);
  State.LoadChart(Dir.File("old.grf"));
  State.SaveChart(Dir.File("old.grf"));
  EXPECT_EQ(ReadFile(Dir.File("old.grf")), before);

  // Switched on: the eleventh key; switched off again, it stays as "0".
  State.Definition1->Adaptive = true;
  State.SaveChart(Dir.File("old.grf"));
  EXPECT_EQ(ReadFile(Dir.File("old.grf")), Section("Expression1", "Adaptive=1\r\n") + Section("expression2", ""));
  State.Definition1->Adaptive = false;
  State.SaveChart(Dir.File("old.grf"));
  EXPECT_EQ(ReadFile(Dir.File("old.grf")), Section("Expression1", "Adaptive=0\r\n") + Section("expression2", ""));

  // A new file of an adaptive curve.
  State.Definition2->Adaptive = true;
  State.SaveChart(Dir.File("new.grf"));
  EXPECT_EQ(ReadFile(Dir.File("new.grf")), Section("Expression1", "") + Section("expression2", "Adaptive=1\r\n"));
}
