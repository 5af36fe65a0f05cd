#pragma once
// INI file access with the chart-file rules: sections and keys matched without
// regard to case, values trimmed and unquoted, lines kept as they were except
// the ones written. The file is held as an image of its lines; each write
// replaces the file atomically, or, with AutoUpdate off, UpdateFile does once.
#include <string>
#include <vector>

#include "engine/errors.h"

ZEPHAL_EXCEPTION_CLASS(EIniFileException, Exception);

inline constexpr const char* kUnableToWriteMessage = "Unable to write to %s";
// Longest value a read returns, as the system's INI access gives it.
inline constexpr std::size_t kIniValueMaxLength = 2047;

class TIniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName, bool autoUpdate = true);

  const std::string& FileName() const { return FFileName; }
  // Whether the file existed and could be read when it was opened.
  bool Loaded() const { return FLoaded; }
  bool AutoUpdate = true;

  bool ValueExists(const std::string& section, const std::string& key) const;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // Replaces the file with the image; raises EIniFileException ("Unable to write
  // to %s") and leaves the old file as it was when that cannot be done.
  void UpdateFile();
  // The file's text as UpdateFile writes it: every line ended by CR LF.
  std::string Text() const;

 private:
  // Index of the section's header line, or -1.
  int FindSection(const std::string& section) const;
  // Index of the key's line within the section that starts at header, or -1.
  int FindKey(int header, const std::string& key) const;
  // The raw text after the first "=" of the key's line, or false.
  bool FindRawValue(const std::string& section, const std::string& key, std::string& raw) const;

  std::string FFileName;
  bool FLoaded = false;
  bool FWritten = false;  // the file on disk is this image
  std::vector<std::string> FLines;
};
