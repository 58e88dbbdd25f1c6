/*
 * Turns the words of the command line into ConverterSettings and works out the plot file's name.
 * ParseCommandLine sorts each word into option, file name or ignored word, and stops early when an
 * option calls for the usage text. DerivePlotName reads SourceName, so it has to run after the
 * drawing's name is set. The texts are kept in CP866 and translated when asked for.
 */
#include "converter/settings.h"

#include "kit/converter_settings.h"
#include "kit/tenths.h"
#include "pc/base/codepage.h"
#include "pc/base/standard_options.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"

namespace {

constexpr auto kBanner = CP866(" VDPEN  Преобразование VD-рисунков в PLT-файлы для графопостроителя");
constexpr auto kUsage = CP866(
    "\n"
    "\n Command string:\n"
    "  VDPEN [filename[.vd]] [plotname[.plt]] [/B] [/O] [/D[+...][R]] [/L:nnn.n] [/P]\n"
    "\n"
    " /B - convert to plot file and exit\n"
    " /O - optimised convert to plot file and exit\n"
    " /D - display and exit; each + thickens the pen, R - square pen\n"
    " /L:nnn.n - screen width in mm (height is 3/4 of it), default 160\n"
    " /P - no pause after display\n"
    "\n");

// An argument of "/..." is an option unless it holds a further "/": then it
// is a path.
bool IsOption(const std::string& word) {
  // "/B" has no second slash and is an option; "/tmp/a.vd" has one and is a name.
  return !word.empty() && word[0] == '/' && word.find('/', 1) == std::string::npos;
}

// Where the file name begins, after the last folder separator.
std::size_t FileNameStart(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The path with the ASCII letters of its file name in lower case.
std::string WithLowerFileName(std::string path) {
  for (std::size_t i = FileNameStart(path); i < path.size(); ++i)
    if (path[i] >= 'A' && path[i] <= 'Z') path[i] = static_cast<char>(path[i] - 'A' + 'a');
  return path;
}

// The pluses add to the thickness already set, so "/D++R" raises it by 2 and picks the square pen,
// and a second /D adds more. The count stops at INT16_MAX instead of wrapping. Anything after the
// pluses other than R is passed over.
void TakeDisplayOption(const std::string& word) {
  ConverterSettings.BatchMode = 3;
  std::size_t i = 2;
  for (; i < word.size() && word[i] == '+'; ++i)
    if (ConverterSettings.PenThickness < INT16_MAX) ++ConverterSettings.PenThickness;
  if (i < word.size() && (word[i] == 'R' || word[i] == 'r')) ConverterSettings.SquarePen = true;
}

// Returns the usage status when the option is not one of ours, else -1.
int TakeOption(const std::string& word) {
  // A lone "/" yields a zero letter and so ends in the default case.
  char letter = word.size() > 1 ? word[1] : '\0';
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  switch (letter) {
    case 'B': ConverterSettings.BatchMode = 1; return -1;
    case 'O': ConverterSettings.BatchMode = 2; return -1;
    case 'D': TakeDisplayOption(word); return -1;
    case 'P': ConverterSettings.NoPause = true; return -1;
    case 'L':
      if (word.size() < 3 || word[2] != ':') return 1;
      ConverterSettings.ScreenWidth = ParseTenths(std::string_view(word).substr(3));
      // The height follows each new width here, so a later /L replaces both.
      ConverterSettings.ScreenHeight = static_cast<int16_t>(ScreenHeightFor(ConverterSettings.ScreenWidth));
      return -1;
    case '?': return 0;
    default: return 1;
  }
}

// The first name is the drawing, every later one the plot file.
void TakeFileName(CommandLine& line, const std::string& word) {
  // With three names the last one wins as the plot file.
  if (!line.source_given) {
    ConverterSettings.SourceName = SourceNameFor(word);
    line.source_given = true;
  } else {
    ConverterSettings.PlotName = PlotNameFor(word);
    line.plot_given = true;
  }
}

}  // namespace

ConverterSettingsRecord ConverterSettings;

std::string SourceNameFor(const std::string& name) {
  return name.find('.') != std::string::npos ? name : name + kSourceExtension;
}

// A new plot file is made under the lowered file name.
std::string PlotNameFor(const std::string& name) {
  std::string plot = name.find('.') != std::string::npos ? name : name + kPlotExtension;
  return pc::DosFileExists(plot) ? plot : WithLowerFileName(plot);
}

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (word == pc::kEndOfOptions && !options_ended) {
      options_ended = true;
      continue;
    }
    // A second "--" also lands here and is taken as a name; "/" options are still recognised after
    // the first.
    if (options_ended && word[0] == '-') {
      TakeFileName(line, word);
      continue;
    }
    if (IsOption(word)) {
      line.usage_status = TakeOption(word);
      if (line.usage_status > 0) {
        line.refused_option = word;
        // Tells a malformed "/L160" (true) from an unknown "/X" (false); L is the one known letter
        // that can be refused.
        line.option_known = word.size() > 1 && (word[1] == 'L' || word[1] == 'l');
      }
      if (line.usage_status >= 0) return line;
      continue;
    }
    if (word[0] == '-' || word[0] == '?' || word[0] == '\\') continue;
    TakeFileName(line, word);
  }
  return line;
}

void DerivePlotName() {
  const std::string& source = ConverterSettings.SourceName;
  std::size_t base_length = source.size();
  // Only a dot among the last six characters, within the file name, starts an extension: "PLAN.VD"
  // gives "plan.plt", but "plan.section" keeps its dot and gives "plan.section.plt".
  for (std::size_t back = 1; back <= 6 && back <= source.size(); ++back) {
    char c = source[source.size() - back];
    if (c == '\\' || c == '/') break;
    if (c == '.') {
      base_length = source.size() - back;
      break;
    }
  }
  std::string plot = WithLowerFileName(source.substr(0, base_length)) + ".plt";
  // Beside the drawing, in the folder where it was found whatever its case.
  if (pc::DosFileExists(source)) {
    // Only the folder comes from the name found on the host; the file name stays the lowered one.
    std::string found = pc::HostNameToCp866(pc::HostPath(source));
    plot = found.substr(0, FileNameStart(found)) + plot.substr(FileNameStart(plot));
  }
  ConverterSettings.PlotName = plot;
}

std::string_view BannerText() { return pc::Translated(kBanner.view()); }
std::string UsageText() { return std::string(pc::Translated(kBanner.view())) + std::string(pc::Translated(kUsage.view())); }
std::string HelpText() { return pc::WithStandardOptions(UsageText()); }
