#include "app/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLinkDepth = 40;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at, existing or not; false for a
// loop or a link that cannot be read.
bool FollowLinks(std::string path, std::string& target) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = path;
      return true;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
    link.resize(static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  return false;
}

bool WriteAll(int fd, const std::string& contents, off_t offset) {
  for (std::size_t done = 0; done < contents.size();) {
    const ssize_t n = pwrite(fd, contents.data() + done, contents.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& contents) {
  contents.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
}

// Removes the files of folder whose names start with prefix and contain the
// mark, once older than kStaleSeconds: what a killed save left behind.
void RemoveStale(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() != prefix.size() + 6) continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime > kStaleSeconds) unlink(path.c_str());
  }
  closedir(dir);
}

// Copies every extended attribute of from onto fd; false when one cannot be.
bool CopyAttributes(const std::string& from, int fd) {
  const ssize_t size = listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size) + 1);
  const ssize_t listed = listxattr(from.c_str(), names.data(), names.size());
  if (listed < 0) return false;
  for (ssize_t at = 0; at < listed;) {
    const char* name = names.data() + at;
    at += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
    const ssize_t length = getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length) + 1);
    const ssize_t got = getxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0 || fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

enum class TRenamed { Done, Failed, NotHere };

// Writes contents beside target and renames it into place. NotHere when the
// new file could not be made the same as the old one (owner, attributes) or
// could not be made at all in a folder that takes no new file.
TRenamed WriteByRename(const std::string& target, const std::string& contents, const struct stat* old) {
  const std::string folder = DirectoryOf(target);
  const std::string prefix = "." + BaseNameOf(target) + kSafeWriteMark;
  RemoveStale(folder, prefix);
  std::string temporary = folder + "/" + prefix + "XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return old != nullptr && (errno == EACCES || errno == EPERM) ? TRenamed::NotHere : TRenamed::Failed;
  const auto giveUp = [&](TRenamed result) {
    close(fd);
    unlink(temporary.c_str());
    return result;
  };
  mode_t mode = 0666;
  if (old != nullptr) {
    // The new file takes the old one's owner and group (a set-group folder may
    // have given it another group), then its mode: fchown clears set-id bits.
    struct stat made {};
    if (fstat(fd, &made) != 0) return giveUp(TRenamed::Failed);
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0)
      return giveUp(TRenamed::NotHere);
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  if (fchmod(fd, mode) != 0) return giveUp(TRenamed::NotHere);
  if (old != nullptr && !CopyAttributes(target, fd)) return giveUp(TRenamed::NotHere);
  if (!WriteAll(fd, contents, 0) || fsync(fd) != 0) return giveUp(TRenamed::Failed);
  if (close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return TRenamed::Failed;
  }
  SyncFolder(folder);
  return TRenamed::Done;
}

// Writes contents over the file itself, its old contents kept in a copy in
// the cache folder until the new ones are on the disk.
bool WriteInPlace(const std::string& target, const std::string& contents) {
  const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  std::string old;
  if (!ReadAll(fd, old)) {
    close(fd);
    return false;
  }
  // The copy guards against a kill part-way; without a cache folder the old
  // contents in memory still undo a failed write.
  std::string copy;
  const std::string cache = SafeWriteCacheFolder();
  const std::string prefix = BaseNameOf(target) + kSafeWriteMark;
  if (!cache.empty()) {
    RemoveStale(cache, prefix);
    copy = cache + "/" + prefix + "XXXXXX";
    const int copyFd = mkstemp(copy.data());  // mode 0600
    const bool copied = copyFd >= 0 && WriteAll(copyFd, old, 0) && fsync(copyFd) == 0;
    if (copyFd >= 0) close(copyFd);
    if (!copied) {
      if (copyFd >= 0) unlink(copy.c_str());
      copy.clear();
    }
  }
  const bool written = WriteAll(fd, contents, 0) &&
                       ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0;
  bool restored = written;
  if (!written) {
    restored = WriteAll(fd, old, 0) && ftruncate(fd, static_cast<off_t>(old.size())) == 0 && fsync(fd) == 0;
  }
  close(fd);
  // A copy that could not be put back stays in the cache folder.
  if (!copy.empty() && restored) unlink(copy.c_str());
  return written;
}

}  // namespace

std::string SafeWriteCacheFolder() {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* user = getpwuid(geteuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    base = std::string(home) + "/.cache";
  }
  mkdir(base.c_str(), 0700);
  const std::string folder = base + "/zephal";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return folder;
}

bool SafeWriteFile(const std::string& fileName, const std::string& contents) {
  std::string target;
  if (fileName.empty() || !FollowLinks(fileName, target)) return false;
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    return WriteByRename(target, contents, nullptr) == TRenamed::Done;
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_nlink == 1) {
    switch (WriteByRename(target, contents, &info)) {
      case TRenamed::Done:
        return true;
      case TRenamed::Failed:
        return false;
      case TRenamed::NotHere:
        break;
    }
  }
  return WriteInPlace(target, contents);
}
