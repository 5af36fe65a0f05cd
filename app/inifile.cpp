#include "app/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/numtext.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

// The section a line opens, or false when it opens none.
bool SectionOfLine(const std::string& line, std::string& name) {
  const std::string trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed[0] != '[') return false;
  const std::size_t close = trimmed.find(']');
  name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

bool KeyOfLine(const std::string& line, std::string& key) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = TrimBlanks(line.substr(0, eq));
  return true;
}

std::string DirectoryOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return fileName.substr(0, slash);
}

std::string BaseNameOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

TIniFile::TIniFile(std::string fileName, bool autoUpdate)
    : AutoUpdate(autoUpdate), FFileName(std::move(fileName)) {
  // Only a plain file is read: a directory yields nothing readable, a pipe
  // would wait forever and a device such as /dev/zero never ends.
  struct stat info {};
  if (stat(FFileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) return;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return;
  FLoaded = true;
  const std::string text = content.str();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FLines.push_back(std::move(line));
    start = last ? end : end + 1;
  }
}

int TIniFile::FindSection(const std::string& section) const {
  std::string name;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (SectionOfLine(FLines[i], name) && SameText(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int TIniFile::FindKey(int header, const std::string& key) const {
  std::string name;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < FLines.size(); ++i) {
    if (SectionOfLine(FLines[i], name)) break;
    if (KeyOfLine(FLines[i], name) && SameText(name, key)) return static_cast<int>(i);
  }
  return -1;
}

bool TIniFile::FindRawValue(const std::string& section, const std::string& key, std::string& raw) const {
  const int header = FindSection(section);
  if (header < 0) return false;
  const int line = FindKey(header, key);
  if (line < 0) return false;
  const std::string& text = FLines[static_cast<std::size_t>(line)];
  raw = text.substr(text.find('=') + 1);
  return true;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::string raw;
  return FindRawValue(section, key, raw);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::string raw;
  if (!FindRawValue(section, key, raw)) return defaultValue;
  std::string value = TrimBlanks(raw);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kIniValueMaxLength) value.resize(kIniValueMaxLength);
  return value;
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
  const int header = FindSection(section);
  if (header < 0) {
    FLines.push_back("[" + section + "]");
    FLines.push_back(key + "=" + value);
  } else if (const int line = FindKey(header, key); line >= 0) {
    // The key keeps its spelling; only its value changes.
    std::string name;
    KeyOfLine(FLines[static_cast<std::size_t>(line)], name);
    FLines[static_cast<std::size_t>(line)] = name + "=" + value;
  } else {
    // After the section's last non-empty line, so blank separators stay in front
    // of the next section.
    std::size_t end = static_cast<std::size_t>(header) + 1;
    std::size_t insertAt = end;
    std::string name;
    for (; end < FLines.size() && !SectionOfLine(FLines[end], name); ++end) {
      if (!TrimBlanks(FLines[end]).empty()) insertAt = end + 1;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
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
  for (const std::string& line : FLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TIniFile::UpdateFile() {
  const auto fail = [this]() { throw EIniFileException(FormatText(kUnableToWriteMessage, FFileName)); };
  if (FFileName.empty()) fail();

  // rename() would replace a read-only file, so its own write permission decides;
  // a file nobody may write stays read-only for the superuser too.
  mode_t mode = 0666;
  struct stat info {};
  const bool exists = stat(FFileName.c_str(), &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode) || access(FFileName.c_str(), W_OK) != 0) fail();
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) fail();
    // Replacing a file that could not be read would lose its other contents.
    if (!FLoaded && !FWritten) fail();
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }

  // A link stays a link: the file it points to is the one replaced.
  std::string target = FFileName;
  if (exists) {
    if (char* real = realpath(FFileName.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  std::string temporary = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) fail();
  const std::string text = Text();
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    fail();
  }
  FWritten = true;
}
