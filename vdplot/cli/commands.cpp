/*
 * Finds a command by name or alias in one fixed table and runs it. RunCommand parses the arguments
 * first, so a wrong command line ends with 1 before the command is reached, and a request for help
 * ends with 0 without running it.
 */
#include "vdplot/cli/commands.h"

namespace vdplot {

const std::vector<const CommandEntry*>& AllCommands() {
  static const std::vector<const CommandEntry*> kCommands = {
      &kViewCommand, &kStatsCommand, &kSvgCommand,      &kHpglCommand, &kGcodeCommand, &kPdfCommand,
      &kPngCommand,  &kVdCommand,    &kOptimiseCommand, &kSendCommand, &kPenCommand, &kHomeCommand, &kMoveCommand, &kSetupCommand,
  };
  return kCommands;
}

const CommandEntry* FindCommand(const std::string& name) {
  for (const CommandEntry* c : AllCommands())
    if (name == c->name || (c->alias != nullptr && name == c->alias)) return c;
  return nullptr;
}

int RunCommand(const CommandEntry& command, const Args& args) {
  CommandLine line;
  if (!ParseCommandLine(command, args, &line)) return 1;
  if (line.help) {
    PrintHelp(&command, stdout);
    return 0;
  }
  return command.run(line);
}

}  // namespace vdplot
