#pragma once
// The encodings chart files come in, decoded to UTF-8 and encoded back byte
// for byte: UTF-8 with or without its byte-order mark, UTF-16 with its mark,
// and Windows-1252 for files that are not valid UTF-8 (the 8-bit code page
// such files come from; its five unassigned bytes stand for the control
// characters of the same codes, so every byte has a character).
#include <string>

enum class TTextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Windows1252 };

// The encoding of a file's bytes, by its mark or else by whether it is valid
// UTF-8. Text after a UTF-8 mark that is no valid UTF-8 is Windows-1252 (the
// caller keeps the mark's bytes).
TTextEncoding DetectEncoding(const std::string& bytes);

// The bytes as valid UTF-8, without the mark. An odd last byte of UTF-16 is
// left out (the caller keeps it); a lone UTF-16 surrogate becomes U+FFFD.
std::string DecodeText(const std::string& bytes, TTextEncoding encoding);

// The UTF-8 text in encoding, with the mark when encoding has one. For
// Windows-1252 the text has to be encodable (CanEncode); a byte that is not
// valid UTF-8 goes to UTF-16 as U+FFFD.
std::string EncodeText(const std::string& utf8, TTextEncoding encoding);

// Whether every character of the UTF-8 text has a place in encoding.
bool CanEncode(const std::string& utf8, TTextEncoding encoding);

bool IsValidUtf8(const std::string& text);
