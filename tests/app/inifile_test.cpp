/*
 * Checks TIniFile against small files in a temporary folder. Reads look up a section and key and
 * fall back to the caller's default when there is no usable value. Writes reach the disk at once,
 * unless autoUpdate is off, when they wait for UpdateFile. The write tests therefore read the file
 * back and compare its text, line ends included, and failed writes must raise and leave the old
 * text.
 */
#include "app/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/app/testutil.h"

class IniFileTest : public ::testing::Test {
 protected:
  // The name is the same on each call, so a second call in one test replaces the first file. Tests
  // that need two files at once name the second themselves.
  std::string Write(const std::string& text) {
    const std::string path = Dir.File("chart.grf");
    WriteFile(path, text);
    return path;
  }
  TTempDir Dir;
};

TEST_F(IniFileTest, ReadsTextValuesByTheRules) {
  const std::string path = Write(
      "[Expression1]\n"
      "Plain=x^2\n"
      "Padded=  a b  \t\n"
      "Double=\" quoted \"\n"
      "Single='single'\n"
      "Mixed=\"half'\n"
      "Lone=\"\n"
      "Equals=a=1; k=2\n"
      "  Spaced  = v\n"
      "Empty=\n"
      "Twice=first\n"
      "Twice=second\n"
      "[Other]\n"
      "Plain=other\n");
  const TIniFile ini(path);
  // Each lookup passes "default", which tells an empty value, read as "", from a missing key. The
  // Double row also fixes the order of the steps: blanks are trimmed first and the quotes removed
  // after, so the blanks inside the quotes survive.
  const struct {
    const char* Section;
    const char* Key;
    const char* Expected;
    const char* Why;
  } cases[] = {
      {"Expression1", "Plain", "x^2", "as written"},
      {"EXPRESSION1", "PLAIN", "x^2", "section and key without regard to case"},
      {"Expression1", "Padded", "a b", "blanks and tabs trimmed at both ends"},
      {"Expression1", "Double", " quoted ", "one pair of double quotes removed, inside kept"},
      {"Expression1", "Single", "single", "single quotes too"},
      {"Expression1", "Mixed", "\"half'", "quotes that do not match stay"},
      {"Expression1", "Lone", "\"", "a lone quote stays"},
      {"Expression1", "Equals", "a=1; k=2", "value after the first ="},
      {"Expression1", "Spaced", "v", "blanks around the key"},
      {"Expression1", "Empty", "", "empty value, not the default"},
      {"Expression1", "Twice", "first", "the first of two lines"},
      {"Other", "Plain", "other", "keys belong to their section"},
      {"Expression1", "Missing", "default", "missing key"},
      {"Missing", "Plain", "default", "missing section"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "default"), c.Expected) << c.Why;
  }
}

TEST_F(IniFileTest, LongValuesAreCutAt2047Characters) {
  // Of the 3000 characters the first 2047 are returned and the rest dropped, without an error.
  const TIniFile ini(Write("[S]\nK=" + std::string(3000, 'a') + "\n"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), std::string(2047, 'a'));
}

TEST_F(IniFileTest, LfAndCrLfFilesReadAlike) {
  const TIniFile lf(Write("[S]\nK=v\nN=2\n"));
  const std::string crlfPath = Dir.File("crlf.grf");
  // The last line has no line end on purpose, so the end of the file must close it too. A carriage
  // return left on a value would show as "v\r".
  WriteFile(crlfPath, "[S]\r\nK=v\r\nN=2");
  const TIniFile crlf(crlfPath);
  EXPECT_EQ(lf.ReadString("S", "K", ""), "v");
  EXPECT_EQ(crlf.ReadString("S", "K", ""), "v");
  EXPECT_EQ(crlf.ReadInteger("S", "N", 0), 2);
}

TEST_F(IniFileTest, IntegersBooleansAndFloats) {
  // Big is 2^31, one more than the largest signed 32-bit integer, 2147483647. Huge is beyond the
  // range of a double, which ends near 1.8E308.
  const TIniFile ini(Write(
      "[S]\nDec=-42\nDollar=$1F\nHex=0x10\nHexUpper=0X10\nBlank=  7\nBig=2147483648\n"
      "Word=true\nTwo=2\nZero=0\nFloat=-0.5\nComma=-0,5\nBad=1/3\nEmptyF=\nHuge=1E400\n"));
  EXPECT_EQ(ini.ReadInteger("S", "Dec", 0), -42);
  EXPECT_EQ(ini.ReadInteger("S", "Dollar", 0), 31);
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "HexUpper", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "Blank", 0), 7);
  EXPECT_EQ(ini.ReadInteger("S", "Big", 100), 100) << "outside 32 bits gives the default";
  EXPECT_EQ(ini.ReadInteger("S", "Word", 100), 100);
  EXPECT_TRUE(ini.ReadBool("S", "Word", true)) << "no integer: the default";
  // Asked with both defaults, Word returns each of them, so the text "true" has no meaning of its
  // own: booleans go by the integer reading.
  EXPECT_FALSE(ini.ReadBool("S", "Word", false));
  EXPECT_TRUE(ini.ReadBool("S", "Two", false)) << "any non-zero integer is true";
  EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  {
    // The same two keys are read under each separator, and only the one written with the current
    // separator gives its number. The default of -10 cannot be mistaken for -0.5, which a double
    // holds exactly, so comparing with EXPECT_EQ is sound.
    TDecimalSeparator point('.');
    EXPECT_EQ(ini.ReadFloat("S", "Float", -10), -0.5);
    EXPECT_EQ(ini.ReadFloat("S", "Comma", -10), -10) << "foreign separator: default, no error";
  }
  {
    TDecimalSeparator comma(',');
    EXPECT_EQ(ini.ReadFloat("S", "Comma", -10), -0.5);
    EXPECT_EQ(ini.ReadFloat("S", "Float", -10), -10);
  }
  // The whole value must be a number: 1/3 is not read as 1.
  EXPECT_EQ(ini.ReadFloat("S", "Bad", 10), 10);
  EXPECT_EQ(ini.ReadFloat("S", "EmptyF", 10), 10);
  EXPECT_EQ(ini.ReadFloat("S", "Huge", 10), 10);
}

TEST_F(IniFileTest, WritesUpdateInPlaceAndKeepEveryOtherLine) {
  const std::string path = Write(
      "; a comment\n"
      "[Expression1]\n"
      "ExpressionText=old\n"
      "Foreign=kept\n"
      "\n"
      "[EXPRESSION2]\n"
      "  title = spaced\n"
      "[Extra]\n"
      "Key=value\n");
  TIniFile ini(path);
  // Names are matched without regard to case, but a found section or key keeps the file's
  // spelling: "  title = spaced" becomes "title=T", without its blanks. A new key goes after the
  // last key of its section, ahead of the blank line, and a new section goes to the end of the
  // file.
  ini.WriteString("expression1", "EXPRESSIONTEXT", "new");
  ini.WriteString("Expression1", "Added", "1");
  ini.WriteString("expression2", "Title", "T");
  ini.WriteString("Fresh", "K", "v");
  // Written lines take the file's line ends (LF here).
  EXPECT_EQ(ReadFile(path),
            "; a comment\n"
            "[Expression1]\n"
            "ExpressionText=new\n"
            "Foreign=kept\n"
            "Added=1\n"
            "\n"
            "[EXPRESSION2]\n"
            "title=T\n"
            "[Extra]\n"
            "Key=value\n"
            "[Fresh]\n"
            "K=v\n");
}

// A missing file is no error when opened: reads give the default and the first write creates it.
// With no existing lines to follow, CR LF is used.
TEST_F(IniFileTest, AMissingFileIsCreatedWithCrLfLines) {
  const std::string path = Dir.File("new.grf");
  TIniFile ini(path);
  EXPECT_FALSE(ini.Loaded());
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  ini.WriteInteger("S", "N", -3);
  ini.WriteBool("S", "B", true);
  EXPECT_EQ(ReadFile(path), "[S]\r\nN=-3\r\nB=1\r\n");
}

TEST_F(IniFileTest, BatchedWritesEqualKeyByKeyWrites) {
  const std::string original = "[A]\nX=1\n[B]\nY=2\n";
  const std::string one = Write(original);
  const std::string two = Dir.File("two.grf");
  WriteFile(two, original);
  TIniFile keyByKey(one);
  TIniFile batched(two, /*autoUpdate=*/false);
  // The three writes cover a replaced value, a key added to an earlier section and a new section,
  // in the same order for both objects.
  for (TIniFile* ini : {&keyByKey, &batched}) {
    ini->WriteString("B", "Y", "3");
    ini->WriteString("A", "Z", "4");
    ini->WriteString("C", "W", "5");
  }
  EXPECT_EQ(ReadFile(two), original) << "nothing written before UpdateFile";
  batched.UpdateFile();
  EXPECT_EQ(ReadFile(one), ReadFile(two));
}

TEST_F(IniFileTest, ReplacementKeepsPermissionsAndLeavesNoTemporary) {
  const std::string path = Write("[S]\nK=1\n");
  // A mode that a newly created file would not normally get, so a replacement with default
  // permissions would show.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  TIniFile(path).WriteString("S", "K", "2");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // directory_iterator leaves out only "." and "..", so a temporary with a leading dot would be
  // counted too.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir.Path)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheFileIntact) {
  const std::string original = "[S]\r\nK=1\r\n";
  const std::string readOnly = Write(original);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const std::string missingFolder = Dir.File("no/such/folder/chart.grf");
  for (const std::string& path : {readOnly, missingFolder}) {
    // Neither path fails here: the error comes with the write.
    TIniFile ini(path);
    try {
      ini.WriteString("S", "K", "2");
      // ADD_FAILURE and not FAIL, which would leave the test before the second path is tried.
      ADD_FAILURE() << "wrote " << path;
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message, "Unable to write to " + path);
    }
  }
  EXPECT_EQ(ReadFile(readOnly), original);
  EXPECT_FALSE(FileExists(missingFolder));
}
