#pragma once
// Temporary folders, whole-file reads and writes, and the decimal separator
// set for one test.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/numberformat.h"

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephal-app-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    Path = pattern;
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Path, ignored);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

class TDecimalSeparator {
 public:
  explicit TDecimalSeparator(char separator) : FSaved(FormatSettings()) {
    FormatSettings().DecimalSeparator = separator;
    FormatSettings().ThousandSeparator = separator == ',' ? '.' : ',';
  }
  ~TDecimalSeparator() { FormatSettings() = FSaved; }

 private:
  TFormatSettings FSaved;
};
