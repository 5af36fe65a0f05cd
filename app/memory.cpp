/*
 * Estimates how many bytes this process can still allocate, as the least of three figures: the
 * memory the system reports as available, what is left under the process's address-space limit,
 * and what is left under its memory cgroups. The cgroup figure joins two texts, the process's
 * group paths and the mount table, to find the folders whose limit and usage files are read. A
 * source that cannot be read or sets no limit drops out of the minimum. Nothing is cached, so each
 * call reads the system files again.
 */
#include "app/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, which the callers take as no count, no
// groups or no mounts.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty pieces between separators are kept, so field positions hold, but a trailing one is dropped
// and empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A byte count of a cgroup file, or false for "max", a missing file or junk.
bool ReadCount(const std::string& path, std::uint64_t& count) {
  const std::string text = ReadSmallFile(path);
  unsigned long long value = 0;
  if (std::sscanf(text.c_str(), "%llu", &value) != 1) return false;
  count = value;
  return true;
}

std::uint64_t MemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1) return kilobytes * 1024;
  }
  // Reached only when /proc/meminfo gives no such line; free physical pages then stand in for it.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kNoMemoryLimit;  // unknown: refuse nothing
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNoMemoryLimit;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "VmSize: %llu kB", &kilobytes) == 1) {
      const std::uint64_t size = kilobytes * 1024;
      // The sizes are unsigned, so usage at or above the limit must give 0 and not wrap to a huge
      // count.
      return limit.rlim_cur > size ? limit.rlim_cur - size : 0;
    }
  }
  return limit.rlim_cur;
}

struct TCgroupMount {
  std::string Root;   // the group the mount shows at its mount point
  std::string Point;  // where it is mounted
  bool V2 = false;
};

// Mount points of cgroup2 and of v1's memory controller.
std::vector<TCgroupMount> CgroupMounts(const std::string& mountInfoText) {
  std::vector<TCgroupMount> mounts;
  for (const std::string& line : Split(mountInfoText, '\n')) {
    // id parent dev root point options [optional...] - type source superoptions
    const std::vector<std::string> fields = Split(line, ' ');
    // The number of optional fields varies, so type and superoptions are found from the lone "-",
    // while root and point have fixed places before it. The size checks keep both kinds of access
    // in range.
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string& type = *(dash + 1);
    const std::string& superOptions = *(dash + 3);
    const bool v2 = type == "cgroup2";
    bool memory = false;
    for (const std::string& option : Split(superOptions, ',')) memory = memory || option == "memory";
    if (!v2 && !(type == "cgroup" && memory)) continue;
    mounts.push_back({fields[3], fields[4], v2});
  }
  return mounts;
}

// The least limit minus usage from folder up to the mount point.
std::uint64_t LeftInHierarchy(std::string folder, const std::string& point, bool v2) {
  const char* limitName = v2 ? "/memory.max" : "/memory.limit_in_bytes";
  const char* usageName = v2 ? "/memory.current" : "/memory.usage_in_bytes";
  std::uint64_t left = kNoMemoryLimit;
  for (;;) {
    std::uint64_t limit = 0, usage = 0;
    if (ReadCount(folder + limitName, limit) && ReadCount(folder + usageName, usage))
      left = std::min(left, limit > usage ? limit - usage : 0);
    // Tested after the read, so the mount point's own limit counts too: for a/b below the point,
    // the folders b, a and the point are read, since a parent's limit also binds its children.
    if (folder.size() <= point.size()) break;
    folder.erase(folder.rfind('/'));
  }
  return left;
}

}  // namespace

std::uint64_t CgroupMemoryLeft(const std::string& cgroupText, const std::string& mountInfoText) {
  const std::vector<TCgroupMount> mounts = CgroupMounts(mountInfoText);
  std::uint64_t left = kNoMemoryLimit;
  for (const std::string& line : Split(cgroupText, '\n')) {
    // hierarchy-id:controllers:path; v2's line is 0::path
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    // For "4:cpu,memory:/a" the colons are at 1 and 12, giving "cpu,memory" and "/a"; for "0::/a"
    // the controllers are empty, which marks v2.
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    bool v1Memory = false;
    for (const std::string& c : Split(controllers, ',')) v1Memory = v1Memory || c == "memory";
    const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
    if (!v2 && !v1Memory) continue;
    for (const TCgroupMount& mount : mounts) {
      if (mount.V2 != v2) continue;
      // The mount shows the part of the tree below its root.
      const std::string root = mount.Root == "/" ? "" : mount.Root;
      if (path.compare(0, root.size(), root) != 0) continue;
      std::string below = path.substr(root.size());
      // A path of "/" becomes empty here, so the folder is exactly the mount point. With root "/x"
      // and path "/x/app", "/app" is appended to the point.
      if (!below.empty() && below.back() == '/') below.pop_back();
      left = std::min(left, LeftInHierarchy(mount.Point + below, mount.Point, v2));
    }
  }
  return left;
}

std::uint64_t SystemAvailableMemory() {
  const std::uint64_t cgroup =
      CgroupMemoryLeft(ReadSmallFile("/proc/self/cgroup"), ReadSmallFile("/proc/self/mountinfo"));
  return std::min({MemAvailable(), AddressSpaceLeft(), cgroup});
}
