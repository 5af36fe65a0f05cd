// zephal-cli eval run as a program: output lines, exit status, options.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Status is the exit code, or -1 when the shell could not be started or the process did not exit
// normally.
struct TRun {
  std::string Out;
  int Status;
};

// Runs the shell command line after the tool's path; stderr is dropped.
TRun RunEval(const std::string& args, const std::string& input = "") {
  std::string command;
  // Doubled backslashes in a caller's literal reach printf as \n, so X+1\\nQ\\n becomes two input
  // lines.
  if (!input.empty()) command = "printf '" + input + "' | ";  // input is printf's format
  command += std::string("'") + ZEPHAL_CLI_PATH + "' eval " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  TRun r{"", -1};
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.Out.append(buf, n);
  // The shell returns the status of a pipeline's last command, which is the tool and not printf.
  int status = pclose(pipe);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CliEval, PrintsOneLinePerExpression) {
  TRun r = RunEval("'2+3*4' 'SIN(1,2)' '1/0' 'X' '1/3'");
  // The messages hold real carriage returns, which the tool prints as a backslash and an r, so
  // each result stays on one line.
  EXPECT_EQ(r.Out,
            "14\n"
            "ESyntaxError: Error parsing expression:\\r1,2\\r \n"
            "EZeroDivide: Floating point division by zero\n"
            "0\n"
            "0.333333333333333333342\n");
  EXPECT_EQ(r.Status, 1) << "not every EXPR was evaluated";
  EXPECT_EQ(RunEval("'1+1' PI").Status, 0);
  EXPECT_EQ(RunEval("PI").Out, "3.14159265358979323851\n") << "21 significant digits";
}

TEST(CliEval, VariablesAndTheEndOfOptions) {
  EXPECT_EQ(RunEval("--var X=2.5 --var a=-1 'X*A' 'x+1'").Out, "-2.5\n3.5\n");
  EXPECT_EQ(RunEval("-- --2^2 -X").Out, "4\n-0\n") << "after -- a leading minus is an EXPR";
  EXPECT_EQ(RunEval("X --var").Out, "0\nESyntaxError: Error parsing expression:\\r-\\rVAR\n")
      << "after the first EXPR every argument is one";
  // Bad arguments end with status 2, while an expression that fails ends with status 1.
  EXPECT_EQ(RunEval("--var X=2,5 X").Status, 2) << "the full stop is the decimal point";
  EXPECT_EQ(RunEval("--var Q=1 X").Status, 2);
}

TEST(CliEval, RandomDrawsContinueAcrossExpressions) {
  // These exact draws need the same generator state at the start of each process.
  EXPECT_EQ(RunEval("'RANDOM(0)' 'RANDOM(0)'").Out, "2.32830643653869628906e-10\n0.0313799395225942134857\n");
}

TEST(CliEval, ReadsStandardInputForADash) {
  TRun r = RunEval("'1+1' - '3'", "X+1\\nQ\\n2^10\\n");
  // The three input lines take the dash's place between 2 and 3, and the failing Q does not stop
  // the later ones.
  EXPECT_EQ(r.Out, "2\n1\nESyntaxError: Error parsing expression:\\rQ\n1024\n3\n");
  EXPECT_EQ(r.Status, 1);
}

TEST(CliEval, UsageAndErrors) {
  TRun help = RunEval("--help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("usage: zephal-cli eval"), std::string::npos);
  EXPECT_EQ(RunEval("--frobnicate X").Status, 2);
  EXPECT_EQ(RunEval("").Status, 2) << "no EXPR";
}

}  // namespace
