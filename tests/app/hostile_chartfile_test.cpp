// Chart files nobody should write, and values at the ends of their ranges:
// each load ends in a defined chart or a clear error, never a crash or a hang.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "app/inifile.h"
#include "app/numtext.h"
#include "tests/app/faults.h"
#include "tests/app/statefixture.h"

namespace {

constexpr std::uint64_t kMachine = 24ull << 30;  // the 24 GB build machine

std::string Section1(const std::string& body) { return "[Expression1]\r\n" + body; }
// Series 1 alone: series 2 left undefined, so it touches neither chart nor axis.
std::string Only1(const std::string& body) { return Section1(body) + "[expression2]\r\nExpressionText=\r\n"; }

class HostileChartTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    State.AvailableMemory = [] { return kMachine; };
  }
  // Loads text as a chart file; the message of the error that ended the load, or "".
  std::string Load(const std::string& text) {
    WriteFile(Dir.File("hostile.grf"), text);
    try {
      State.LoadChart(Dir.File("hostile.grf"));
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
  TExpression& D1() { return *State.Definition1; }
  TExpression& D2() { return *State.Definition2; }
};

TEST_F(HostileChartTest, FilesWithoutUsableSectionsReadAsDefaults) {
  std::mt19937 random(7);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) {
    c = static_cast<char>(random());
    if (c == '[') c = ']';  // no section can open
  }
  const struct {
    const char* Why;
    std::string Text;
  } cases[] = {
      {"keys but no sections", "ExpressionText=x\r\nNbrPoints=5\r\nMinV=1\r\n"},
      {"binary garbage", garbage},
      {"only NUL bytes", std::string(4096, '\0')},
      {"a section header never closed", "[Expression1\r\nExpressionText=x+1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(Load(c.Text), "");
    // A header without its "]" still opens its section.
    const bool openHeader = c.Text.rfind("[Expression1\r", 0) == 0;
    EXPECT_EQ(D1().ExpressionText, openHeader ? "x+1" : "x^2");
    EXPECT_EQ(D1().NbrPoints, 100);
    EXPECT_EQ(D2().ExpressionText, "x^2");
    EXPECT_EQ(Chart.Series1.Points.size(), 100u);
    EXPECT_EQ(Chart.Series2.Points.size(), 100u);
  }
}

TEST_F(HostileChartTest, FilesThatCannotBeReadLeaveTheChartAsItWas) {
  // Opened by mistake: a device that never ends, a pipe nobody writes to, a
  // folder. Read as all defaults, a later Save would write them over the file.
  ASSERT_EQ(mkfifo(Dir.File("pipe.grf").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Dir.File("folder.grf").c_str(), 0700), 0);
  WriteFile(Dir.File("chart.grf"), Only1("ExpressionText=x+3\r\nNbrPoints=7\r\n"));
  State.LoadChart(Dir.File("chart.grf"));
  State.Modified = true;
  const auto unchanged = [&](const std::string& path) {
    SCOPED_TRACE(path);
    try {
      State.LoadChart(path);
      ADD_FAILURE() << "read";
    } catch (const EIniFileUnreadable& e) {
      EXPECT_EQ(e.Message, "Unable to read " + path);
    }
    EXPECT_EQ(State.FileName, Dir.File("chart.grf"));
    EXPECT_EQ(State.ChartFolder, Dir.Path + "/");
    EXPECT_EQ(D1().ExpressionText, "x+3");
    EXPECT_EQ(Chart.Series1.Points.size(), 7u);
  };
  Dialogs.ConfirmAnswers.assign(3, TConfirmAnswer::No);
  for (const std::string& path : {std::string("/dev/zero"), Dir.File("pipe.grf"), Dir.File("folder.grf")}) {
    State.Modified = true;
    unchanged(path);
  }
  // Saving cannot replace them.
  for (const std::string& path : {Dir.File("pipe.grf"), Dir.File("folder.grf")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(State.SaveChart(path), EIniFileException);
  }
  if (!RunningAsRoot()) GTEST_SKIP() << "a file its user may not read needs another user: root drops to nobody";
  State.LoadChart(Dir.File("chart.grf"));
  // A file of another user that nobody else may read, opened as nobody.
  chmod(Dir.Path.c_str(), 0755);
  WriteFile(Dir.File("private.grf"), Only1("ExpressionText=x\r\n"));
  chmod(Dir.File("private.grf").c_str(), 0600);
  const int failures = RunAsNobody([&] {
    unchanged(Dir.File("private.grf"));
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(failures, 0);
}

TEST_F(HostileChartTest, NulBytesInsideLinesStayPartOfTheirText) {
  const std::string text = Section1(std::string("ExpressionText=x\0+1\r\nTitle=a\0b\r\nNbrPoints=5\0\r\n", 42));
  const std::string message = Load(text);
  EXPECT_EQ(D1().ExpressionText, std::string("x\0+1", 4));
  EXPECT_EQ(D1().Title, std::string("a\0b", 3));
  EXPECT_EQ(D1().NbrPoints, 100) << "\"5\\0\" is no integer";
  EXPECT_EQ(message.rfind("Error parsing expression:", 0), 0u) << message;
  EXPECT_TRUE(Chart.Series1.Points.empty());
}

TEST_F(HostileChartTest, FiftyMegabyteFileLoadsAndKeepsItsOtherLinesOnSave) {
  std::string text;
  text.reserve(52 << 20);
  const std::string filler = "Filler=" + std::string(120, 'z') + "\r\n";
  text += "[Other]\r\n";
  while (text.size() < (50u << 20)) text += filler;
  text += Section1("ExpressionText=x+1\r\nNbrPoints=5\r\n");
  EXPECT_EQ(Load(text), "");
  EXPECT_EQ(D1().ExpressionText, "x+1");
  ASSERT_EQ(Chart.Series1.Points.size(), 5u);

  State.SaveChart(Dir.File("hostile.grf"));
  const std::string saved = ReadFile(Dir.File("hostile.grf"));
  EXPECT_EQ(saved.compare(0, text.size(), text), 0) << "every line read stays where it was";
  EXPECT_NE(saved.find("[expression2]\r\nExpressionText=x^2\r\n"), std::string::npos);
}

TEST_F(HostileChartTest, MillionsOfShortLinesLoadInMemoryLinearInTheirSize) {
#ifdef ZEPHAL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's shadow memory needs an unlimited address space";
#endif
  // 50 MB: the section, then 25 million "=" lines, and series 2 after them.
  const std::string path = Dir.File("lines.grf");
  {
    std::ofstream out(path, std::ios::binary);
    out << Section1("ExpressionText=x+1\r\nNbrPoints=5\r\n");
    const std::string block(1 << 20, '=');
    std::string lines;
    for (char c : block) (lines += c) += '\n';
    for (int i = 0; i < 25; ++i) out << lines;
    out << "[expression2]\nExpressionText=\n";
  }
  // Room for the text and four bytes a line, not for a string per line.
  std::uint64_t size = 0;
  {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) size = std::stoull(line.substr(7)) * 1024;
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = size + (300u << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  std::string message;
  try {
    State.LoadChart(path);
  } catch (const std::exception& e) {
    message = e.what();
  }
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_EQ(message, "");
  EXPECT_EQ(D1().ExpressionText, "x+1");
  EXPECT_EQ(Chart.Series1.Points.size(), 5u);
  EXPECT_FALSE(D2().Defined);
}

TEST_F(HostileChartTest, TenMegabyteLineIsCutAtTheReadLimit) {
  // A definition of 10 MB: read as its first 2047 characters, which the
  // compiler then refuses as a whole.
  std::string sum;
  while (sum.size() < (10u << 20)) sum += "1+";
  const std::string message = Load(Section1("ExpressionText=" + sum + "x\r\nTitle=" + std::string(10 << 20, 't') + "\r\n"));
  EXPECT_EQ(D1().ExpressionText.size(), kIniValueMaxLength);
  EXPECT_EQ(D1().Title, std::string(kIniValueMaxLength, 't'));
  EXPECT_TRUE(message == "Expression is too complex" || message == "Expression contains too many nestings") << message;

  // A line of 10 MB without "=" is no key and changes nothing.
  EXPECT_EQ(Load(Section1(std::string(10 << 20, 'k') + "\r\nExpressionText=2*x\r\nNbrPoints=3\r\n")), "");
  EXPECT_EQ(D1().ExpressionText, "2*x");
  EXPECT_EQ(Chart.Series1.Points.size(), 3u);
}

TEST_F(HostileChartTest, PointCountsAtTheEndsOfTheIntegerRange) {
  // 2147483647 points of 16 bytes are 32 GB: more than the machine has, so the
  // load ends with the message before anything is reserved.
  EXPECT_EQ(Load(Section1("ExpressionText=x\r\nNbrPoints=2147483647\r\n")),
            "Not enough memory to plot 2147483647 points");
  EXPECT_EQ(D1().NbrPoints, 2147483647);
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_EQ(Chart.Series1.Points.capacity(), 0u);
  EXPECT_FALSE(State.Modified);
  EXPECT_EQ(State.FileName, Dir.File("hostile.grf")) << "the load got as far as the recompute";

  EXPECT_EQ(Load(Section1("ExpressionText=x\r\nNbrPoints=-2147483648\r\n")), "");
  EXPECT_EQ(D1().NbrPoints, INT_MIN);
  EXPECT_TRUE(Chart.Series1.Points.empty());
  EXPECT_TRUE(Chart.Series1.ShowInLegend);
  EXPECT_EQ(Chart.TitleLines.front(), "Plot of x");

  // One beyond either end is no 32-bit integer and reads as the default.
  EXPECT_EQ(Load(Section1("ExpressionText=x\r\nNbrPoints=2147483648\r\n")), "");
  EXPECT_EQ(D1().NbrPoints, 100);
  EXPECT_EQ(Load(Section1("ExpressionText=x\r\nNbrPoints=-2147483649\r\n")), "");
  EXPECT_EQ(D1().NbrPoints, 100);
}

TEST_F(HostileChartTest, RangesAtTheEndsOfTheDoubleRange) {
  const struct {
    const char* MinV;
    const char* MaxV;
    double First, Last;
  } cases[] = {
      {"-1E308", "1E308", -1e308, 1e308},
      {"1E308", "-1E308", 1e308, -1e308},
      {"1E308", "1E308", 1e308, 1e308},
      {"-1E308", "-1E308", -1e308, -1e308},
      {"5", "5", 5, 5},
      {"-1.79769313486232E308", "1.79769313486232E308", -DBL_MAX, DBL_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.MinV) + " to " + c.MaxV);
    ASSERT_EQ(Load(Section1(std::string("ExpressionText=x\r\nNbrPoints=9\r\nMinV=") + c.MinV + "\r\nMaxV=" + c.MaxV +
                            "\r\n")),
              "");
    const auto& points = Chart.Series1.Points;
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.front().X, c.First);
    EXPECT_EQ(points.back().X, c.Last);
    for (std::size_t k = 1; k < points.size(); ++k) {
      EXPECT_TRUE(std::isfinite(points[k].X));
      if (c.First < c.Last) {
        EXPECT_LT(points[k - 1].X, points[k].X);
      } else if (c.First > c.Last) {
        EXPECT_GT(points[k - 1].X, points[k].X);
      } else {
        EXPECT_EQ(points[k].X, c.First);
      }
    }
    // Saved and read again, the bounds come back as they were.
    State.SaveChart(Dir.File("again.grf"));
    State.LoadChart(Dir.File("again.grf"));
    EXPECT_EQ(D1().MinV, c.First);
    EXPECT_EQ(D1().MaxV, c.Last);
  }
  // A curve beyond the double range on such a range stops with a clear message.
  EXPECT_EQ(Load(Section1("ExpressionText=x^2\r\nNbrPoints=9\r\nMinV=-1E308\r\nMaxV=1E308\r\n")),
            "Floating point overflow");
  EXPECT_TRUE(Chart.Series1.Points.empty());
}

TEST_F(HostileChartTest, AxisBoundsAtTheEndsOfTheDoubleRange) {
  EXPECT_EQ(Load(Only1("ExpressionText=x\r\nNbrPoints=3\r\nAutoScale=0\r\nLeftScaleMin=-1E308\r\n"
                          "LeftScaleMax=1E308\r\n")),
            "");
  EXPECT_EQ(Chart.LeftAxisMinimum(), -1e308);
  EXPECT_EQ(Chart.LeftAxisMaximum(), 1e308);
  EXPECT_EQ(Load(Only1("ExpressionText=x\r\nNbrPoints=3\r\nAutoScale=0\r\nLeftScaleMin=1E308\r\n"
                          "LeftScaleMax=-1E308\r\n")),
            "Axis Minimum Value must be <= Maximum");
  EXPECT_EQ(Load(Only1("ExpressionText=x\r\nNbrPoints=3\r\nAutoScale=0\r\nLeftScaleMin=1E308\r\n"
                          "LeftScaleMax=1E308\r\n")),
            "");
  EXPECT_EQ(Chart.LeftAxisMinimum(), 1e308);
}

}  // namespace
