#include "app/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "app/numtext.h"
#include "app/safewrite.h"

namespace {

// Keys remembered per section; a section with more distinct keys is searched line by line.
constexpr std::size_t kMaxIndexedKeys = 4096;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kCr = "\r";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

void UpperInto(std::string_view text, std::string& upper) {
  upper.assign(text);
  for (char& c : upper) c = UpperChar(c);
}

// The section a line opens, or false when it opens none.
bool SectionOfLine(std::string_view line, std::string_view& name) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed[0] != '[') return false;
  const std::size_t close = trimmed.find(']');
  name = TrimBlanks(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

bool KeyOfLine(std::string_view line, std::string_view& key) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimBlanks(line.substr(0, eq));
  return true;
}

// Where the line that starts at start ends: at the next CR or LF, or the end.
std::size_t LineEndAt(const std::string& text, std::size_t start) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = start;
  while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
}

// The line end at end, as one of the constants (never a view into the text).
std::string_view EndAt(const std::string& text, std::size_t end) {
  if (end >= text.size()) return {};
  if (text[end] == '\n') return kLf;
  return end + 1 < text.size() && text[end + 1] == '\n' ? kCrLf : kCr;
}

// The whole of a plain file, or false. One byte more than its size is asked
// for, so a file that grew since stat is seen without copying the rest.
bool ReadWholeFile(const std::string& fileName, std::uint64_t size, std::string& bytes) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t done = 0;
  bool ok = true;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    if (done > kIniFileMaxSize) {
      ok = false;
      break;
    }
  }
  close(fd);
  bytes.resize(done);
  return ok;
}

}  // namespace

TIniFile::TIniFile(std::string fileName, bool autoUpdate)
    : AutoUpdate(autoUpdate), FFileName(std::move(fileName)) {
  // Only a plain file is read: a directory yields nothing readable, a pipe
  // would wait forever and a device such as /dev/zero never ends.
  struct stat info {};
  if (stat(FFileName.c_str(), &info) != 0) return;
  FExists = true;
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kIniFileMaxSize) return;
  std::string bytes;
  if (!ReadWholeFile(FFileName, static_cast<std::uint64_t>(info.st_size), bytes)) return;
  FEncoding = DetectEncoding(bytes);
  // Bytes no character stands for come back as they were: a UTF-8 mark before
  // text that is not UTF-8, an odd last byte of UTF-16.
  if (FEncoding == TTextEncoding::Windows1252 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    FRawPrefix = bytes.substr(0, 3);
    bytes.erase(0, 3);
  }
  if ((FEncoding == TTextEncoding::Utf16Le || FEncoding == TTextEncoding::Utf16Be) && bytes.size() % 2 != 0) {
    FRawSuffix = bytes.substr(bytes.size() - 1);
    bytes.pop_back();
  }
  if (FEncoding == TTextEncoding::Utf8) {
    FText = std::move(bytes);
  } else if (FEncoding == TTextEncoding::Utf8Bom) {
    bytes.erase(0, 3);
    FText = std::move(bytes);
  } else {
    FText = DecodeText(bytes, FEncoding);
    std::string().swap(bytes);
  }
  if (FText.size() > kIndexMask) {
    std::string().swap(FText);
    return;
  }
  FLoaded = true;

  // One pass: the start of each line and whether it opens a section. The
  // reserve is an upper bound; pages never touched take no memory.
  const char* p = FText.data();
  const std::size_t n = FText.size();
  FLines.reserve(static_cast<std::size_t>(std::count(p, p + n, '\n') + std::count(p, p + n, '\r')) + 1);
  bool lineEndFound = false;  // else new lines get CR LF
  std::size_t start = 0;
  while (start < n) {
    std::size_t i = start;
    while (i < n && IsBlank(p[i])) ++i;
    const std::uint32_t header = i < n && p[i] == '[' ? kHeader : 0;
    FLines.push_back(static_cast<std::uint32_t>(start) | header);
    while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
    if (i == n) break;
    const std::size_t endLength = p[i] == '\r' && i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
    if (!lineEndFound) FLineEnd = endLength == 2 ? kCrLf : p[i] == '\n' ? kLf : kCr;
    lineEndFound = true;
    start = i + endLength;
  }
}

std::string_view TIniFile::Line(std::size_t index) const {
  const std::uint32_t entry = FLines[index];
  if (entry & kAdded) return FAdded[entry & kIndexMask].Text;
  const std::size_t start = entry & kIndexMask;
  return std::string_view(FText).substr(start, LineEndAt(FText, start) - start);
}

std::string_view TIniFile::LineEnd(std::size_t index) const {
  const std::uint32_t entry = FLines[index];
  if (entry & kAdded) return FAdded[entry & kIndexMask].End;
  return EndAt(FText, LineEndAt(FText, entry & kIndexMask));
}

bool TIniFile::IsHeader(std::size_t index) const { return (FLines[index] & kHeader) != 0; }

bool TIniFile::IsEmptyLine(std::size_t index) const {
  const std::uint32_t entry = FLines[index];
  if (entry & kAdded) return FAdded[entry & kIndexMask].Text.empty();
  const std::size_t start = entry & kIndexMask;
  return start == FText.size() || FText[start] == '\n' || FText[start] == '\r';
}

void TIniFile::SetLine(std::size_t index, std::string text) {
  std::uint32_t& entry = FLines[index];
  if (entry & kAdded) {
    FAdded[entry & kIndexMask].Text = std::move(text);
    return;
  }
  // A line written keeps its own line end (and is a key's line, no header).
  FAdded.push_back({std::move(text), LineEnd(index)});
  entry = kAdded | static_cast<std::uint32_t>(FAdded.size() - 1);
}

void TIniFile::InsertLine(std::size_t at, std::string text) {
  std::string_view name;
  const std::uint32_t header = SectionOfLine(text, name) ? kHeader : 0;
  FAdded.push_back({std::move(text), FLineEnd});
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at),
                kAdded | header | static_cast<std::uint32_t>(FAdded.size() - 1));
  FSectionCache.clear();
  FKeyCache.clear();
}

int TIniFile::FindSection(const std::string& section) const {
  std::string upper;
  UpperInto(section, upper);
  if (const auto known = FSectionCache.find(upper); known != FSectionCache.end()) return known->second;
  int found = -1;
  std::string_view name;
  for (std::size_t i = 0; i < LineCount(); ++i) {
    if (IsHeader(i) && SectionOfLine(Line(i), name) && SameText(name, section)) {
      found = static_cast<int>(i);
      break;
    }
  }
  FSectionCache.emplace(std::move(upper), found);
  return found;
}

int TIniFile::FindKey(int header, const std::string& key) const {
  auto [slot, fresh] = FKeyCache.try_emplace(header);
  TKeyIndex& index = slot->second;
  std::string_view name;
  if (fresh) {
    // One pass over the section: the first line of each key. Runs of one key
    // (a file of millions of "=" lines) cost a comparison each.
    std::string upper;
    std::string_view previous;
    bool hasPrevious = false;
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < LineCount() && !IsHeader(i); ++i) {
      if (IsEmptyLine(i) || !KeyOfLine(Line(i), name)) continue;
      if (hasPrevious && name == previous) continue;
      previous = name;
      hasPrevious = true;
      UpperInto(name, upper);
      if (index.Lines.count(upper) != 0) continue;
      if (index.Lines.size() == kMaxIndexedKeys) {
        index.Complete = false;
        break;
      }
      index.Lines.emplace(upper, static_cast<int>(i));
    }
  }
  std::string upper;
  UpperInto(key, upper);
  if (const auto known = index.Lines.find(upper); known != index.Lines.end()) return known->second;
  if (index.Complete) return -1;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < LineCount() && !IsHeader(i); ++i) {
    if (KeyOfLine(Line(i), name) && SameText(name, key)) return static_cast<int>(i);
  }
  return -1;
}

bool TIniFile::FindRawValue(const std::string& section, const std::string& key, std::string_view& raw) const {
  const int header = FindSection(section);
  if (header < 0) return false;
  const int line = FindKey(header, key);
  if (line < 0) return false;
  const std::string_view text = Line(static_cast<std::size_t>(line));
  raw = text.substr(text.find('=') + 1);
  return true;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::string_view raw;
  return FindRawValue(section, key, raw);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::string_view raw;
  if (!FindRawValue(section, key, raw)) return defaultValue;
  std::string_view value = TrimBlanks(raw);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  // At most kIniValueMaxLength characters: UTF-8 continuation bytes do not count.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
    if (++characters > kIniValueMaxLength) {
      value = value.substr(0, i);
      break;
    }
  }
  return std::string(value);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  int value = defaultValue;
  if (!TryStrToInt(ReadString(section, key, ""), value)) return defaultValue;
  return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  double value = defaultValue;
  if (!TryStrToFloat(ReadString(section, key, ""), value)) return defaultValue;
  return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (FEncoding == TTextEncoding::Windows1252 && !CanEncode(section + key + value, FEncoding))
    FEncoding = TTextEncoding::Utf8;
  const int header = FindSection(section);
  if (header < 0) {
    // A last line without its line end gets one before the lines that follow it.
    InsertLine(LineCount(), "[" + section + "]");
    InsertLine(LineCount(), key + "=" + value);
  } else if (const int line = FindKey(header, key); line >= 0) {
    // The key keeps its spelling; only its value changes.
    std::string_view name;
    KeyOfLine(Line(static_cast<std::size_t>(line)), name);
    SetLine(static_cast<std::size_t>(line), std::string(name) + "=" + value);
  } else {
    // After the section's last non-empty line, so blank separators stay in front
    // of the next section.
    std::size_t end = static_cast<std::size_t>(header) + 1;
    std::size_t insertAt = end;
    for (; end < LineCount() && !IsHeader(end); ++end) {
      if (!IsEmptyLine(end) && !TrimBlanks(Line(end)).empty()) insertAt = end + 1;
    }
    InsertLine(insertAt, key + "=" + value);
  }
  if (AutoUpdate) UpdateFile();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

std::string TIniFile::Text() const {
  std::string text;
  text.reserve(FText.size() + 64 * FAdded.size());
  for (std::size_t i = 0; i < LineCount(); ++i) {
    text += Line(i);
    const std::string_view end = LineEnd(i);
    // Only the file's last line may go without a line end.
    text += end.empty() && i + 1 < LineCount() ? FLineEnd : end;
  }
  if (FEncoding == TTextEncoding::Utf8 && FRawPrefix.empty() && FRawSuffix.empty()) return text;
  std::string encoded = FRawPrefix + EncodeText(text, FEncoding) + FRawSuffix;
  // Once the bytes that made a file no UTF-8 are written over, code-page bytes
  // may form UTF-8 (or a UTF-16 mark) and would read back as other characters:
  // such a file is written as UTF-8, every character kept.
  if (FEncoding == TTextEncoding::Windows1252 && DetectEncoding(encoded) != TTextEncoding::Windows1252 &&
      encoded != FRawPrefix + text)
    return FRawPrefix + text;
  return encoded;
}

void TIniFile::UpdateFile() {
  const auto fail = [this]() { throw EIniFileException(FormatText(kUnableToWriteMessage, FFileName)); };
  if (FFileName.empty()) fail();

  // rename() would replace a read-only file, so its own write permission decides;
  // a file nobody may write stays read-only for the superuser too.
  struct stat info {};
  if (stat(FFileName.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || access(FFileName.c_str(), W_OK) != 0) fail();
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail();
    // Replacing a file that could not be read would lose its other contents.
    if (!FLoaded && !FWritten) fail();
  }
  if (!SafeWriteFile(FFileName, Text())) fail();
  FWritten = true;
}
