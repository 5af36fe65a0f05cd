/*
 * Checks how the two curve definitions of a chart are saved to a file and loaded back, down to the
 * exact bytes. Each test fills the definitions or writes a file by hand, then goes through
 * State.SaveChart or State.LoadChart. A load also analyzes and recomputes the curves, so the
 * series, the dialog messages and the caption can be checked right after it. A save merges into a
 * file that is already there, so tests that expect exact contents start from a new or removed
 * file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/inifile.h"
#include "tests/app/statefixture.h"

namespace {

// Compared byte for byte with a saved file, so the CR LF line ends, the order of the keys and the
// small e of the second section all count. It also serves as the old content that a failed save
// must leave alone.
const char* const kExampleFile =
    "[Expression1]\r\n"
    "ExpressionText=x^2+1\r\n"
    "ConstantText=a=1; k=1.5\r\n"
    "MinV=-10\r\n"
    "MaxV=10\r\n"
    "AutoScale=1\r\n"
    "LeftScaleMin=-10\r\n"
    "LeftScaleMax=10\r\n"
    "NbrPoints=100\r\n"
    "AnglesInDegrees=1\r\n"
    "Title=Parabola\r\n"
    "[expression2]\r\n"
    "ExpressionText=X=cos(t); Y=sin(t)\r\n"
    "ConstantText=\r\n"
    "MinV=0\r\n"
    "MaxV=6.3\r\n"
    "AutoScale=1\r\n"
    "LeftScaleMin=-10\r\n"
    "LeftScaleMax=10\r\n"
    "NbrPoints=200\r\n"
    "AnglesInDegrees=0\r\n"
    "Title=Circle\r\n";

// Compares the settings through the base type, then the state the analysis derives from them: the
// default x^2 must have been turned into the parser text T^2.
void ExpectDefaults(const TExpression& d) {
  const TCurveSettings defaults{.ExpressionText = "x^2", .ConstantText = "", .MinV = -10, .MaxV = 10,
                                .AutoScale = true, .LeftScaleMin = -10, .LeftScaleMax = 10, .NbrPoints = 100,
                                .AnglesInDegrees = true, .Title = ""};
  EXPECT_EQ(static_cast<const TCurveSettings&>(d), defaults);
  EXPECT_TRUE(d.Defined);
  EXPECT_FALSE(d.Invalid);
  EXPECT_EQ(d.YText, "T^2");
}

// The key names of one section of a chart file, in the file's order.
std::vector<std::string> KeysOfSection(const std::string& text, const std::string& section) {
  std::vector<std::string> keys;
  std::istringstream lines(text);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    // getline cuts at LF only, so the CR of a CR LF line end is still there and would make the
    // header comparison fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each header switches the section on or off. The comparison minds capitals, so callers pass
    // the name just as the file spells it.
    if (line.starts_with('[')) inside = line == "[" + section + "]";
    else if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
  }
  return keys;
}

}  // namespace

class ChartFileTest : public StateTest {
 protected:
  // A member, so the decimal point is in force for the whole of each test; a test that needs the
  // comma sets its own on top.
  TDecimalSeparator Point{'.'};
};

TEST_F(ChartFileTest, SavingANewFileWritesBothSectionsInKeyOrder) {
  Define(*State.Definition1, {.Definition = "x^2+1", .Constants = "a=1; k=1.5", .Title = "Parabola", .Degrees = true});
  Define(*State.Definition2, {.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.3, .NbrPoints = 200,
                              .Title = "Circle"});
  // Set by hand, so that finding it false below shows that the save cleared it.
  State.Modified = true;
  const std::string path = Dir.File("example.grf");
  State.SaveChart(path);
  EXPECT_EQ(ReadFile(path), kExampleFile);
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(State.FileName, path);
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: example.grf");
}

// The key table is the file: a save writes its keys in its order, each into
// and out of its own field.
TEST_F(ChartFileTest, ASaveWritesTheKeyTableInOrderAndEachKeyReadsBackIntoItsField) {
  // Both lists follow the order of CurveKeys: the keys written in every save, and all keys
  // including those written only under a condition.
  std::vector<std::string> always, every;
  for (const TCurveKey& key : CurveKeys) {
    if (key.Written == TWritten::Always) always.push_back(key.Name);
    every.push_back(key.Name);
  }
  const struct {
    const char* Reason;
    TCurveSettings Settings;
    const std::vector<std::string>& Keys;
  } cases[] = {
      {"every key as a missing key reads", MissingKeySettings(), always},
      {"every key set", AllKeysSet(), every},
  };
  for (const auto& c : cases) {
    const std::string path = Dir.File("keys.grf");
    // A save keeps keys the file already holds, so a file left from the case before would
    // influence which keys appear and where.
    std::filesystem::remove(path);
    // Assigning through the base type replaces the settings only and leaves the rest of each
    // TExpression as it was.
    for (TExpression* d : {State.Definition1.get(), State.Definition2.get()})
      static_cast<TCurveSettings&>(*d) = c.Settings;
    State.SaveChart(path);
    const std::string text = ReadFile(path);
    EXPECT_EQ(KeysOfSection(text, "Expression1"), c.Keys) << c.Reason << "\n" << text;
    EXPECT_EQ(KeysOfSection(text, "expression2"), c.Keys) << c.Reason;
    State.LoadChart(path);
    EXPECT_EQ(static_cast<const TCurveSettings&>(*State.Definition1), c.Settings) << c.Reason;
    EXPECT_EQ(static_cast<const TCurveSettings&>(*State.Definition2), c.Settings) << c.Reason;
  }
}

// Both titles are empty by default, and so no legend is shown.
TEST_F(ChartFileTest, AMissingOrEmptyFileGivesTheDefaults) {
  WriteFile(Dir.File("empty.grf"), "");
  for (const char* name : {"missing.grf", "empty.grf"}) {
    State.LoadChart(Dir.File(name));
    ExpectDefaults(*State.Definition1);
    ExpectDefaults(*State.Definition2);
    EXPECT_EQ(Chart.Series1.Points.size(), 100u);
    EXPECT_EQ(Chart.Series2.Points.size(), 100u);
    EXPECT_FALSE(Chart.LegendVisible);
  }
}

// A value that does not parse falls back to its key's default, and the load goes on without a
// message: MinV=-0,5 gives -10, while MaxV=3 on the next line is taken.
TEST_F(ChartFileTest, ReadingRulesOfTheSections) {
  WriteFile(Dir.File("odd.grf"),
            "[Expression1]\n"
            "ExpressionText=  y = x+1  \n"
            "AutoScale=true\n"
            "AnglesInDegrees=2\n"
            "NbrPoints=0x10\n"
            "MinV=-0,5\n"
            "MaxV=3\n"
            "Title=\"  quoted  \"\n");
  State.LoadChart(Dir.File("odd.grf"));
  const TExpression& d1 = *State.Definition1;
  EXPECT_EQ(d1.ExpressionText, "y = x+1");
  EXPECT_TRUE(d1.AutoScale);
  // The key is a flag, and any integer but 0 turns it on, here 2.
  EXPECT_TRUE(d1.AnglesInDegrees);
  // 0x10 is read as hexadecimal.
  EXPECT_EQ(d1.NbrPoints, 16);
  EXPECT_EQ(d1.MinV, -10) << "a comma where the point is the separator";
  EXPECT_EQ(d1.MaxV, 3);
  // The quotes are removed but protect the blanks inside them; the unquoted ExpressionText above
  // loses its outer blanks.
  EXPECT_EQ(d1.Title, "  quoted  ");
  ExpectDefaults(*State.Definition2);
  EXPECT_EQ(Chart.Series2.Points.size(), 100u) << "a missing section plots x^2";
  EXPECT_TRUE(Dialogs.Messages.empty());
}

// The reverse of the point rule: -0,5 is now a number, and MaxV=0.5 is the one that falls back to
// its default, 10.
TEST_F(ChartFileTest, CommaSeparatorReadsCommaFiles) {
  TDecimalSeparator comma(',');
  WriteFile(Dir.File("comma.grf"), "[Expression1]\nMinV=-0,5\nMaxV=0.5\n");
  State.LoadChart(Dir.File("comma.grf"));
  EXPECT_EQ(State.Definition1->MinV, -0.5);
  EXPECT_EQ(State.Definition1->MaxV, 10);
}

// An empty key differs from a missing one: without ExpressionText the section would plot x^2, with
// an empty one it plots nothing.
TEST_F(ChartFileTest, AnEmptyExpressionTextLeavesTheSeriesUndefined) {
  WriteFile(Dir.File("one.grf"), "[Expression1]\nExpressionText=\nTitle=t\n[expression2]\nExpressionText=x\n");
  State.LoadChart(Dir.File("one.grf"));
  EXPECT_FALSE(State.Definition1->Defined);
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(State.Definition2->Defined);
  EXPECT_TRUE(Chart.LegendVisible) << "series 1 keeps its title";
}

// Both messages belong to series 1, the constant's first and then the one about the expression.
// Series 2 is still analyzed and plotted with its 100 points.
TEST_F(ChartFileTest, AnalysisMessagesComeDuringTheLoadAndItGoesOn) {
  WriteFile(Dir.File("bad.grf"),
            "[Expression1]\nExpressionText=x=t^2\nConstantText=x=1\n[expression2]\nExpressionText=x+1\n");
  State.LoadChart(Dir.File("bad.grf"));
  EXPECT_EQ(Dialogs.Messages, (std::vector<std::string>{kConstantFormMessage, kXNeedsYMessage}));
  EXPECT_TRUE(State.Definition1->Invalid);
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_EQ(Chart.Series2.Points.size(), 100u);
}

// The first value is ln(0), so the recompute throws out of LoadChart. File name, folder and
// caption must already be set by then, as they describe the file that was read.
TEST_F(ChartFileTest, ARecomputeErrorEndsTheLoadWithTheStateSet) {
  const std::string path = Dir.File("sub/err.grf");
  std::filesystem::create_directory(Dir.File("sub"));
  WriteFile(path, "[Expression1]\nExpressionText=ln(x)\nMinV=0\n");
  State.Modified = false;
  EXPECT_THROW(State.LoadChart(path), EMathError);
  EXPECT_EQ(State.FileName, path);
  EXPECT_EQ(State.ChartFolder, Dir.File("sub/"));
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: err.grf");
  EXPECT_FALSE(State.Modified);
}

// Keys are replaced where they stand, missing keys join the existing section, and a missing
// section goes to the end of the file. Section and key names match without regard to capitals and
// keep their spelling in the file.
TEST_F(ChartFileTest, SavingIntoAForeignFileKeepsItsOtherContents) {
  const std::string path = Dir.File("foreign.grf");
  WriteFile(path,
            "; kept comment\n"
            "[EXPRESSION2]\n"
            "Colour=red\n"
            "expressiontext=x+1\n"
            "\n"
            "[Viewer]\n"
            "Zoom=2\n");
  State.LoadChart(path);
  EXPECT_EQ(State.Definition2->ExpressionText, "x+1") << "the section is found in capitals";
  State.SaveChart(path);
  const std::string text = ReadFile(path);
  // Lines written take the file's line ends.
  EXPECT_EQ(text.find("; kept comment\n[EXPRESSION2]\nColour=red\nexpressiontext=x+1\n"), 0u) << text;
  EXPECT_NE(text.find("[Viewer]\nZoom=2\n[Expression1]\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[expression2]"), std::string::npos) << "no second section for series 2";
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("expression2", "NbrPoints", ""), "100");
  EXPECT_EQ(ini.ReadString("Viewer", "Zoom", ""), "2");
}

TEST_F(ChartFileTest, SaveLoadSaveGivesIdenticalFiles) {
  for (char separator : {'.', ','}) {
    TDecimalSeparator format(separator);
    Define(*State.Definition1, {.Definition = " y = k*x^2 ", .Constants = separator == '.' ? "k=0.25" : "k=0,25",
                                .MinV = -1.0 / 3, .MaxV = 2.5e-7, .NbrPoints = 7, .Title = "Curve one",
                                .AutoScale = false, .LeftScaleMin = -1e20, .LeftScaleMax = 12345.678});
    Define(*State.Definition2, {.Definition = "X=cos(t); Y=sin(t)", .MinV = 0, .MaxV = 6.3, .Degrees = true});
    const std::string first = Dir.File("first.grf");
    const std::string second = Dir.File("second.grf");
    // The files of the first round would otherwise be merged into, and the second round would not
    // test a new file.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    State.SaveChart(first);
    State.LoadChart(first);
    EXPECT_EQ(State.Definition1->ExpressionText, "y = k*x^2");
    // -1/3 is written with 15 digits, so the load gives a slightly different double. The round
    // trip is therefore judged by comparing the two files, not the numbers.
    EXPECT_DOUBLE_EQ(State.Definition1->MinV, -0.333333333333333) << "15 digits come back";
    EXPECT_FALSE(State.Definition1->AutoScale);
    EXPECT_EQ(State.Definition1->Title, "Curve one");
    State.SaveChart(second);
    EXPECT_EQ(ReadFile(first), ReadFile(second)) << separator;
    EXPECT_NE(ReadFile(first).find(separator == '.' ? "MinV=-0.333333333333333\r\n" : "MinV=-0,333333333333333\r\n"),
              std::string::npos);
  }
}

TEST_F(ChartFileTest, AFailedSaveLeavesTheFileAndModified) {
  const std::string path = Dir.File("locked.grf");
  WriteFile(path, kExampleFile);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  Define(*State.Definition1, {.Definition = "x^3"});
  // Must survive the failure, or the program would take unsaved changes for saved ones.
  State.Modified = true;
  try {
    State.SaveChart(path);
    ADD_FAILURE() << "saved into a read-only file";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message, "Unable to write to " + path);
  }
  EXPECT_EQ(ReadFile(path), kExampleFile);
  EXPECT_TRUE(State.Modified);
  EXPECT_EQ(State.FileName, path) << "the name is taken before the write";
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: locked.grf");

  // A save does not create folders; the missing one is an error like a read-only file.
  const std::string nowhere = Dir.File("missing/folder/x.grf");
  EXPECT_THROW(State.SaveChart(nowhere), EIniFileException);
  EXPECT_FALSE(FileExists(nowhere));
}

TEST_F(ChartFileTest, ABareNameIsWrittenInTheCurrentDirectory) {
  // Initialize made the program folder current.
  State.SaveChart("bare.grf");
  EXPECT_TRUE(FileExists(Dir.File("bare.grf")));
  State.LoadChart("bare.grf");
  // The folder is cut from the name as given, and a bare name has none, even though the file lies
  // in the current directory.
  EXPECT_EQ(State.ChartFolder, "");
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: bare.grf");
}
