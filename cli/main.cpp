// zephal-cli: the plotter's core from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/output.h"
#include "zephalversion.h"

// The list is a local static because commands register from static initializers in other files,
// whose order is not fixed. The first caller builds it, so no registration meets an unbuilt
// vector.
std::vector<TCliCommand>& MutableCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

// The result is constant; it gives ZEPHAL_CLI_COMMAND a value to initialize its static bool with,
// and that initialization is what triggers the call.
bool RegisterCliCommand(const TCliCommand& command) {
  MutableCommands().push_back(command);
  return true;
}

const std::vector<TCliCommand>& CliCommands() { return MutableCommands(); }

static void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: zephal-cli COMMAND [OPTIONS] [ARGS]\n\ncommands:\n");
  for (const TCliCommand& c : CliCommands()) std::fprintf(out, "  %-8s %s\n", c.Name, c.Summary);
  std::fprintf(out,
               "\nzephal-cli COMMAND --help explains one command, zephal-cli --version\n"
               "shows the version.\n\n%s",
               kExitStatusHelp);
}

int main(int argc, char** argv) {
  return RunCommandChecked([&]() {
    if (argc < 2) {
      PrintUsage(stderr);
      return kExitUnreadable;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
      PrintUsage(stdout);
      return kExitSuccess;
    }
    if (name == "--version") {
      std::printf("zephal-cli %s\n", kZephalVersion);
      return kExitSuccess;
    }
    for (const TCliCommand& c : CliCommands()) {
      // argc is at least 2 here, so the range is valid; "zephal-cli render" alone passes an empty
      // vector.
      if (name == c.Name) return c.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "zephal-cli: unknown command '%s' (see zephal-cli --help)\n", OneLine(name).c_str());
    return kExitUnreadable;
  });
}
