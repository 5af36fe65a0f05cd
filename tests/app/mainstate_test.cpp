/*
 * Drives TMainState through its commands with a chart kept in memory and scripted dialogs, then
 * checks the file name, caption, folder, Modified flag and drawn points. Answers are queued before
 * the command that uses them, and the dialogs record what was asked. Modified links the tests:
 * while it is set, New, Open, LoadChart and CloseQuery ask about saving first. No or a finished
 * save clears it; Cancel or a failed save leaves it set and stops the command.
 */
#include <gtest/gtest.h>

#include "app/inifile.h"
#include "tests/app/statefixture.h"

using MainStateTest = StateTest;

TEST_F(MainStateTest, StartWithoutDefaultChart) {
  EXPECT_EQ(State.FileName, "None");
  EXPECT_EQ(State.ChartFolder, Dir.Path + "/");
  EXPECT_EQ(State.Caption, "Zephal V1.3");
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(State.Definition1->Name, "Expression1");
  EXPECT_EQ(State.Definition2->Name, "expression2");
  EXPECT_FALSE(State.Definition1->Defined);
  EXPECT_FALSE(State.Definition2->Defined);
  EXPECT_TRUE(Chart.Series1.Points.empty());
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Both sides are made canonical because getcwd returns a path with links resolved, while the
  // temporary folder may be named through one.
  EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(Dir.Path)) << "the program folder is current";
}

TEST_F(MainStateTest, StartWithDefaultChartLoadsIt) {
  // The fixture's State has already started in a folder without a default chart, so this test
  // builds its own, with default.grf in place before Initialize looks for it.
  TTempDir folder;
  WriteFile(folder.File("default.grf"), "[Expression1]\nExpressionText=x\nNbrPoints=5\n[expression2]\nExpressionText=\n");
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.Initialize(folder.Path);
  EXPECT_EQ(state.FileName, folder.File("default.grf"));
  EXPECT_EQ(state.Caption, "Zephal V1.3 - Current chart: default.grf");
  EXPECT_FALSE(state.Modified);
  EXPECT_EQ(chart.Series1.Points.size(), 5u);
  EXPECT_TRUE(dialogs.Questions.empty());
}

TEST_F(MainStateTest, NewResetsTheDialogAndClearsTheChart) {
  // AutoScale starts as false in both definitions and the chart is drawn first; otherwise the
  // checks for true and for empty series after New would pass without New doing anything.
  Define(*State.Definition1, {.Title = "one", .AutoScale = false});
  Define(*State.Definition2, {.Definition = "x", .AutoScale = false});
  State.RecomputeChart();
  State.New();
  EXPECT_EQ(State.FileName, "New");
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: New");
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(Dialogs.ResetCount, 2);
  EXPECT_TRUE(State.Definition1->AutoScale);
  EXPECT_TRUE(State.Definition2->AutoScale);
  EXPECT_TRUE(State.Definition1->Defined) << "definitions are kept";
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(Chart.Series2.Points.empty());
  EXPECT_TRUE(Chart.TitleLines.empty());
  EXPECT_FALSE(Chart.Series1.ShowInLegend);
  EXPECT_TRUE(Chart.Series2.ShowInLegend) << "series 2 is left as it was";

  // OK in a series dialog without changes draws both series again.
  State.SeriesAccepted(*State.Definition1, [] {});
  // The empty callback changes nothing, yet accepting the dialog still counts as a change. The
  // points come back because New kept the definitions.
  EXPECT_TRUE(State.Modified);
  EXPECT_FALSE(Chart.Series1.Points.empty());
  EXPECT_FALSE(Chart.Series2.Points.empty());
}

TEST_F(MainStateTest, SeriesAcceptedSetsModifiedBeforeReadingAndSkipsTheRecomputeOnError) {
  Define(*State.Definition1, {});
  bool modifiedWhileReading = false;
  // The callback stands for reading the dialog's fields. It notes Modified at that moment and then
  // throws, as a field with bad text would. Series 1 has a valid definition, so a recompute after
  // the error would have given it points.
  EXPECT_THROW(State.SeriesAccepted(*State.Definition1,
                                    [&] {
                                      modifiedWhileReading = State.Modified;
                                      throw EConvertError("'abc' is not a valid integer value");
                                    }),
               EConvertError);
  EXPECT_TRUE(modifiedWhileReading);
  EXPECT_TRUE(Chart.Series1.Points.empty()) << "no recompute after the error";
}

TEST_F(MainStateTest, SaveOfAnUnnamedChartOnlyExplains) {
  for (bool afterNew : {false, true}) {
    if (afterNew) State.New();
    State.Modified = true;
    State.Save();
    EXPECT_EQ(Dialogs.Messages.back(), "Not yet named, use 'Save as...' to assign a name ");
    EXPECT_TRUE(State.Modified);
  }
  // "None" and "New" are only placeholders. The program folder is the current one, so a Save that
  // took them for file names would have left the files here.
  EXPECT_FALSE(FileExists(Dir.File("None")));
  EXPECT_FALSE(FileExists(Dir.File("New")));
}

TEST_F(MainStateTest, SaveAsNamesTheChartAndSaveWritesItAgain) {
  // nullopt is a cancelled file dialog: the name and Modified stay as they were.
  Dialogs.SaveAnswers.push_back(std::nullopt);
  State.Modified = true;
  State.SaveAs();
  EXPECT_EQ(State.FileName, "None") << "cancelled";
  EXPECT_TRUE(State.Modified);
  EXPECT_TRUE(Dialogs.Questions.empty()) << "no save prompt";

  const std::string path = Dir.File("curves.grf");
  Dialogs.SaveAnswers.push_back(path);
  State.SaveAs();
  EXPECT_EQ(State.FileName, path);
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: curves.grf");
  EXPECT_FALSE(State.Modified);
  ASSERT_TRUE(FileExists(path));

  // The changed expression tells the second write from the first. No answer is queued for a file
  // dialog, since Save has a name to use by now.
  Define(*State.Definition1, {.Definition = "x^3"});
  State.Modified = true;
  State.Save();
  EXPECT_FALSE(State.Modified);
  EXPECT_NE(ReadFile(path).find("ExpressionText=x^3\r\n"), std::string::npos);
}

TEST_F(MainStateTest, OpenAsksFirstAndStartsInTheChartFolder) {
  const std::string sub = Dir.File("charts");
  std::filesystem::create_directory(sub);
  WriteFile(sub + "/rose.grf", "[Expression1]\nExpressionText=x+1\n");

  State.Modified = true;
  // The save prompt comes before the file dialog. Answering No clears Modified at once, and it
  // stays clear although the file dialog is then cancelled, which is why the second Open asks
  // nothing.
  Dialogs.ConfirmAnswers.push_back(TConfirmAnswer::No);
  Dialogs.OpenAnswers.push_back(std::nullopt);
  State.Open();
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(State.FileName, "None") << "nothing loaded";

  Dialogs.OpenAnswers.push_back(sub + "/rose.grf");
  State.Open();
  // Both Opens began in the program folder: the chart folder moves only when a chart is loaded,
  // not when the dialog is shown.
  EXPECT_EQ(Dialogs.OpenFolders, (std::vector<std::string>{Dir.Path + "/", Dir.Path + "/"}));
  EXPECT_EQ(State.FileName, sub + "/rose.grf");
  EXPECT_EQ(State.ChartFolder, sub + "/");
  EXPECT_EQ(State.Caption, "Zephal V1.3 - Current chart: rose.grf");
  EXPECT_EQ(Dialogs.Questions.size(), 1u) << "the second Open had nothing to ask";

  // No answer is queued here; only the folder in which the dialog starts matters.
  State.Open();
  EXPECT_EQ(Dialogs.OpenFolders.back(), sub + "/");
}

TEST_F(MainStateTest, SavePromptAnswers) {
  const std::string path = Dir.File("named.grf");
  // Saving gives the chart its name, so a later Yes can write without a file dialog. The
  // definition changes only after this, so x^4 is in the file only once a prompt has saved it.
  State.SaveChart(path);
  Define(*State.Definition1, {.Definition = "x^4"});

  // Cancel keeps Modified, so the next close asks again.
  State.Modified = true;
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Cancel, TConfirmAnswer::Cancel};
  EXPECT_FALSE(State.CloseQuery());
  EXPECT_TRUE(State.Modified);
  EXPECT_FALSE(State.CloseQuery());
  // Round brackets make a vector of two equal strings, one question for each cancelled close.
  EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>(2, "Save " + path + " first?")));

  Dialogs.ConfirmAnswers = {TConfirmAnswer::No};
  EXPECT_TRUE(State.CloseQuery());
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(ReadFile(path).find("x^4"), std::string::npos) << "No saves nothing";

  State.Modified = true;
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Yes};
  EXPECT_TRUE(State.CloseQuery());
  EXPECT_FALSE(State.Modified);
  EXPECT_NE(ReadFile(path).find("ExpressionText=x^4"), std::string::npos);

  EXPECT_TRUE(State.CloseQuery()) << "nothing to ask";
  // Two questions answered with Cancel, one with No and one with Yes make 4; the last close added
  // none.
  EXPECT_EQ(Dialogs.Questions.size(), 4u);
}

TEST_F(MainStateTest, YesForAnUnnamedChartAsksForAName) {
  State.New();
  State.Modified = true;
  // Yes leads on to the file dialog, as "New" is no file name, so each attempt needs two answers.
  // Cancelling the second has the same effect as Cancel in the prompt: CloseQuery returns false
  // and the chart stays modified.
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Yes};
  Dialogs.SaveAnswers.push_back(std::nullopt);
  EXPECT_FALSE(State.CloseQuery()) << "cancelling the name cancels the prompt";
  EXPECT_TRUE(State.Modified);
  EXPECT_EQ(Dialogs.Questions.back(), "Save New first?");

  const std::string path = Dir.File("named.grf");
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Yes};
  Dialogs.SaveAnswers.push_back(path);
  EXPECT_TRUE(State.CloseQuery());
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(State.FileName, path);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(Dir.File("New")));
  // One file dialog for each Yes, the cancelled one included.
  EXPECT_EQ(Dialogs.SaveDialogs, 2);
}

TEST_F(MainStateTest, CancelledPromptStopsNewAndLoad) {
  State.Modified = true;
  // One Cancel for each command. LoadChart has to stop at the prompt, before the file it is given
  // plays any part: the name stays "None" and no error comes out.
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Cancel, TConfirmAnswer::Cancel};
  State.New();
  EXPECT_EQ(State.FileName, "None");
  State.LoadChart(Dir.File("missing.grf"));
  EXPECT_EQ(State.FileName, "None");
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(State.Modified);
}

TEST_F(MainStateTest, AFailedSaveInThePromptKeepsModifiedAndRaises) {
  Dialogs.ConfirmAnswers = {TConfirmAnswer::Yes};
  // Names the chart, so that Yes goes straight to writing ok.grf. The save does not use up the
  // queued answer, because SaveChart itself asks nothing.
  State.SaveChart(Dir.File("ok.grf"));
  std::filesystem::remove(Dir.File("ok.grf"));
  std::filesystem::create_directory(Dir.File("ok.grf"));  // a folder where the file should be
  State.Modified = true;
  // A failed save raises and does not return false as a cancelled prompt does, so the caller can
  // tell the two apart. Modified may be cleared only after the write has succeeded.
  EXPECT_THROW(State.CloseQuery(), EIniFileException);
  EXPECT_TRUE(State.Modified);
}
