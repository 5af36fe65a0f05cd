// zephal-cli when things go wrong: output that cannot be written, inputs that
// cannot be read, a full disk, too little memory, and the same exit status for
// the same failure in every command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/app/faults.h"
#include "tests/app/testutil.h"

namespace {

// Status is the exit status, or 128 plus the signal number if a signal ended the run. Out stays
// empty when the caller sends the output to a file of its own.
struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs "prefix zephal-cli arguments" with standard output into out (a file of
// dir by default) and standard error into a file of dir.
TRun Cli(const TTempDir& dir, const std::string& arguments, const std::string& out = "",
         const std::string& prefix = "") {
  const std::string outFile = out.empty() ? dir.File("stdout.txt") : out;
  const std::string err = dir.File("stderr.txt");
  // Standard input first, so a redirection among the arguments comes later and wins.
  const std::string command = prefix + " '" + ZEPHAL_CLI_PATH + "' </dev/null " + arguments + " >'" + outFile +
                              "' 2>'" + err + "'";
  TRun run;
  // The command goes through the shell, so prefix may be a wrapping command such as setpriv or a
  // complete statement ending in a semicolon such as ulimit.
  const int raw = std::system(command.c_str());
  // The raw value is a wait status and has to be decoded: an exit with 2 gives 2, an end by signal
  // 9 gives 137.
  run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  // A target chosen by the caller is not read back: /dev/full, for one, delivers zero bytes
  // without end.
  if (out.empty()) run.Out = ReadFile(outFile);
  run.Err = ReadFile(err);
  return run;
}

// For the shell; the path itself must not contain a single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The 2000 points make the output of "points" larger than the 8192 bytes of the small disk below.
const char* const kChart =
    "[Expression1]\r\nExpressionText=x^2\r\nNbrPoints=2000\r\n[expression2]\r\nExpressionText=sin(x)\r\n";

// Asks the program itself, since the render command exists only in builds with the chart drawing.
bool HasRender() {
  TTempDir dir;
  return Cli(dir, "--help").Out.find("render") != std::string::npos;
}

}  // namespace

// /dev/full can be opened, but every write to it fails with "No space left on device". Outputs as
// short as that of eval 1+1 are included, because a buffered write may fail only when it is
// flushed at the end.
TEST(CliFailures, OutputThatCannotBeWrittenIsExitOneInEveryCommand) {
  TTempDir dir;
  WriteFile(dir.File("c.grf"), kChart);
  const std::string chart = Quoted(dir.File("c.grf"));
  for (const std::string& arguments :
       {std::string("--help"), std::string("eval 1+1"), std::string("eval --help"), "inspect " + chart,
        "points " + chart, std::string("points --help"), "analyze " + chart}) {
    const TRun run = Cli(dir, arguments, "/dev/full");
    EXPECT_EQ(run.Status, 1) << arguments;
    EXPECT_NE(run.Err.find("cannot write the output: No space left on device"), std::string::npos)
        << arguments << ": " << run.Err;
  }
}

TEST(CliFailures, FullDiskCutsTheOutputAndSaysSo) {
  TTempDir dir;
  WriteFile(dir.File("c.grf"), kChart);
  // Unlike /dev/full, this disk takes the first part of the output, so the failure comes in the
  // middle.
  TSmallDisk disk(8192);
  const TRun run = Cli(dir, "points " + Quoted(dir.File("c.grf")), disk.File("points.csv"));
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("cannot write the output"), std::string::npos) << run.Err;
}

TEST(CliFailures, InputsThatCannotBeReadAreExitTwoInEveryCommand) {
  TTempDir dir;
  WriteFile(dir.File("c.grf"), kChart);
  std::vector<std::string> commands = {"inspect", "points", "analyze"};
  if (HasRender()) commands.push_back("render");
  struct {
    std::string Input;
    const char* Reason;
  } const inputs[] = {
      {dir.File("missing.grf"), "missing"},
      {dir.Path, "a folder"},
      {"/dev/zero", "a device"},
  };
  for (const std::string& command : commands) {
    const std::string output = command == "render" ? " -o " + Quoted(dir.File("out.png")) : "";
    // Each input fails in its own way: the first does not exist, the folder holds no text to read,
    // and the device would deliver bytes forever. All must give the same message.
    for (const auto& input : inputs) {
      const TRun run = Cli(dir, command + " " + Quoted(input.Input) + output);
      EXPECT_EQ(run.Status, 2) << command << ", " << input.Reason;
      EXPECT_EQ(run.Err, "error: Unable to read " + input.Input + "\n") << command << ", " << input.Reason;
    }
    // The counter-check: with a readable chart the same command line succeeds, so the 2 above
    // comes from the input alone.
    EXPECT_EQ(Cli(dir, command + " " + Quoted(dir.File("c.grf")) + output).Status, 0) << command;
  }
  // GTEST_SKIP leaves the test here; the checks above have run for every user by then.
  if (!RunningAsRoot()) GTEST_SKIP() << "reading as another user needs root";
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
  // A file its reader may not read, run as nobody.
  TTempDir open;
  // The other user must be able to enter the folder, so that the file's own mode is what stops the
  // read.
  chmod(open.Path.c_str(), 0755);
  WriteFile(open.File("secret.grf"), kChart);
  // Write permission for the owner only. Root could read the file all the same, which is why the
  // command runs under another user id.
  chmod(open.File("secret.grf").c_str(), 0200);
  for (const std::string& command : commands) {
    const std::string output = command == "render" ? " -o /tmp/never.png" : "";
    const TRun run = Cli(dir, command + " " + Quoted(open.File("secret.grf")) + output, "",
                         "setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_EQ(run.Status, 2) << command << ": " << run.Err;
  }
}

TEST(CliFailures, RenderReplacesAPictureOnlyByAWholeOne) {
  if (!HasRender()) GTEST_SKIP() << "built without the chart drawing";
  TTempDir dir;
  WriteFile(dir.File("c.grf"), kChart);
  const std::string chart = Quoted(dir.File("c.grf"));
  // Complete pictures end with their closing chunk or trailer.
  ASSERT_EQ(Cli(dir, "render " + chart + " -o " + Quoted(dir.File("a.png"))).Status, 0);
  const std::string png = ReadFile(dir.File("a.png"));
  // A PNG ends with the IEND chunk, whose four type letters are followed by a four-byte checksum,
  // so they start 8 bytes before the end.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  ASSERT_EQ(Cli(dir, "render " + chart + " -o " + Quoted(dir.File("a.pdf"))).Status, 0);
  EXPECT_NE(ReadFile(dir.File("a.pdf")).rfind("%%EOF"), std::string::npos);
  ASSERT_EQ(Cli(dir, "render " + chart + " -o " + Quoted(dir.File("a.svg"))).Status, 0);
  EXPECT_NE(ReadFile(dir.File("a.svg")).rfind("</svg>"), std::string::npos);

  // Large enough for the short old text, too small for a new picture. The old file can only
  // survive if it is not overwritten before the new picture is complete.
  TSmallDisk disk(4096);
  for (const char* name : {"old.png", "old.pdf", "old.bmp", "old.svg"}) {
    disk.Place(name, "the old picture");
    const TRun run = Cli(dir, "render " + chart + " -o " + Quoted(disk.File(name)));
    EXPECT_EQ(run.Status, 1) << name;
    EXPECT_NE(run.Err.find("error: Cannot write file \"" + disk.File(name) + "\"\n"), std::string::npos)
        << name << ": " << run.Err;
    EXPECT_EQ(ReadFile(disk.File(name)), "the old picture") << name;
  }
}

TEST(CliFailures, DecimalSeparatorIsOneCharacterThatCannotBeReadAsPartOfANumber) {
  TTempDir dir;
  WriteFile(dir.File("c.grf"), "[Expression1]\nMinV=-0;5\n");
  const std::string chart = Quoted(dir.File("c.grf"));
  // The chosen separator governs how the chart is read; the output shows the value with a point.
  EXPECT_NE(Cli(dir, "inspect --decimal-separator ';' " + chart).Out.find("MinV=-0.5"), std::string::npos);
  EXPECT_EQ(Cli(dir, "inspect --decimal-separator=, " + chart).Status, 0);
  // The entries are shell text: the quoted ones pass a blank, two commas and an empty argument.
  for (const char* refused : {"5", "+", "-", "' '", "E", "e", "',,'", "''"}) {
    const TRun run = Cli(dir, std::string("inspect --decimal-separator ") + refused + " " + chart);
    EXPECT_EQ(run.Status, 2) << refused;
    EXPECT_NE(run.Err.find("takes one character that is not a digit, a sign, a blank or E"), std::string::npos)
        << refused << ": " << run.Err;
  }
}

TEST(CliFailures, AddressSpaceLimitIsReportedByEveryCommand) {
#ifdef ZEPHAL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's shadow memory needs an unlimited address space";
#endif
  TTempDir dir;
  WriteFile(dir.File("big.grf"), "[Expression1]\nExpressionText=x\nNbrPoints=100000000\n");
  // Builds x+x+...+ with 15,728,640 characters. The length is even, so it ends in a plus sign, and
  // the x written after it completes the sum. The line stays below eval's limit of 16 MB, so
  // memory is what runs out.
  std::string sum(15u << 20, '+');
  for (std::size_t i = 0; i < sum.size(); i += 2) sum[i] = 'x';
  WriteFile(dir.File("sum.txt"), sum + "x\n");
  const std::string chart = Quoted(dir.File("big.grf"));
  const struct {
    std::string Arguments;
    std::string Limit;  // kilobytes of address space
    std::string Message;
  } cases[] = {
      // The point count is refused before any point is made...
      {"inspect " + chart, "1000000", "error: Not enough memory to plot 100000000 points\n"},
      {"points " + chart, "1000000", "error: Not enough memory to plot 100000000 points\n"},
      {"analyze " + chart, "1000000", "error: Not enough memory to plot 100000000 points\n"},
      {"render " + chart + " -o " + Quoted(dir.File("big.png")), "1000000",
       "error: Not enough memory to plot 100000000 points\n"},
      // ...and a 15 MB sum, compiled in about 100 bytes a character, cannot be in 250 MB.
      {"eval - <" + Quoted(dir.File("sum.txt")), "250000", "error: Not enough memory\n"},
  };
  for (const auto& c : cases) {
    if (c.Arguments.rfind("render", 0) == 0 && !HasRender()) continue;
    // The limit is set in the same shell that then starts the program, which inherits it.
    const TRun run = Cli(dir, c.Arguments, "", "ulimit -v " + c.Limit + ";");
    EXPECT_EQ(run.Status, 1) << c.Arguments;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Arguments << ": " << run.Err;
  }
}

TEST(CliFailures, EvalReadsLinesOfAtMostSixteenMegabytes) {
  TTempDir dir;
  // /dev/zero never sends a line end, so the reader has to give up at the limit instead of
  // collecting the whole line first.
  const TRun endless = Cli(dir, "eval - </dev/zero");
  EXPECT_EQ(endless.Status, 1);
  EXPECT_EQ(endless.Err, "zephal-cli eval: line 1 of standard input is longer than 16 MB\n");
  EXPECT_EQ(endless.Out, "");
  // Lines before the long one are evaluated; NUL bytes are characters of a line.
  WriteFile(dir.File("lines.txt"), std::string("1+1\n2\0\n", 7) + std::string((16u << 20) + 1, '1') + "\n3\n");
  // The length 7 is given above because the text holds a NUL, at which a plain C string would end.
  // The third line has 16,777,217 characters, one more than allowed.
  const TRun longLine = Cli(dir, "eval - <" + Quoted(dir.File("lines.txt")));
  EXPECT_EQ(longLine.Status, 1);
  EXPECT_EQ(longLine.Out.substr(0, 2), "2\n");
  EXPECT_NE(longLine.Out.find("\\0"), std::string::npos) << "the NUL shown escaped: " << longLine.Out;
  EXPECT_EQ(longLine.Err, "zephal-cli eval: line 3 of standard input is longer than 16 MB\n");
}
