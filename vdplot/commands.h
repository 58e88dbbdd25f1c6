// vdplot's commands. Each takes the words after its name and gives the exit
// status: 0 done, 1 a wrong command line, 2 bad input or an output that could
// not be written, 3 a plotter that cannot be reached or stops answering,
// 130 a send stopped by Ctrl+C.
#pragma once

#include <string>
#include <vector>

#include "vdplot/settings.h"

namespace vdplot {

using Args = std::vector<std::string>;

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

// The words of a command line: file names and --options with their values.
struct CommandLine {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;  // name, value
  bool help = false;
};

// `with_value`: the options that take a value ("--sheet 297x210" or
// "--sheet=297x210"), besides those of the settings the command takes;
// `flags`: those that take none. False with a message printed.
bool ParseCommandLine(const char* command, const Args& args,
                      std::vector<std::string> with_value,
                      const std::vector<std::string>& flags, CommandLine* line);

bool HasOption(const CommandLine& line, const std::string& name);

// The settings file read, then the options of `line` that name settings
// (--baud 19200 sets baud). False with a message printed.
bool LoadSettingsFor(const CommandLine& line, PlotSettings* settings);

void PrintHelp(const char* command);  // nullptr: vdplot's own
// What every command that reads a drawing tells of its input and the sheet.
const char* InputHelp();

}  // namespace vdplot
