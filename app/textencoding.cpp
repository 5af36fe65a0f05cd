/*
 * Recognises the encoding of a byte string, decodes it to UTF-8 and encodes UTF-8 back.
 * DetectEncoding chooses the encoding that DecodeText takes, and the same value serves EncodeText
 * when the text is written again. Except for plain UTF-8, which is passed through as it is, text
 * is converted one code point at a time. CanEncode should be asked before EncodeText, since
 * Windows-1252 has no byte for many characters.
 */
#include "app/textencoding.h"

#include <cstdint>

namespace {

// Characters of the bytes 0x80 to 0x9F; the unassigned five keep their code.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Lies above 0x10FFFF, so it cannot be mistaken for a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The lead byte's high bits give the sequence length, and each following byte carries six bits:
// U+20AC becomes E2 82 AC. Surrogates are not checked here; DecodeText replaces them before
// calling.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at text[i], advancing i; kInvalid for a byte that starts no
// valid sequence (i then moves by one).
char32_t NextUtf8(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller must keep i below text.size().
  const unsigned char first = byte(i);
  if (first < 0x80) {
    ++i;
    return first;
  }
  int length = 0;
  char32_t c = 0;
  // The smallest code that needs this sequence length. It exposes overlong forms: C0 80 decodes to
  // 0, which is below 0x80, and is refused.
  char32_t least = 0;
  if ((first & 0xE0) == 0xC0) length = 2, c = first & 0x1F, least = 0x80;
  else if ((first & 0xF0) == 0xE0) length = 3, c = first & 0x0F, least = 0x800;
  else if ((first & 0xF8) == 0xF0) length = 4, c = first & 0x07, least = 0x10000;
  else {
    ++i;
    return kInvalid;
  }
  // Checked before any following byte is read, so a sequence cut off at the end of the text never
  // reads past it.
  if (i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return kInvalid;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      // Moving by one byte leaves the byte that broke the sequence to be read by itself: after C3
      // 41 fails at C3, the next call returns 'A'.
      ++i;
      return kInvalid;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += static_cast<std::size_t>(length);
  return c;
}

int Byte1252(char32_t c) {
  // Codes 0x80 to 0x9F are left to the table, where U+20AC gives byte 0x80. U+0080 itself is not
  // in it and gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k)
    if (kHigh1252[k] == c) return 0x80 + k;
  return -1;
}

// Writes a single 16-bit unit, so characters from 0x10000 up must already be split into
// surrogates.
void AppendUtf16(std::string& out, char32_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    // ASCII runs, the bulk of any chart file, eight bytes at a time.
    if (i + 8 <= text.size()) {
      std::uint64_t block = 0;
      for (int k = 0; k < 8; ++k) block |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
      // No top bit set means eight ASCII bytes. Otherwise one character is decoded below and the
      // block test is tried again from the position after it.
      if ((block & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (NextUtf8(text, i) == kInvalid) return false;
  }
  return true;
}

TTextEncoding DetectEncoding(const std::string& bytes) {
  // With a mark but invalid bytes after it, the last line decides: the mark is valid UTF-8 itself,
  // the rest is not, and the result is Windows1252.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 && IsValidUtf8(bytes.substr(3))) return TTextEncoding::Utf8Bom;
  // The bytes FF and FE never occur in valid UTF-8, so these marks cannot hide a UTF-8 text.
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return TTextEncoding::Utf16Le;
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return TTextEncoding::Utf16Be;
  return IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

std::string DecodeText(const std::string& bytes, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return bytes;
    case TTextEncoding::Utf8Bom:
      // Needs at least the three bytes of the mark, which DetectEncoding has established; substr
      // throws on shorter text.
      return bytes.substr(3);
    case TTextEncoding::Windows1252: {
      std::string out;
      out.reserve(bytes.size() + bytes.size() / 8);
      for (const char b : bytes) {
        const auto code = static_cast<unsigned char>(b);
        if (code < 0x80) out += b;
        else AppendUtf8(out, code < 0xA0 ? kHigh1252[code - 0x80] : code);
      }
      return out;
    }
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be:
      break;
  }
  const bool big = encoding == TTextEncoding::Utf16Be;
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(big ? (a << 8) | b : (b << 8) | a);
  };
  std::string out;
  out.reserve(bytes.size());
  // Skips the two-byte mark without looking at it.
  std::size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t next = unitAt(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of two then passes the second unit.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner has no valid UTF-8 form, so U+FFFD takes its place.
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return out;
}

bool CanEncode(const std::string& utf8, TTextEncoding encoding) {
  // The Unicode encodings have room for every character; EncodeText writes invalid bytes as U+FFFD
  // in UTF-16.
  if (encoding != TTextEncoding::Windows1252) return true;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    if (c == kInvalid || Byte1252(c) < 0) return false;
  }
  return true;
}

std::string EncodeText(const std::string& utf8, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return utf8;
    case TTextEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + utf8;
    case TTextEncoding::Windows1252: {
      std::string out;
      out.reserve(utf8.size());
      for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextUtf8(utf8, i);
        const int b = c == kInvalid ? -1 : Byte1252(c);
        out += static_cast<char>(b < 0 ? '?' : b);  // CanEncode was asked first
      }
      return out;
    }
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be:
      break;
  }
  const bool big = encoding == TTextEncoding::Utf16Be;
  std::string out;
  out.reserve(utf8.size() * 2 + 2);
  // The mark lets DetectEncoding recognise the result and its byte order when it is read again.
  AppendUtf16(out, 0xFEFF, big);
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = NextUtf8(utf8, i);
    if (c == kInvalid) c = 0xFFFD;
    if (c >= 0x10000) {
      // Reverses the joining in DecodeText: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
      // give D83D and whose low ten bits 0x200 give DE00.
      AppendUtf16(out, 0xD800 + ((c - 0x10000) >> 10), big);
      AppendUtf16(out, 0xDC00 + ((c - 0x10000) & 0x3FF), big);
    } else {
      // NextUtf8 refuses encoded surrogates, so a unit written here cannot be taken for half of a
      // pair.
      AppendUtf16(out, c, big);
    }
  }
  return out;
}
