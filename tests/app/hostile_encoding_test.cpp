// Chart files in the encodings and line ends they come in, opened and saved
// byte for byte: only the values written change.
#include <gtest/gtest.h>

#include <string>

#include "app/inifile.h"
#include "tests/app/statefixture.h"

namespace {

// ASCII and Latin-1 text as UTF-16 with its mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

class EncodingTest : public StateTest {
 protected:
  std::string Put(const std::string& bytes) {
    const std::string path = Dir.File("chart.grf");
    WriteFile(path, bytes);
    return path;
  }
};

TEST_F(EncodingTest, OpenedAndWrittenKeepingEveryOtherByte) {
  const struct {
    const char* Name;
    std::string Before;
    std::string Title;  // as read, UTF-8
    std::string After;  // Title written as "é", then New=1 added
  } cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF[E]\r\nTitle=a\r\n", "a", "\xEF\xBB\xBF[E]\r\nTitle=\xC3\xA9\r\nNew=1\r\n"},
      {"UTF-16 little-endian", Utf16(u"[E]\r\nTitle=\u00e0\r\n", false), "\xC3\xA0",
       Utf16(u"[E]\r\nTitle=\u00e9\r\nNew=1\r\n", false)},
      {"UTF-16 big-endian", Utf16(u"[E]\nTitle=\u00e0\n", true), "\xC3\xA0",
       Utf16(u"[E]\nTitle=\u00e9\nNew=1\n", true)},
      {"LF", "[E]\nTitle=a\n\n[F]\nK=v\n", "a", "[E]\nTitle=\xC3\xA9\nNew=1\n\n[F]\nK=v\n"},
      {"CR alone", "[E]\rTitle=a\rOther=b", "a", "[E]\rTitle=\xC3\xA9\rOther=b\rNew=1\r"},
      {"Windows-1252", "[E]\nTitle=caf\xE9\nJunk=\x81\x8D\x80\n", "caf\xC3\xA9",
       "[E]\nTitle=\xE9\nJunk=\x81\x8D\x80\nNew=1\n"},
      {"mixed line ends", "[E]\r\nA=1\nTitle=a\rB=2\r\n", "a", "[E]\r\nA=1\nTitle=\xC3\xA9\rB=2\r\nNew=1\r\n"},
      {"no line end at the end", "[E]\nTitle=a", "a", "[E]\nTitle=\xC3\xA9\nNew=1\n"},
      // Bytes no character stands for stay where they were.
      {"a UTF-8 mark before text that is not UTF-8", "\xEF\xBB\xBF[E]\nTitle=\xE0\n", "\xC3\xA0",
       "\xEF\xBB\xBF[E]\nTitle=\xE9\nNew=1\n"},
      {"an odd last byte of UTF-16", Utf16(u"[E]\nTitle=a\n", false) + "?", "a",
       Utf16(u"[E]\nTitle=\u00e9\nNew=1\n", false) + "?"},
  };
  for (const auto& c : cases) {
    const std::string path = Put(c.Before);
    TIniFile ini(path, /*autoUpdate=*/false);
    EXPECT_EQ(ini.ReadString("E", "Title", "missing"), c.Title) << c.Name;
    EXPECT_EQ(ini.Text(), c.Before) << c.Name << ": nothing written, nothing changed";
    ini.WriteString("E", "Title", "\xC3\xA9");
    ini.WriteString("E", "New", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), c.After) << c.Name;
    EXPECT_EQ(TIniFile(path).ReadString("E", "Title", ""), "\xC3\xA9") << c.Name;
  }
}

TEST_F(EncodingTest, ACharacterTheCodePageCannotHoldMakesTheFileUtf8) {
  const std::string path = Put("[E]\r\nTitle=caf\xE9\r\nEuro=\x80\r\n");
  TIniFile ini(path);
  ini.WriteString("E", "Title", "\xE2\x82\xAC and \xCE\xA9");  // "€ and Ω": Ω has no byte
  EXPECT_EQ(ReadFile(path), "[E]\r\nTitle=\xE2\x82\xAC and \xCE\xA9\r\nEuro=\xE2\x82\xAC\r\n");
  EXPECT_EQ(TIniFile(path).Encoding(), TTextEncoding::Utf8);
}

TEST_F(EncodingTest, ACodePageFileThatWouldReadBackAsUtf8IsWrittenAsUtf8) {
  // "\xC3\xA4" is "Ã¤" in the code page; the junk byte alone made the file no UTF-8.
  for (const std::string& before : {std::string("[E]\nTitle=\xC3\xA4\nJunk=\xFF\n"),
                                     std::string("\xEF\xBB\xBF[E]\nTitle=\xC3\xA4\nJunk=\xFF\n")}) {
    const std::string path = Put(before);
    TIniFile ini(path);
    ASSERT_EQ(ini.ReadString("E", "Title", ""), "\xC3\x83\xC2\xA4");
    ini.WriteString("E", "Junk", "1");
    EXPECT_EQ(TIniFile(path).ReadString("E", "Title", ""), "\xC3\x83\xC2\xA4") << ReadFile(path);
  }
  // Text that reads the same either way keeps its code page.
  const std::string path = Put("[E]\nTitle=caf\xE9\nJunk=\xFF\n");
  TIniFile(path).WriteString("E", "Junk", "1");
  EXPECT_EQ(ReadFile(path), "[E]\nTitle=caf\xE9\nJunk=1\n");
}

TEST_F(EncodingTest, ChartsOpenAndSaveByteForByte) {
  // A chart as the program writes it, in each form: a load and a save of the
  // same values writes the very same bytes, and the first section is read.
  Define(*State.Definition1, TCurve{"x^2+1", "a=1", -10, 10, 100, "Parabel \xC3\xA4"});
  const std::string saved = Dir.File("saved.grf");
  State.SaveChart(saved);
  const std::string utf8 = ReadFile(saved);
  std::string latin1, lf, cr;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xC3\xA4") == 0) {
      latin1 += '\xE4';
      ++i;
    } else {
      latin1 += utf8[i];
    }
  }
  for (const char ch : utf8) {
    if (ch != '\n') lf += ch == '\r' ? '\n' : ch;
    if (ch != '\n') cr += ch;
  }
  std::u16string wide;
  for (std::size_t i = 0; i < latin1.size(); ++i) wide += static_cast<char16_t>(static_cast<unsigned char>(latin1[i]));
  for (const std::string& bytes : {"\xEF\xBB\xBF" + utf8, Utf16(wide, false), latin1, lf, cr}) {
    const std::string path = Put(bytes);
    State.LoadChart(path);
    EXPECT_EQ(State.Definition1->Title, "Parabel \xC3\xA4");
    EXPECT_EQ(State.Definition1->ExpressionText, "x^2+1");
    State.SaveChart(path);
    EXPECT_EQ(ReadFile(path), bytes);
  }
}

}  // namespace
