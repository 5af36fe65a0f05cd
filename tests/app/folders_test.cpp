// The folders of a start and the window program's command line: which folder
// becomes the program folder, which chart opens and under which name, on real
// files in temporary folders with a chosen environment and writability.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/arguments.h"
#include "app/folders.h"
#include "app/mainstate.h"
#include "app/memorychart.h"
#include "tests/app/testutil.h"

namespace {

// The real file system under a chosen environment; folders in ReadOnly count as not writable.
class TFakeFolders : public TFolderSystem {
 public:
  // An unset name and one set to the empty string both give "", so a test unsets a variable by
  // leaving it out of the map. The process's real environment is never consulted.
  std::string Variable(const std::string& name) const override {
    const auto it = Variables.find(name);
    return it == Variables.end() ? std::string() : it->second;
  }
  // The match is on the exact spelling: Bin is inserted without a trailing slash, and a path not
  // in the set counts as writable whatever its real permissions are.
  bool Writable(const std::string& folder) const override { return ReadOnly.count(folder) == 0; }

  std::map<std::string, std::string> Variables;
  std::set<std::string> ReadOnly;
};

class FoldersTest : public ::testing::Test {
 protected:
  // Both share folders exist but hold no chart yet; each test writes the ones it needs. The home
  // folder starts without .local, so a data folder found there later was made during the test.
  FoldersTest() {
    Bin = Root.File("usr/bin");
    std::filesystem::create_directories(Bin);
    std::filesystem::create_directories(Root.File("usr/share/zephal"));
    std::filesystem::create_directories(Root.File("opt/share/zephal"));
    std::filesystem::create_directories(Root.File("home"));
    System.Variables["HOME"] = Root.File("home");
  }
  // Only builds the path: "usr" gives usr/share/zephal/default.grf under Root, which is also what
  // ../share reaches from usr/bin. The file exists once a test has written it.
  std::string Installed(const char* prefix) const { return Root.File(std::string(prefix) + "/share/zephal/default.grf"); }

  TTempDir Root;
  std::string Bin;
  TFakeFolders System;
};

TEST_F(FoldersTest, WritableProgramFolderStaysTheProgramFolder) {
  WriteFile(Installed("usr"), "[Expression1]\n");
  TStartFolders folders = ChooseStartFolders(Bin, "", System);
  EXPECT_EQ(folders.ProgramFolder, Bin + "/");
  EXPECT_EQ(folders.StartupChart, "") << "no default.grf beside the program: an empty start, as always";
  EXPECT_FALSE(FileExists(Root.File("home/.local/share/zephal")));

  // The same folders are asked again after the file appears, so the answer has to come from the
  // disk at each call.
  WriteFile(Bin + "/default.grf", "[Expression1]\n");
  folders = ChooseStartFolders(Bin, "", System);
  EXPECT_EQ(folders.StartupChart, Bin + "/default.grf");
  // An empty name here means the chart keeps the path it was opened from; a name is given only
  // when saving must go elsewhere.
  EXPECT_EQ(folders.StartupFileName, "");
}

TEST_F(FoldersTest, ReadOnlyProgramFolderGivesWayToTheUsersDataFolder) {
  System.ReadOnly.insert(Bin);
  WriteFile(Installed("usr"), "[Expression1]\n");
  // With a chart under both prefixes, the path found shows which folder was searched first, not
  // merely that some chart was found.
  WriteFile(Installed("opt"), "[Expression1]\n");
  const std::string home = Root.File("home/.local/share/zephal/");
  const std::string dataHome = Root.File("data/zephal/");
  struct {
    const char* Reason;
    std::map<std::string, std::string> Variables;
    std::string Folder, Chart;
  } const cases[] = {
      {"~/.local/share without XDG_DATA_HOME; ../share beside the program when XDG_DATA_DIRS has none",
       {}, home, Installed("usr")},
      {"XDG_DATA_HOME and XDG_DATA_DIRS in their order",
       {{"XDG_DATA_HOME", Root.File("data")}, {"XDG_DATA_DIRS", Root.File("none") + ":" + Root.File("opt/share")}},
       dataHome, Installed("opt")},
      {"a relative XDG_DATA_HOME counts as unset; so do empty entries of XDG_DATA_DIRS",
       {{"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "::" + Root.File("usr/share/")}}, home, Installed("usr")},
  };
  for (const auto& c : cases) {
    // The assignment replaces the whole map, so nothing from the previous case survives. It also
    // drops HOME, which the next line has to put back.
    System.Variables = c.Variables;
    System.Variables["HOME"] = Root.File("home");
    // The XDG standard gives an unset XDG_DATA_DIRS the system's own share folders, where a chart
    // installed on the test machine could be picked up. A folder that does not exist keeps the
    // search inside Root.
    if (!c.Variables.count("XDG_DATA_DIRS")) System.Variables["XDG_DATA_DIRS"] = Root.File("nowhere");
    const TStartFolders folders = ChooseStartFolders(Bin, "", System);
    EXPECT_EQ(folders.ProgramFolder, c.Folder) << c.Reason;
    EXPECT_TRUE(std::filesystem::is_directory(c.Folder)) << c.Reason << ": created";
    // The found path may be spelled with usr/bin/../share or a doubled slash after "usr/share/".
    // Normalizing folds both by text alone, so only the place is compared.
    EXPECT_EQ(std::filesystem::path(folders.StartupChart).lexically_normal(), std::filesystem::path(c.Chart))
        << c.Reason;
    // The chart is read from the installed file but named after the user's folder, which need not
    // hold a default.grf yet.
    EXPECT_EQ(folders.StartupFileName, c.Folder + "default.grf") << c.Reason;
  }

  // The user's own default.grf comes first and keeps its name.
  System.Variables.erase("XDG_DATA_HOME");
  // XDG_DATA_DIRS still holds the last case's value, so the installed chart under usr remains
  // reachable and the user's file has to win over it. The folder itself was created by the calls
  // in the loop.
  WriteFile(home + "default.grf", "[Expression1]\n");
  const TStartFolders own = ChooseStartFolders(Bin, "", System);
  EXPECT_EQ(own.StartupChart, home + "default.grf");
  EXPECT_EQ(own.StartupFileName, "");

  // A chart on the command line replaces both; the folder stays the user's.
  const TStartFolders named = ChooseStartFolders(Bin, "/charts/rose.grf", System);
  EXPECT_EQ(named.ProgramFolder, home);
  EXPECT_EQ(named.StartupChart, "/charts/rose.grf");
  EXPECT_EQ(named.StartupFileName, "");
}

TEST_F(FoldersTest, NoInstalledChartOrNoUserFolderMeansAnEmptyStart) {
  System.ReadOnly.insert(Bin);
  // No test file has been written under usr or opt, so the search beside the program finds an
  // empty zephal folder as well.
  System.Variables["XDG_DATA_DIRS"] = Root.File("nowhere");
  TStartFolders folders = ChooseStartFolders(Bin, "", System);
  EXPECT_EQ(folders.ProgramFolder, Root.File("home/.local/share/zephal/"));
  EXPECT_EQ(folders.StartupChart, "");

  // A data folder that cannot be made (a file in its way): the program's folder stays.
  WriteFile(Root.File("blocked"), "");
  // A folder zephal cannot be created below a plain file. HOME is still set and its data folder
  // exists from the first call, yet the expected result is Bin: a failed XDG_DATA_HOME does not
  // fall back to HOME.
  System.Variables["XDG_DATA_HOME"] = Root.File("blocked");
  folders = ChooseStartFolders(Bin, "", System);
  EXPECT_EQ(folders.ProgramFolder, Bin + "/");
  EXPECT_EQ(folders.StartupChart, "");
}

// Through the start-up itself: the installed chart is read, but Save goes to the user's folder.
TEST_F(FoldersTest, InstalledChartLoadsUnderTheUsersName) {
  System.ReadOnly.insert(Bin);
  System.Variables["XDG_DATA_DIRS"] = Root.File("usr/share");
  // Five points and an empty second expression differ from the defaults, so the point count below
  // proves that this file was read.
  WriteFile(Installed("usr"), "[Expression1]\nExpressionText=x\nNbrPoints=5\n[expression2]\nExpressionText=\n");
  const std::string user = Root.File("home/.local/share/zephal/");
  // The start-up enters the program folder; the next test starts where this one did.
  struct TBack {
    std::string Folder;
    // A destructor restores the folder even if the start-up throws. It has no way to report a
    // failed chdir, so the result is only named to quiet the compiler's warning.
    ~TBack() { [[maybe_unused]] const int back = chdir(Folder.c_str()); }
  } const back{System.CurrentFolder()};
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.Initialize(ChooseStartFolders(Bin, "", System));
  EXPECT_EQ(System.CurrentFolder() + "/", user);
  EXPECT_EQ(state.FileName, user + "default.grf");
  EXPECT_EQ(state.ChartFolder, user);
  EXPECT_EQ(state.Caption, "Zephal V1.3 - Current chart: default.grf");
  EXPECT_EQ(chart.Series1.Points.size(), 5u);
  state.Save();
  // The user's folder had no default.grf before Save, so the expression found there can only have
  // come through the loaded chart.
  EXPECT_NE(ReadFile(user + "default.grf").find("ExpressionText=x"), std::string::npos);
}

TEST(AbsolutePath, RelativeNamesJoinTheStartFolder) {
  // Single dots and doubled slashes are dropped, but ".." stays: behind a symbolic link it may
  // lead somewhere other than the text suggests. An absolute path ignores Current and is still
  // tidied.
  struct {
    const char* Path;
    const char* Current;
    const char* Expected;
  } const cases[] = {
      {"rose.grf", "/home/u/charts", "/home/u/charts/rose.grf"},
      {"./sub//rose.grf", "/home/u/", "/home/u/sub/rose.grf"},
      {"../rose.grf", "/home/u/charts", "/home/u/charts/../rose.grf"},  // left to the file system
      {"/tmp/./rose.grf", "/home/u", "/tmp/rose.grf"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.Path, c.Current), c.Expected) << c.Path;
}

TEST(StartArguments, FileHelpVersionAndMistakes) {
  using A = TStartArguments::TAction;
  // Help and version win over a file name or an unknown option before them, but after "--" every
  // argument is a file name. File stays empty unless the action is Run.
  struct {
    std::vector<std::string> Args;
    A Action;
    const char* File;
    const char* Error;
  } const cases[] = {
      {{}, A::Run, "", ""},
      {{"rose.grf"}, A::Run, "rose.grf", ""},
      {{"--", "-odd.grf"}, A::Run, "-odd.grf", ""},
      {{"-"}, A::Run, "-", ""},
      {{"rose.grf", "--help"}, A::Help, "", ""},
      {{"-h"}, A::Help, "", ""},
      {{"--bogus", "--version"}, A::Version, "", ""},  // answered before anything is judged
      {{"--", "--help"}, A::Run, "--help", ""},
      {{"--bogus"}, A::Fail, "", "unknown option --bogus"},
      {{"a.grf", "b.grf"}, A::Fail, "", "only one chart file, please"},
      {{""}, A::Fail, "", "the chart file's name is empty"},
  };
  for (const auto& c : cases) {
    const TStartArguments got = ParseStartArguments(c.Args);
    // front() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    const std::string label = c.Args.empty() ? "(none)" : c.Args.front();
    EXPECT_EQ(got.Action, c.Action) << label;
    EXPECT_EQ(got.ChartFile, c.File) << label;
    EXPECT_EQ(got.Error, c.Error) << label;
  }
}

}  // namespace
