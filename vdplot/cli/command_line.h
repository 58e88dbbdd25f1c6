// The words of a vdplot command line: file names and --options with values,
// and the settings they set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vdplot/model/settings.h"

namespace vdplot {

using Args = std::vector<std::string>;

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

// "vdplot COMMAND: WHAT" and where --help tells more; gives the status 1.
int Usage(const char* command, const std::string& what);
// The value of an option given, or nullptr.
const std::string* Option(const CommandLine& line, const std::string& name);
bool HasOption(const CommandLine& line, const std::string& name);

// The settings file read, then the options of `line` that name settings
// (--baud 19200 sets baud). False with a message printed.
bool LoadSettingsFor(const CommandLine& line, PlotSettings* settings);

}  // namespace vdplot
