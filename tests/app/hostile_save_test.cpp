// Saves that fail part-way: a full disk, a file-size limit, the folder removed
// and the file made read-only between two writes. The chart file is then either
// as it was or complete, never cut short, and the unsaved chart is not lost.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/inifile.h"
#include "tests/app/statefixture.h"

namespace {

class HostileSaveTest : public StateTest {
 protected:
  // Saves the chart, gives series 1 a title of length titleLength and returns
  // the file as saved before that change.
  std::string SaveThenChange(const std::string& path, std::size_t titleLength) {
    Define(*State.Definition1, TCurve{});
    State.SaveChart(path);
    State.Definition1->Title = std::string(titleLength, 'n');
    State.Modified = true;
    return ReadFile(path);
  }
  // Runs the save and returns its error message, "" when it succeeded.
  std::string Save(const std::string& path) {
    try {
      State.SaveChart(path);
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(HostileSaveTest, FullDiskLeavesTheOldFileWhole) {
  // A real full disk: a tiny tmpfs, when this process may mount one.
  const std::string disk = Dir.File("disk");
  std::filesystem::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{disk};

  const std::string chart = disk + "/chart.grf";
  const std::string before = SaveThenChange(chart, 20000);
  // Fill what is left.
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  EXPECT_EQ(Save(chart), "Unable to write to " + chart);
  EXPECT_EQ(ReadFile(chart), before);
  EXPECT_EQ(Names(disk), (std::vector<std::string>{"chart.grf", "filler"}));
  EXPECT_TRUE(State.Modified);

  std::filesystem::remove(disk + "/filler");
  EXPECT_EQ(Save(chart), "");
  EXPECT_NE(ReadFile(chart).find("Title=" + std::string(20000, 'n') + "\r\n"), std::string::npos);
  EXPECT_FALSE(State.Modified);
}

TEST_F(HostileSaveTest, FileSizeLimitLeavesTheOldFileWhole) {
  // The same fault without mounting: the file-size limit stops the write part-way.
  const std::string chart = Dir.File("chart.grf");
  const std::string before = SaveThenChange(chart, 20000);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = before.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string message = Save(chart);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "Unable to write to " + chart);
  EXPECT_EQ(ReadFile(chart), before);
  EXPECT_EQ(Names(Dir.Path), (std::vector<std::string>{"chart.grf"}));
  EXPECT_TRUE(State.Modified);
}

TEST_F(HostileSaveTest, FolderRemovedBetweenTwoSaves) {
  const std::string folder = Dir.File("charts");
  std::filesystem::create_directory(folder);
  const std::string chart = folder + "/chart.grf";
  SaveThenChange(chart, 10);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(Save(chart), "Unable to write to " + chart);
  EXPECT_FALSE(FileExists(folder));
  EXPECT_TRUE(State.Modified);
}

TEST_F(HostileSaveTest, ReadOnlyBetweenTwoWrites) {
  // Key by key, as each write replaces the file: the first write is in, the
  // second refused, and the file holds the whole of the first.
  const std::string path = Dir.File("keys.grf");
  WriteFile(path, "[Expression1]\r\nExpressionText=x\r\n[Other]\r\nKept=1\r\n");
  TIniFile ini(path);
  ini.WriteString("Expression1", "Title", "first");
  const std::string afterFirst = ReadFile(path);
  EXPECT_EQ(afterFirst, "[Expression1]\r\nExpressionText=x\r\nTitle=first\r\n[Other]\r\nKept=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  try {
    ini.WriteString("Expression1", "MinV", "1");
    FAIL() << "a read-only file was written";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  EXPECT_EQ(ReadFile(path), afterFirst);
  EXPECT_EQ(Names(Dir.Path), (std::vector<std::string>{"keys.grf"}));

  // The whole chart the same way.
  const std::string chart = Dir.File("chart.grf");
  const std::string before = SaveThenChange(chart, 10);
  ASSERT_EQ(chmod(chart.c_str(), 0444), 0);
  EXPECT_EQ(Save(chart), "Unable to write to " + chart);
  EXPECT_EQ(ReadFile(chart), before);
  EXPECT_TRUE(State.Modified);
}

TEST_F(HostileSaveTest, SavingThroughALinkReplacesTheFileItPointsTo) {
  std::filesystem::create_directory(Dir.File("real"));
  const std::string real = Dir.File("real/chart.grf");
  const std::string link = Dir.File("link.grf");
  WriteFile(real, "[Other]\r\nKept=1\r\n");
  std::filesystem::create_symlink(real, link);
  Define(*State.Definition1, TCurve{});
  EXPECT_EQ(Save(link), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real).rfind("[Other]\r\nKept=1\r\n[Expression1]\r\nExpressionText=x^2\r\n", 0), 0u);
  EXPECT_EQ(Names(Dir.File("real")), (std::vector<std::string>{"chart.grf"}));
}

TEST_F(HostileSaveTest, FailedSaveInThePromptKeepsTheUnsavedChart) {
  // Yes in the save prompt before an Open, the save fails: the error ends the
  // Open, and the chart on screen is still the unsaved one.
  const std::string folder = Dir.File("gone");
  std::filesystem::create_directory(folder);
  const std::string chart = folder + "/chart.grf";
  SaveThenChange(chart, 10);
  std::filesystem::remove_all(folder);
  WriteFile(Dir.File("other.grf"), "[Expression1]\r\nExpressionText=x+7\r\n");
  Dialogs.ConfirmAnswers.push_back(TConfirmAnswer::Yes);
  Dialogs.OpenAnswers.push_back(Dir.File("other.grf"));
  try {
    State.Open();
    FAIL() << "the failed save went unnoticed";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + chart);
  }
  EXPECT_TRUE(State.Modified);
  EXPECT_EQ(State.Definition1->ExpressionText, "x^2");
  EXPECT_EQ(State.Definition1->Title, std::string(10, 'n'));
  EXPECT_EQ(State.FileName, chart);
}

}  // namespace
