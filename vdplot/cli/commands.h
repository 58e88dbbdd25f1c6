// vdplot's commands. Each takes the words after its name and gives the exit
// status: 0 done, 1 a wrong command line, 2 bad input or an output that could
// not be written, 3 a plotter that cannot be reached or stops answering,
// 130 a send stopped by Ctrl+C.
#pragma once

#include <string>
#include <vector>

#include "vdplot/cli/command_line.h"

namespace vdplot {

int RunStats(const Args& args);
int RunSvg(const Args& args);
int RunHpgl(const Args& args);
int RunGcode(const Args& args);
int RunPdf(const Args& args);
int RunPng(const Args& args);
int RunVd(const Args& args);
int RunSend(const Args& args);
int RunSetup(const Args& args);
int RunView(const Args& args);

void PrintHelp(const char* command);  // nullptr: vdplot's own
// What every command that reads a drawing tells of its input and the sheet.
const char* InputHelp();

}  // namespace vdplot
