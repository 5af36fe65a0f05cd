/*
 * Settles at start-up which folder the program works from and which chart it opens.
 * ChooseStartFolders tests the executable's folder for writing, falls back to the user's data
 * folder, and then looks for a chart there or among the installed ones. Environment and file
 * system are reached through the TFolderSystem passed in, so the choice keeps no state of its own.
 * Folder strings pass through WithSlash before a name is appended.
 */
#include "app/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>


namespace {

constexpr const char* kFolderName = "zephal";
constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";

// An empty folder stays empty; a slash added to it would turn it into the root.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The non-empty pieces of text between separators.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // After a trailing separator start equals the size; that last round finds an empty piece, drops
  // it and ends the loop.
  while (start <= text.size()) {
    const std::size_t next = text.find(separator, start);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    if (end > start) parts.push_back(text.substr(start, end - start));
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return parts;
}

}  // namespace

// A variable set to nothing and one not set both come back empty, so callers treat them alike.
std::string TFolderSystem::Variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

bool TFolderSystem::Writable(const std::string& folder) const { return access(folder.c_str(), W_OK) == 0; }

// stat follows symbolic links, so a link to a regular file counts as a file.
bool TFolderSystem::IsFile(const std::string& path) const {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool TFolderSystem::MakeFolders(const std::string& folder) const {
  auto isFolder = [](const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  };
  // Each prefix that ends before a slash is made in turn, then the whole: "/a/b/" tries "/a",
  // "/a/b" and "/a/b/". Starting at 1 keeps the leading slash from giving an empty path.
  for (std::size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string path = folder.substr(0, i);
    // An existing parent may refuse mkdir with EACCES rather than EEXIST.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST && !isFolder(path)) return false;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so only this check decides
  // success.
  return isFolder(folder);
}

std::string TFolderSystem::CurrentFolder() const {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

const TFolderSystem& SystemFolders() {
  static const TFolderSystem system;
  return system;
}

std::string UserDataFolder(const TFolderSystem& system) {
  // The base directory rules: a relative value counts as unset.
  std::string base = system.Variable("XDG_DATA_HOME");
  if (base.empty() || base.front() != '/') base = WithSlash(system.Variable("HOME")) + ".local/share";
  return WithSlash(WithSlash(base) + kFolderName);
}

std::string InstalledStartupChart(const std::string& executableFolder, const TFolderSystem& system) {
  std::string dataDirs = system.Variable("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = kDefaultDataDirs;
  std::vector<std::string> candidates;
  for (const std::string& dir : Split(dataDirs, ':'))
    if (dir.front() == '/') candidates.push_back(WithSlash(dir) + kFolderName + "/" + kStartupChartName);
  candidates.push_back(WithSlash(executableFolder) + "../share/" + kFolderName + "/" + kStartupChartName);
  // The first file found wins, so the order of XDG_DATA_DIRS is the precedence and the folder
  // beside the program comes last.
  for (const std::string& candidate : candidates)
    if (system.IsFile(candidate)) return AbsolutePath(candidate, "/");
  return {};
}

TStartFolders ChooseStartFolders(const std::string& executableFolder, const std::string& chartArgument,
                                 const TFolderSystem& system) {
  TStartFolders folders;
  folders.ProgramFolder = WithSlash(executableFolder);
  if (!system.Writable(executableFolder)) {
    const std::string user = UserDataFolder(system);
    if (system.MakeFolders(user)) folders.ProgramFolder = user;
  }
  // A named chart skips the search, but only after the program folder is settled.
  if (!chartArgument.empty()) {
    folders.StartupChart = chartArgument;
    return folders;
  }
  const std::string own = folders.ProgramFolder + kStartupChartName;
  if (system.IsFile(own)) {
    folders.StartupChart = own;
    return folders;
  }
  // Only a user's data folder takes the installed chart: beside a writable
  // program a missing "default.grf" means an empty start, as it always did.
  if (folders.ProgramFolder == WithSlash(executableFolder)) return folders;
  folders.StartupChart = InstalledStartupChart(executableFolder, system);
  if (!folders.StartupChart.empty()) folders.StartupFileName = own;
  return folders;
}

std::string AbsolutePath(const std::string& path, const std::string& currentFolder) {
  // For example "b/./c" against "/a" joins to "/a/b/./c" and comes out as "/a/b/c"; a trailing
  // slash is lost too.
  const std::string joined = !path.empty() && path.front() == '/' ? path : WithSlash(currentFolder) + path;
  std::vector<std::string> parts;
  for (const std::string& part : Split(joined, '/'))
    if (part != ".") parts.push_back(part);
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}
