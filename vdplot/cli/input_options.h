// The options that every command that reads a drawing takes for its input
// and the sheet.
#pragma once

#include <string>

#include "vdplot/cli/command_line.h"
#include "vdplot/model/palette.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

// The input options of `line` over the settings' travel and simplify.
// False with the usage message printed.
bool InputOptionsFrom(const char* command, const CommandLine& line, const PlotSettings& settings,
                      InputOptions* options);
PenLook PenLookFrom(const PlotSettings& settings);

}  // namespace vdplot
