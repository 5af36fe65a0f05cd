// Saving keeps the file what it was: owner, group, mode, extended attributes,
// hard links, a dangling symbolic link, a writable file in a folder its user
// cannot write; a failed write in place puts the old contents back; saves
// killed part-way leave temporaries that the next save removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/safewrite.h"
#include "tests/app/faults.h"
#include "tests/app/testutil.h"

namespace {

// Uses lstat, not stat, so a symbolic link reports itself and not its target; the S_ISLNK check on
// the dangling link depends on that. When lstat fails the test is marked as failed but goes on
// with a zeroed struct.
struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

// Sets access and modification time to two stale periods ago, so the age is clearly past the
// limit. ASSERT_EQ only leaves this helper: the calling test carries on after a failure.
void MakeOld(const std::string& path) {
  const timeval old[2] = {{std::time(nullptr) - 2 * kStaleSeconds, 0}, {std::time(nullptr) - 2 * kStaleSeconds, 0}};
  ASSERT_EQ(utimes(path.c_str(), old), 0);
}

// Sends the cache folder to a temporary one for each test, so that Copies sees what a save left
// there and the user's own cache is not touched. Forked children inherit the setting.
class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string at once: the pointer from getenv may no longer be valid after the
    // setenv below.
    if (const char* saved = std::getenv("XDG_CACHE_HOME")) FSavedCache = saved;
    setenv("XDG_CACHE_HOME", Cache.Path.c_str(), 1);
    chmod(Cache.Path.c_str(), 0777);  // the copies of a user without rights go here too
  }
  void TearDown() override {
    // An unset variable and an empty one both leave FSavedCache empty, and both end as unset.
    if (FSavedCache.empty()) unsetenv("XDG_CACHE_HOME");
    else setenv("XDG_CACHE_HOME", FSavedCache.c_str(), 1);
  }
  // A folder that does not exist counts as no copies, so a test can ask before any save has needed
  // one.
  std::vector<std::string> Copies() {
    const std::string folder = Cache.File("zephal");
    return FileExists(folder) ? Names(folder) : std::vector<std::string>{};
  }

  TTempDir Dir;
  TTempDir Cache;

 private:
  std::string FSavedCache;
};

TEST_F(SafeWriteTest, OwnerGroupModeAndAttributesStay) {
  const std::string path = Dir.File("chart.grf");
  WriteFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Not every file system takes user attributes, and only root can give a file away. Both results
  // are kept, so each check runs only where its preparation worked, and the test reports itself as
  // skipped at the end, after the checks that were possible.
  const bool tagged = setxattr(path.c_str(), "user.tag", "blue", 4, 0) == 0;
  const bool other = RunningAsRoot() && chown(path.c_str(), kNobody, kNobody) == 0;
  ASSERT_TRUE(SafeWriteFile(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  const struct stat info = Stat(path);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (tagged) {
    EXPECT_EQ(Attribute(path, "user.tag"), "blue");
  }
  if (other) {
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
  }
  // The chart alone in its folder shows that no temporary stayed beside it.
  EXPECT_EQ(Names(Dir.Path), std::vector<std::string>{"chart.grf"});
  EXPECT_TRUE(Copies().empty());
  if (!tagged || !other) GTEST_SKIP() << "attributes or another owner not available here; the mode was checked";
}

TEST_F(SafeWriteTest, HardLinksAndDanglingLinksStayLinks) {
  const std::string path = Dir.File("chart.grf");
  const std::string second = Dir.File("second.grf");
  WriteFile(path, "old contents");
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  // Saves through one name and reads through the other. Renaming a new file over second.grf would
  // leave chart.grf with the old contents and a link count of 1, so the new text under both names
  // means the shared inode itself was written.
  ASSERT_TRUE(SafeWriteFile(second, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Stat(path).st_nlink, 2u);
  EXPECT_EQ(Stat(path).st_ino, Stat(second).st_ino);
  EXPECT_TRUE(Copies().empty()) << "the copy goes once the new contents are in";

  const std::string dangling = Dir.File("dangling.grf");
  // The target is relative to the folder of the link, not to the current one. The folder sub
  // exists by the time of the save, so only the file itself is missing and can be created through
  // the link.
  ASSERT_EQ(symlink("sub/target.grf", dangling.c_str()), 0);
  std::filesystem::create_directory(Dir.File("sub"));
  ASSERT_TRUE(SafeWriteFile(dangling, "through"));
  EXPECT_TRUE(S_ISLNK(Stat(dangling).st_mode));
  EXPECT_EQ(ReadFile(Dir.File("sub/target.grf")), "through");
  ASSERT_EQ(symlink("loop.grf", Dir.File("loop.grf").c_str()), 0);
  EXPECT_FALSE(SafeWriteFile(Dir.File("loop.grf"), "x")) << "a link to itself names no file";
}

TEST_F(SafeWriteTest, WritableFileInAFolderItsUserCannotWrite) {
  if (!RunningAsRoot()) GTEST_SKIP() << "dropping rights to another user needs root";
  // Other users may list and enter the folder but create nothing in it, so a temporary beside the
  // file is impossible for them. The file's own 0666 still lets them write it.
  chmod(Dir.Path.c_str(), 0755);
  const std::string path = Dir.File("shared.grf");
  // The longer old text matters: a write in place that did not cut the file to its new length
  // would leave a tail of it after "new".
  WriteFile(path, "old contents, longer than the new");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  EXPECT_EQ(RunAsNobody([&] { return SafeWriteFile(path, "new") ? 0 : 1; }), 0);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Stat(path).st_uid, 0u) << "written in place, the file stays root's";
  EXPECT_EQ(Names(Dir.Path), std::vector<std::string>{"shared.grf"});
  // In a folder it may write, a file whose owner it cannot give to a new file
  // is written in place too.
  const std::string open = Dir.File("open");
  std::filesystem::create_directory(open);
  chmod(open.c_str(), 0777);
  const std::string others = open + "/others.grf";
  WriteFile(others, "root's");
  ASSERT_EQ(chmod(others.c_str(), 0666), 0);
  // Here a temporary and a rename would be allowed by the folder, but the result would belong to
  // the other user. Owner 0 afterwards shows that the existing file was written.
  EXPECT_EQ(RunAsNobody([&] { return SafeWriteFile(others, "nobody's words") ? 0 : 1; }), 0);
  EXPECT_EQ(ReadFile(others), "nobody's words");
  EXPECT_EQ(Stat(others).st_uid, 0u);
  EXPECT_EQ(Names(open), std::vector<std::string>{"others.grf"});
  // Without the right to write the file itself nothing changes.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(RunAsNobody([&] { return SafeWriteFile(path, "newer") ? 0 : 1; }), 1);
  EXPECT_EQ(ReadFile(path), "new");
}

TEST_F(SafeWriteTest, FailedWriteInPlacePutsTheOldContentsBack) {
  // The 3000 old bytes fit on a disk of 8192, the 200000 new ones cannot, so the write has to fail
  // after the old contents are already at risk.
  TSmallDisk disk(8192);
  const std::string path = disk.File("chart.grf");
  const std::string old(3000, 'o');
  disk.Place("chart.grf", old);
  ASSERT_EQ(link(path.c_str(), disk.File("other.grf").c_str()), 0);  // written in place
  EXPECT_FALSE(SafeWriteFile(path, std::string(200000, 'n')));
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_TRUE(Copies().empty());
  // With no earlier file there is nothing to put back, so the failed save has to remove what it
  // began.
  EXPECT_FALSE(SafeWriteFile(disk.File("new.grf"), std::string(200000, 'n')));
  EXPECT_FALSE(FileExists(disk.File("new.grf"))) << "no half file under the new name";
}

TEST_F(SafeWriteTest, KilledSavesLeaveTemporariesTheNextSaveRemoves) {
  const std::string path = Dir.File("chart.grf");
  WriteFile(path, "old");
  const std::string big(8 << 20, 'n');
  // The wait grows from 20 ms to 47 ms in steps of 3 ms, so the kills land at different points of
  // a save. The child saves in an endless loop and never returns into the test runner.
  for (int kill = 0; kill < 10; ++kill) {
    const pid_t child = fork();
    if (child == 0) {
      for (;;) SafeWriteFile(path, big);
    }
    usleep(20000 + 3000 * kill);
    ::kill(child, SIGKILL);
    // Reaping the child before going on makes sure that it has ended, so nothing is still writing
    // when the files are looked at.
    waitpid(child, nullptr, 0);
  }
  const std::string contents = ReadFile(path);
  EXPECT_TRUE(contents == "old" || contents == big) << "a kill never leaves the file cut";
  std::vector<std::string> left = Names(Dir.Path);
  left.erase(std::remove(left.begin(), left.end(), "chart.grf"), left.end());
  // How many temporaries are left depends on where the kills fell, possibly none, so only their
  // names are checked. Making them old stands in for waiting out the stale period.
  for (const std::string& name : left) {
    EXPECT_EQ(name.rfind(".chart.grf.zephal-", 0), 0u) << name;
    MakeOld(Dir.File(name));
  }
  // Two files the save must leave alone, each for one reason: the first has the right prefix but
  // is too new, the second is old enough but belongs to other.grf. Only a temporary that is both
  // old and the chart's own may go.
  WriteFile(Dir.File(".chart.grf.zephal-fresh1"), "a save running now");
  WriteFile(Dir.File(".other.grf.zephal-stale1"), "another file's");
  MakeOld(Dir.File(".other.grf.zephal-stale1"));
  ASSERT_TRUE(SafeWriteFile(path, "new"));
  EXPECT_EQ(Names(Dir.Path),
            (std::vector<std::string>{".chart.grf.zephal-fresh1", ".other.grf.zephal-stale1", "chart.grf"}));
}

}  // namespace
