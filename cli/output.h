#pragma once
// What every command shares about its results: the exit statuses, texts
// printed on one line with control characters escaped, and the run of a
// command that reports a failed write of standard output and a lack of memory
// instead of ending with success or an abort.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>

// Exit statuses, the same for every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;     // an error of the computation or of writing the output
inline constexpr int kExitUnreadable = 2;  // an input that cannot be read, or bad usage

inline constexpr const char* kNotEnoughMemoryMessage = "Not enough memory";
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 on success; 1 after an error of the computation or of writing\n"
    "the output; 2 for an input that cannot be read (missing, unreadable, a folder\n"
    "or a device) or bad usage.\n";

// One line: carriage return, line feed, tab and NUL written as \r, \n, \t and
// \0, other control characters as \xHH, so a message can neither break the
// output's lines nor hide part of itself.
inline std::string OneLine(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\r') line += "\\r";
    else if (c == '\n') line += "\\n";
    else if (c == '\t') line += "\\t";
    else if (c == '\0') line += "\\0";
    else if (code < 0x20 || code == 0x7F) line += {'\\', 'x', kHex[code >> 4], kHex[code & 15]};
    else line += c;
  }
  return line;
}

// Flushes standard output; a write that failed on the way (a full disk,
// /dev/full, a closed file) turns the status into kExitFailure with a message.
inline int FinishOutput(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const int error = errno;
  std::fprintf(stderr, "zephal-cli: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return kExitFailure;
}

// Runs a command: its status after the output is flushed and checked; a lack
// of memory anywhere in it is a message and kExitFailure, never an abort.
inline int RunCommandChecked(const std::function<int()>& command) {
  int status = kExitFailure;
  try {
    status = command();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "error: %s\n", kNotEnoughMemoryMessage);
    status = kExitFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", OneLine(error.what()).c_str());
    status = kExitFailure;
  }
  return FinishOutput(status);
}
