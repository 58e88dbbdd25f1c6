// vdplot's commands, each declared once in the file that runs it. Each gives
// the exit status: 0 done, 1 a wrong command line, 2 bad input or an output
// that could not be written, 3 a plotter that cannot be reached or stops
// answering, 130 a send stopped by Ctrl+C.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "vdplot/cli/command_line.h"

namespace vdplot {

extern const CommandSpec kViewCommand;
extern const CommandSpec kStatsCommand;
extern const CommandSpec kSvgCommand;
extern const CommandSpec kHpglCommand;
extern const CommandSpec kGcodeCommand;
extern const CommandSpec kPdfCommand;
extern const CommandSpec kPngCommand;
extern const CommandSpec kVdCommand;
extern const CommandSpec kOptimiseCommand;
extern const CommandSpec kSendCommand;
extern const CommandSpec kSetupCommand;
extern const CommandSpec kPenCommand;
extern const CommandSpec kHomeCommand;
extern const CommandSpec kMoveCommand;

// Every command, in the order vdplot --help lists them.
const std::vector<const CommandSpec*>& AllCommands();
// A command by its name or alias, or nullptr.
const CommandSpec* FindCommand(const std::string& name);
// Parses `args` for `command`, answers --help, else runs it; the exit status.
int RunCommand(const CommandSpec& command, const Args& args);

int RunSend(const CommandLine& line);

// A command's --help, or vdplot's own (nullptr), made from the declarations.
std::string HelpText(const CommandSpec* command);
void PrintHelp(const CommandSpec* command, std::FILE* out);

}  // namespace vdplot
