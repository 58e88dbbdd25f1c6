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

extern const CommandEntry kViewCommand;
extern const CommandEntry kStatsCommand;
extern const CommandEntry kSvgCommand;
extern const CommandEntry kHpglCommand;
extern const CommandEntry kGcodeCommand;
extern const CommandEntry kPdfCommand;
extern const CommandEntry kPngCommand;
extern const CommandEntry kVdCommand;
extern const CommandEntry kOptimiseCommand;
extern const CommandEntry kSendCommand;
extern const CommandEntry kSetupCommand;
extern const CommandEntry kPenCommand;
extern const CommandEntry kHomeCommand;
extern const CommandEntry kMoveCommand;

// Every command, in the order vdplot --help lists them.
const std::vector<const CommandEntry*>& AllCommands();
// A command by its name or alias, or nullptr.
const CommandEntry* FindCommand(const std::string& name);
// Parses `args` for `command`, answers --help, else runs it; the exit status.
int RunCommand(const CommandEntry& command, const Args& args);

int RunSend(const CommandLine& line);

// A command's --help, or vdplot's own (nullptr), made from the declarations.
std::string HelpText(const CommandEntry* command);
void PrintHelp(const CommandEntry* command, std::FILE* out);

}  // namespace vdplot
