#pragma once
// Writing a whole file so that it stays what it was: the same owner, group,
// mode, extended attributes, hard links and symbolic links, and after a failed
// write the old contents.
//
// Most files are written beside themselves and renamed into place, which no
// failure and no kill can leave half written. Where a rename would change
// what the file is (it has other hard links, its owner cannot be given to the
// new file, its attributes cannot be copied) or cannot be done (the folder
// takes no new file), the file is written in place instead, after a copy of
// its old contents (mode 0600) went into the user's cache folder; a failed
// write puts the old contents back. In place, a kill part-way leaves the file
// cut, with the copy still in the cache folder: that write cannot be atomic.
#include <string>

// What temporary files and copies are called: ".NAME.zephal-XXXXXX" beside
// the file, "NAME.zephal-XXXXXX" in the cache folder.
inline constexpr const char* kSafeWriteMark = ".zephal-";
// Temporary files and copies older than this are left over from a save that
// was killed, and the next save of the same file removes them.
inline constexpr int kStaleSeconds = 60;

// Replaces the contents of fileName by contents. A symbolic link is followed
// to the file it names, which is created when it is missing (a dangling link
// stays the link it was). False when the file could not be written; it then
// holds what it held before.
bool SafeWriteFile(const std::string& fileName, const std::string& contents);

// The folder of the copies: $XDG_CACHE_HOME/zephal, else ~/.cache/zephal.
std::string SafeWriteCacheFolder();
