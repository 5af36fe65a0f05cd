#pragma once
// INI file access with the chart-file rules: sections and keys matched without
// regard to case, values trimmed and unquoted. The file is held as its text
// (decoded to UTF-8) and the start of each line; opening and saving changes
// only the lines written: every other line keeps its bytes and its line end,
// and the file its encoding (see app/textencoding.h). A carriage return alone
// ends a line too. Each write replaces the file (app/safewrite.h), or, with
// AutoUpdate off, UpdateFile does once.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/textencoding.h"
#include "engine/errors.h"

ZEPHAL_EXCEPTION_CLASS(EIniFileException, Exception);
// A file that exists but cannot be read (kUnableToReadMessage).
ZEPHAL_EXCEPTION_CLASS(EIniFileUnreadable, EIniFileException);

inline constexpr const char* kUnableToWriteMessage = "Unable to write to %s";
// A file that exists but cannot be read: no read right, a folder, a device.
inline constexpr const char* kUnableToReadMessage = "Unable to read %s";
// Longest value a read returns, in characters, as the system's INI access gives it.
inline constexpr std::size_t kIniValueMaxLength = 2047;
// Largest file read: the line starts are 30-bit offsets into its text.
inline constexpr std::uint64_t kIniFileMaxSize = (1u << 30) - 1;

class TIniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName, bool autoUpdate = true);

  const std::string& FileName() const { return FFileName; }
  // Whether the file existed and could be read when it was opened.
  bool Loaded() const { return FLoaded; }
  // Whether a file of that name exists, whether or not it could be read.
  bool Exists() const { return FExists; }
  bool AutoUpdate = true;

  TTextEncoding Encoding() const { return FEncoding; }

  bool ValueExists(const std::string& section, const std::string& key) const;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  // value is UTF-8. A value the file's 8-bit code page cannot hold turns the
  // whole file into UTF-8, so no character is lost.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // Replaces the file with the image; raises EIniFileException ("Unable to write
  // to %s") and leaves the old file as it was when that cannot be done.
  void UpdateFile();
  // The file's bytes as UpdateFile writes them.
  std::string Text() const;

 private:
  // A line is an offset into FText, or, with kAdded set, an index into FAdded;
  // kHeader marks a line that opens a section, so searches skip the others.
  static constexpr std::uint32_t kAdded = 0x80000000u;
  static constexpr std::uint32_t kHeader = 0x40000000u;
  static constexpr std::uint32_t kIndexMask = 0x3FFFFFFFu;

  std::size_t LineCount() const { return FLines.size(); }
  // The line's characters without its line end.
  std::string_view Line(std::size_t index) const;
  // The line's own line end as it was read ("" for a last line without one).
  std::string_view LineEnd(std::size_t index) const;
  bool IsHeader(std::size_t index) const;
  bool IsEmptyLine(std::size_t index) const;
  void SetLine(std::size_t index, std::string text);
  void InsertLine(std::size_t at, std::string text);

  // Index of the section's header line, or -1.
  int FindSection(const std::string& section) const;
  // Index of the key's line within the section that starts at header, or -1.
  int FindKey(int header, const std::string& key) const;
  // The raw text after the first "=" of the key's line, or false.
  bool FindRawValue(const std::string& section, const std::string& key, std::string_view& raw) const;

  std::string FFileName;
  bool FLoaded = false;
  bool FExists = false;
  bool FWritten = false;  // the file on disk is this image
  TTextEncoding FEncoding = TTextEncoding::Utf8;
  std::string_view FLineEnd = "\r\n";  // of lines written: the file's first, CR LF for a new file
  std::string FText;               // the file as read, in UTF-8
  std::string FRawPrefix, FRawSuffix;  // bytes around the text that no character stands for
  std::vector<std::uint32_t> FLines;
  struct TAddedLine {
    std::string Text;  // without line end
    std::string_view End;
  };
  std::vector<TAddedLine> FAdded;

  // Lookups remembered until a line is inserted: sections by upper-case name,
  // and per section the first line of each key, up to a bound on the keys.
  struct TKeyIndex {
    bool Complete = true;
    std::unordered_map<std::string, int> Lines;
  };
  mutable std::unordered_map<std::string, int> FSectionCache;
  mutable std::unordered_map<int, TKeyIndex> FKeyCache;
};
