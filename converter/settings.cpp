#include "converter/settings.h"

#include "converter/kit/converter_settings.h"
#include "converter/kit/tenths.h"
#include "pc/base/codepage.h"

namespace {

constexpr std::size_t kNameLimit = 68;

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
  return !word.empty() && word[0] == '/' && word.find('/', 1) == std::string::npos;
}

std::string FileNameArgument(const std::string& word) {
  std::string name = word.substr(0, kNameLimit);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void TakeDisplayOption(const std::string& word) {
  ConverterSettings.BatchMode = 3;
  std::size_t i = 2;
  for (; i < word.size() && word[i] == '+'; ++i)
    if (ConverterSettings.PenThickness < INT16_MAX) ++ConverterSettings.PenThickness;
  if (i < word.size() && (word[i] == 'R' || word[i] == 'r')) ConverterSettings.SquarePen = true;
}

// Returns the usage status when the option is not one of ours, else -1.
int TakeOption(const std::string& word) {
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
      ConverterSettings.ScreenHeight = static_cast<int16_t>(int32_t{ConverterSettings.ScreenWidth} * 3 / 4);
      return -1;
    case '?': return 0;
    default: return 1;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (IsOption(word)) {
      line.usage_status = TakeOption(word);
      if (line.usage_status >= 0) return line;
      continue;
    }
    if (word[0] == '-' || word[0] == '?' || word[0] == '\\') continue;
    std::string name = FileNameArgument(word);
    bool has_point = name.find('.') != std::string::npos;
    if (!line.source_given) {
      ConverterSettings.SourceName = has_point ? name : name + ".vd";
      line.source_given = true;
    } else {
      ConverterSettings.PlotName = has_point ? name : name + ".plt";
      line.plot_given = true;
    }
  }
  return line;
}

void DerivePlotName() {
  const std::string& source = ConverterSettings.SourceName;
  std::size_t base_length = source.size();
  for (std::size_t back = 1; back <= 6 && back <= source.size(); ++back) {
    char c = source[source.size() - back];
    if (c == '\\' || c == '/') break;
    if (c == '.') {
      base_length = source.size() - back;
      break;
    }
  }
  ConverterSettings.PlotName = source.substr(0, base_length) + ".plt";
}

std::string_view BannerText() { return kBanner.view(); }
std::string UsageText() { return std::string(kBanner.view()) + std::string(kUsage.view()); }
