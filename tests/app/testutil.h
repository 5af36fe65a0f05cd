#pragma once
// Temporary folders, whole-file reads and writes, the decimal separator set
// for one test, and curve settings for comparisons.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/curvesettings.h"
#include "engine/numberformat.h"

// Failed comparisons of settings show every key, as a save writes it.
inline void PrintTo(const TCurveSettings& settings, std::ostream* out) {
  for (const TCurveKey& key : CurveKeys) *out << key.Name << "=" << KeyText(settings, key, '.') << "; ";
}

// Every field changed away from what its missing key reads as.
inline TCurveSettings AllKeysSet() {
  TCurveSettings settings = MissingKeySettings();
  for (const TCurveKey& key : CurveKeys) {
    VisitField(settings, key, [](auto& field) {
      using T = std::remove_reference_t<decltype(field)>;
      if constexpr (std::is_same_v<T, bool>) field = !field;
      else if constexpr (std::is_same_v<T, std::string>) field += "+1";  // x^2 stays a formula
      else if constexpr (std::is_same_v<T, int>) field += 7;
      else field += 2.5;
    });
  }
  return settings;
}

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

// A test that changes the process-wide number format gets it back after the
// test, however the test ends.
// The names in a folder, sorted, so a test sees a temporary file left behind.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Under AddressSanitizer the address space is the sanitizer's: limits on it are not tested there.
#if defined(__SANITIZE_ADDRESS__)
#define ZEPHAL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEPHAL_ADDRESS_SANITIZER 1
#endif
#endif

class TFormatSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { FormatSettings() = FSaved; }

 private:
  TFormatSettings FSaved = FormatSettings();
};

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
