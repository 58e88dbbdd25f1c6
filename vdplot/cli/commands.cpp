#include "vdplot/cli/commands.h"

namespace vdplot {

const std::vector<const CommandSpec*>& AllCommands() {
  static const std::vector<const CommandSpec*> kCommands = {
      &kViewCommand, &kStatsCommand, &kSvgCommand,      &kHpglCommand, &kGcodeCommand, &kPdfCommand,
      &kPngCommand,  &kVdCommand,    &kOptimiseCommand, &kSendCommand, &kPenCommand, &kHomeCommand, &kMoveCommand, &kSetupCommand,
  };
  return kCommands;
}

const CommandSpec* FindCommand(const std::string& name) {
  for (const CommandSpec* c : AllCommands())
    if (name == c->name || (c->alias != nullptr && name == c->alias)) return c;
  return nullptr;
}

int RunCommand(const CommandSpec& command, const Args& args) {
  CommandLine line;
  if (!ParseCommandLine(command, args, &line)) return 1;
  if (line.help) {
    PrintHelp(&command, stdout);
    return 0;
  }
  return command.run(line);
}

}  // namespace vdplot
