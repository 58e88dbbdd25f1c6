// The converter's command line and the plot file's name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/converter_settings.h"

// vdpen's settings, filled by its main and passed down to the check, the
// conversions and the preview.
extern ConverterSettingsRecord ConverterSettings;

// What the command line asked for beyond the settings.
struct CommandLine {
  bool source_given = false;
  bool plot_given = false;
  int usage_status = -1;  // >= 0: print the usage and end with this status
};

// Fills ConverterSettings from the words after the program's name (CP866);
// after a "--", a word beginning with "-" is a name.
CommandLine ParseCommandLine(const std::vector<std::string>& words);
// PlotName = SourceName with its extension replaced by ".plt", the file name
// in lower case, in the folder where the drawing was found.
void DerivePlotName();
// The program's name and purpose in one line (CP866), the first line of the usage.
std::string_view BannerText();
// The usage text with its banner (CP866).
std::string UsageText();
// What --help prints: the usage with the standard options (CP866).
std::string HelpText();
