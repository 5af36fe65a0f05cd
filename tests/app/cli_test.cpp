// zephal-cli inspect and points, run as built on real files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/app/testutil.h"

namespace {

// Outcome of one command run. Status stays -1 unless the program ended by itself with an exit
// code, so a crash can't be mistaken for one of the codes 0, 1 or 2 expected below.
struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the program through the shell with both output streams redirected to files in dir, then
// reads them back. The next run in the same dir overwrites those files, so their text is copied
// into the result. The program and output paths are quoted here, but arguments reach the shell as
// given, so callers quote their own paths.
TRun RunCli(const TTempDir& dir, const std::string& arguments) {
  const std::string out = dir.File("stdout.txt");
  const std::string err = dir.File("stderr.txt");
  const std::string command =
      std::string("'") + ZEPHAL_CLI_PATH + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  TRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code: the code has to be unpacked, and exists
  // only if the process exited normally.
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.Out = ReadFile(out);
  run.Err = ReadFile(err);
  return run;
}

}  // namespace

TEST(CliInspect, PrintsBothDefinitionsAfterAnalysis) {
  TTempDir dir;
  WriteFile(dir.File("c.grf"),
            "[Expression1]\r\nExpressionText=y = k*x + a\r\nConstantText=k=1,5; a=2\r\nMinV=-0,5\r\nNbrPoints=3\r\n"
            "AnglesInDegrees=0\r\nTitle=Line\r\n[expression2]\r\nExpressionText=x=t\r\n");
  // With the comma as separator, k=1,5 is read as 1.5 and MinV=-0,5 as -0.5. ConstantText is
  // printed as written, while the parsed numbers come out with a point.
  const TRun run = RunCli(dir, "inspect --decimal-separator , '" + dir.File("c.grf") + "'");
  // An invalid definition doesn't fail inspect: it shows as Invalid=1 and a message on stderr, and
  // the status stays 0.
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "zephal: Error: If X is specified as an indepenedent variable then Y must be also specified "
                     "in a separate equationpreceded by a ';'\n");
  // k is written first and so becomes A, a becomes B, which turns k*x + a into A*T+B. Constants
  // are then listed by letter, so a comes before k. Keys absent from the file appear with their
  // defaults, such as MaxV=10.
  EXPECT_EQ(run.Out,
            "[Expression1]\nDefined=1\nInvalid=0\nExpressionText=y = k*x + a\nConstantText=k=1,5; a=2\n"
            "XText=T\nYText=A*T+B\nConstants=A:B=2;K:A=1.5\nMinV=-0.5\nMaxV=10\nAutoScale=1\n"
            "LeftScaleMin=-10\nLeftScaleMax=10\nNbrPoints=3\nAnglesInDegrees=0\nTitle=Line\nAdaptive=0\n"
            "[expression2]\nDefined=1\nInvalid=1\nExpressionText=x=t\nConstantText=\nXText=T\nYText=\n"
            "Constants=\nMinV=-10\nMaxV=10\nAutoScale=1\nLeftScaleMin=-10\nLeftScaleMax=10\nNbrPoints=100\n"
            "AnglesInDegrees=1\nTitle=\nAdaptive=0\n");
  EXPECT_EQ(RunCli(dir, "inspect '" + dir.File("missing.grf") + "'").Status, 2);
  const TRun help = RunCli(dir, "inspect --help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("usage: zephal-cli inspect"), std::string::npos);
}

TEST(CliPoints, PrintsTheChartThenThePointsAndStopsAtAnError) {
  TTempDir dir;
  WriteFile(dir.File("p.grf"),
            "[Expression1]\nExpressionText=x^2\nMinV=0\nMaxV=1\nNbrPoints=3\nAutoScale=0\nLeftScaleMin=-1\n"
            "LeftScaleMax=2.5\nTitle=Sq\nConstantText=a=1\n"
            "[expression2]\nExpressionText=1/(x-1)\nMinV=0\nMaxV=2\nNbrPoints=5\nAutoScale=0\n"
            "LeftScaleMin=20\nLeftScaleMax=30\n");
  const TRun run = RunCli(dir, "points --decimal-separator . '" + dir.File("p.grf") + "'");
  EXPECT_EQ(run.Status, 1);
  // Five points over 0 to 2 lie 0.5 apart, so the second curve gives -1 at 0 and -2 at 0.5, then
  // divides by zero at 1. Rows computed before that are still printed. The axis shows the second
  // section's 20 to 30, not the first one's limits.
  EXPECT_EQ(run.Out,
            "title: Plot of x^2\ntitle: Constants: a=1\ntitle: Plot of 1/(x-1)\nlegend: visible\n"
            "left axis: 20 to 30\nseries 1: Sq\nseries 2: \nseries,x,y\n"
            "1,0,0\n1,0.5,0.25\n1,1,1\n2,0,-1\n2,0.5,-2\n");
  EXPECT_EQ(run.Err, "error: Floating point division by zero\n");

  WriteFile(dir.File("ok.grf"), "[Expression1]\nExpressionText=x\nNbrPoints=2\n[expression2]\nExpressionText=\n");
  const TRun ok = RunCli(dir, "points '" + dir.File("ok.grf") + "'");
  EXPECT_EQ(ok.Status, 0) << ok.Err;
  // Without MinV and MaxV the range is -10 to 10, and two points are just its ends. The empty
  // second definition adds no series.
  EXPECT_EQ(ok.Out, "title: Plot of x\nlegend: hidden\nleft axis: automatic\nseries 1: \nseries,x,y\n1,-10,-10\n1,10,10\n");
  EXPECT_EQ(RunCli(dir, "points '" + dir.Path + "'").Status, 2) << "a folder cannot be read";
}

TEST(CliPoints, AdaptiveCurvesBreakWithEmptyRowsAndFollowTheSize) {
  TTempDir dir;
  // The same curve as above, adaptive: no error, a gap at 1 instead.
  WriteFile(dir.File("a.grf"),
            "[Expression1]\nExpressionText=1/(x-1)\nMinV=0\nMaxV=2\nNbrPoints=5\nAutoScale=0\nLeftScaleMin=-5\n"
            "LeftScaleMax=5\nAdaptive=1\n[expression2]\nExpressionText=\n");
  // Splits what follows the 11-character header line into rows. It needs the header to be present
  // and each row to end in a newline, because the next row starts one past it.
  auto rows = [](const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t at = out.find("series,x,y\n") + 11; at < out.size();) {
      const std::size_t end = out.find('\n', at);
      lines.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  };
  const TRun small = RunCli(dir, "points --size 300x300 '" + dir.File("a.grf") + "'");
  const TRun large = RunCli(dir, "points '" + dir.File("a.grf") + "' --size 1600x1600");
  ASSERT_EQ(small.Status, 0) << small.Err;
  ASSERT_EQ(large.Status, 0) << large.Err;
  for (const TRun* run : {&small, &large}) {
    const std::vector<std::string> lines = rows(run->Out);
    // A break is a row with the series number and no x or y.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1,,"), 1) << "one break, at the pole";
    EXPECT_EQ(lines.front(), "1,0,-1");
    EXPECT_EQ(lines.back(), "1,2,1");
  }
  EXPECT_GT(rows(large.Out).size(), rows(small.Out).size() + 500) << "a pixel of the larger chart takes a value";
  EXPECT_EQ(RunCli(dir, "points --size 0x300 '" + dir.File("a.grf") + "'").Status, 2);
  // An option lacking its value gets status 2, like the zero width above and the unreadable file.
  EXPECT_EQ(RunCli(dir, "points '" + dir.File("a.grf") + "' --size").Status, 2);
}
