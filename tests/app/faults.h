#pragma once
// Real faults for tests: a disk with little room left, a child process
// without the superuser's rights, and whether the tests run as root.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/testutil.h"

inline bool RunningAsRoot() { return geteuid() == 0; }

inline constexpr uid_t kNobody = 65534;

// A folder with about Room bytes left for new data. As root it is a small
// tmpfs filled up to that room; where mounting is not allowed, a plain folder
// with this process's file-size limit set to Room and SIGXFSZ ignored, so a
// write beyond it fails with EFBIG as a full disk fails with ENOSPC. Children
// started meanwhile (std::system) inherit both.
class TSmallDisk {
 public:
  explicit TSmallDisk(std::size_t room) : Room(room) {
    if (RunningAsRoot() && mount("tmpfs", Dir.Path.c_str(), "tmpfs", 0, "size=1m") == 0) {
      Mounted = true;
      Fill();
      return;
    }
    getrlimit(RLIMIT_FSIZE, &FSavedLimit);
    FSavedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSavedLimit;
    limit.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TSmallDisk() {
    if (Mounted) {
      umount2(Dir.Path.c_str(), MNT_DETACH);
      return;
    }
    setrlimit(RLIMIT_FSIZE, &FSavedLimit);
    signal(SIGXFSZ, FSavedSignal);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  std::string File(const std::string& name) const { return Dir.File(name); }
  // Writes a file that was there before the disk filled up (as root, room is
  // made for it on the tmpfs first).
  void Place(const std::string& name, const std::string& contents) {
    if (!Mounted) {
      // Below the file-size limit a file of any size is written in one go.
      rlimit open = FSavedLimit;
      setrlimit(RLIMIT_FSIZE, &open);
      WriteFile(File(name), contents);
      rlimit limit = FSavedLimit;
      limit.rlim_cur = Room;
      setrlimit(RLIMIT_FSIZE, &limit);
      return;
    }
    truncate(File(".filler").c_str(), 0);
    WriteFile(File(name), contents);
    Fill();
  }

  TTempDir Dir;
  const std::size_t Room;
  bool Mounted = false;

 private:
  void Fill() {
    const std::string filler = File(".filler");
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::vector<char> block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t keep = size > static_cast<off_t>(Room) ? size - static_cast<off_t>(Room) : 0;
    if (ftruncate(fd, keep) != 0) std::abort();
    close(fd);
  }

  rlimit FSavedLimit{};
  sighandler_t FSavedSignal = SIG_DFL;
};

// Runs body in a forked child as the user nobody; the child's exit status
// is body's result (or -1 when the rights could not be dropped).
inline int RunAsNobody(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}
