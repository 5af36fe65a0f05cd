// zephal-cli eval: compile and evaluate expressions with one parser.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/output.h"
#include "engine/errors.h"
#include "engine/numberformat.h"
#include "engine/parser.h"

namespace {

// Takes leading options first, then treats the remaining arguments as expressions, compiling and
// evaluating them in turn with a single parser. Variables set by --var therefore hold for the
// whole run. Expressions come straight from the arguments or, for "-", from standard input through
// ReadLine, and both ways end in EvaluateOne. Results and expression errors go to standard output,
// while usage errors and an overlong line go to standard error.
constexpr const char* kEvalUsage =
    "usage: zephal-cli eval [--var NAME=VALUE]... [--] EXPR...\n"
    "\n"
    "Compiles each EXPR in turn with one parser (random draws go on from one to\n"
    "the next), evaluates it once and prints one line per EXPR: the value with 21\n"
    "significant digits, or the error's class name and message (control characters\n"
    "escaped: a carriage return shown as \\r, a NUL as \\0). An EXPR given as -\n"
    "reads expressions from standard input, one per line of at most 16 MB; a longer\n"
    "line ends the reading with a message.\n"
    "\n"
    "  --var NAME=VALUE  set variable NAME (A, B, C, D, E, X, Y or T) before the\n"
    "                    first EXPR; VALUE uses the full stop as decimal point\n"
    "  --help            show this text\n"
    "  --                end of options: every argument after it is an EXPR\n"
    "\n"
    "Exit status: 0 when every EXPR was evaluated; 1 when one was not, or after an\n"
    "error of writing the output or a line too long; 2 for bad usage.\n";

// Longest line of standard input taken as one EXPR: a line has to fit in memory
// with its compiled list, and an endless input (/dev/zero) must end.
constexpr std::size_t kMaxLineLength = 16u << 20;
// A printf format: its one %zu takes the line number as a std::size_t.
constexpr const char* kLineTooLongMessage = "zephal-cli eval: line %zu of standard input is longer than 16 MB\n";

enum class TLineRead { Line, End, TooLong };

// The next line of in without its line feed (and a carriage return before it);
// NUL bytes are characters of the line like any other.
TLineRead ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = getc_unlocked(in)) != EOF && c != '\n') {
    // Tested before the append, so a line of exactly 16 << 20 = 16777216 characters passes and one
    // more is refused. The rest of the line stays unread, so the caller must stop reading here.
    if (line.size() == kMaxLineLength) return TLineRead::TooLong;
    line += static_cast<char>(c);
  }
  // A last line without a line feed still counts: "1+1\n2" gives "1+1", then "2", then End. An
  // empty line in between is returned as a Line.
  if (c == EOF && line.empty()) return TLineRead::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return TLineRead::Line;
}

// One EXPR: true when it was evaluated.
bool EvaluateOne(TExParser& parser, const std::string& text) {
  // Compiling and evaluating are caught separately: when SetExpression throws, the function
  // returns before Value could run on a text that did not compile.
  try {
    parser.SetExpression(text);
  } catch (const Exception& e) {
    std::printf("%s: %s\n", e.ClassName(), OneLine(e.Message).c_str());
    return false;
  }
  try {
    Extended value = parser.Value();
    // 21 significant digits are enough to read a long double with a 64-bit mantissa back
    // unchanged.
    std::printf("%.21Lg\n", value);
    return true;
  } catch (const Exception& e) {
    std::printf("%s: %s\n", e.ClassName(), OneLine(e.Message).c_str());
    return false;
  }
}

int RunEval(const std::vector<std::string>& args) {
  TExParser parser(nullptr);
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--help") {
      std::fputs(kEvalUsage, stdout);
      return 0;
    }
    if (a == "--var" || a.rfind("--var=", 0) == 0) {
      std::string assignment;
      if (a == "--var") {
        if (i + 1 >= args.size()) {
          std::fprintf(stderr, "zephal-cli eval: --var needs NAME=VALUE\n");
          return 2;
        }
        assignment = args[++i];
      } else {
        // "--var=" is six characters long, so "--var=A=2" leaves "A=2".
        assignment = a.substr(6);
      }
      size_t eq = assignment.find('=');
      Extended value;
      // The name must be one character, so '=' has to stand at index 1: "A=2.5" gives A and "2.5",
      // while "=3" (index 0) and "A" (not found) fail. That test comes first, so substr(2) and
      // assignment[0] are reached only with at least two characters present.
      if (eq != 1 || !TryTextToExtended(std::string_view(assignment).substr(2), value, '.') ||
          !parser.SetVariable(assignment[0], value)) {
        std::fprintf(stderr, "zephal-cli eval: bad --var '%s' (NAME is one of ABCDEXYT, VALUE a number)\n",
                     OneLine(assignment).c_str());
        return 2;
      }
      continue;
    }
    // Only a double dash marks an option, so "-5" and a lone "-" fall through as expressions.
    if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::fprintf(stderr, "zephal-cli eval: unknown option '%s' (see zephal-cli eval --help)\n",
                   OneLine(a).c_str());
      return 2;
    }
    break;  // the first EXPR
  }
  if (i >= args.size()) {
    std::fprintf(stderr, "zephal-cli eval: no EXPR given (see zephal-cli eval --help)\n");
    return 2;
  }
  bool allEvaluated = true;
  for (; i < args.size(); ++i) {
    // Also holds after "--", which ends the options but does not turn "-" into an ordinary
    // expression.
    if (args[i] == "-") {
      std::string line;
      std::size_t number = 0;
      for (TLineRead read; (read = ReadLine(stdin, line)) != TLineRead::End;) {
        ++number;
        if (read == TLineRead::TooLong) {
          std::fprintf(stderr, kLineTooLongMessage, number);
          // Leaves the whole run, so expressions after this "-" are not evaluated.
          return kExitFailure;
        }
        // EvaluateOne stands left of && so that it still runs after an earlier failure; swapped,
        // the first error would silence the remaining lines.
        allEvaluated = EvaluateOne(parser, line) && allEvaluated;
      }
      continue;
    }
    allEvaluated = EvaluateOne(parser, args[i]) && allEvaluated;
  }
  return allEvaluated ? kExitSuccess : kExitFailure;
}

}  // namespace

ZEPHAL_CLI_COMMAND(Eval, "eval", "compile and evaluate expressions", RunEval);
