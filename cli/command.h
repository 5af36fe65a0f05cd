#pragma once
// zephal-cli's commands register themselves; main.cpp dispatches by name.
#include <string>
#include <vector>

struct TCliCommand {
  const char* Name;
  const char* Summary;  // one line for `zephal-cli --help`
  int (*Run)(const std::vector<std::string>& args);  // args after the command name
};

// Called from a static initializer in each command's file.
bool RegisterCliCommand(const TCliCommand& command);
const std::vector<TCliCommand>& CliCommands();

#define ZEPHAL_CLI_COMMAND(ident, name, summary, run) \
  static const bool ident##Registered = RegisterCliCommand(TCliCommand{name, summary, run})
