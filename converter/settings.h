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
  std::string refused_option;  // the option that brought the usage, unless asked for
  bool option_known = false;   // its letter is one of ours, written wrongly
};

// Fills ConverterSettings from the words after the program's name (CP866);
// after a "--", a word beginning with "-" is a name.
CommandLine ParseCommandLine(const std::vector<std::string>& words);
// A name as the command line takes it: the drawing's with ".vd" added when
// it holds no ".", the plot file's with ".plt" added and, for a file that
// does not exist yet, its file name in lower case.
constexpr const char* kSourceExtension = ".vd";
constexpr const char* kPlotExtension = ".plt";
std::string SourceNameFor(const std::string& name);
std::string PlotNameFor(const std::string& name);
// PlotName = SourceName with its extension replaced by ".plt", the file name
// in lower case, in the folder where the drawing was found.
void DerivePlotName();
// The program's name and purpose in one line (CP866), the first line of the usage.
std::string_view BannerText();
// The usage text with its banner (CP866).
std::string UsageText();
// What --help prints: the usage with the standard options (CP866).
std::string HelpText();
