// The options that every command takes for its input and the sheet.
#pragma once

#include <string>
#include <vector>

#include "vdplot/cli/command_line.h"
#include "vdplot/model/palette.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

const std::vector<std::string>& InputValueOptions();
const std::vector<std::string>& InputFlags();
// Adds them to a command's own.
std::vector<std::string> WithInputValues(std::vector<std::string> own);
std::vector<std::string> WithInputFlags(std::vector<std::string> own);

// False with the usage message printed.
bool InputOptionsFrom(const char* command, const CommandLine& line, const PlotSettings& settings,
                      InputOptions* options);
PenLook PenLookFrom(const CommandLine& line, const PlotSettings& settings);

}  // namespace vdplot
