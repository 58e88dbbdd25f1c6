// --help of vdplot and of each command, made from the declarations.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "vdplot/cli/commands.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

namespace {

const char kHeader[] =
    "Usage: vdplot COMMAND [ARGUMENTS]\n"
    "Shows, measures, exports and sends drawings: vdpen's plot files (SC, SP, MA,\n"
    "PA in mm), VD drawings, HP-GL and SVG, told apart by their content.\n"
    "\n"
    "Commands:\n";

const char kFooter[] =
    "Every command that reads a drawing takes any drawing and the sheet options\n"
    "(vdplot stats --help lists them).\n"
    "\n"
    "vdplot COMMAND --help tells more; the manual page is vdplot(1).\n"
    "vdplot --version prints the version.\n"
    "Settings: $XDG_CONFIG_HOME/vd-tools/plot.conf (vdplot setup writes it).\n"
    "Exit status: 0 done, 1 wrong command line, 2 bad input or output,\n"
    "3 plotter not reachable or not answering, 130 send stopped by Ctrl+C.\n";

constexpr std::size_t kWidth = 79;
constexpr int kSummaryColumn = 27;  // "  view FILE" padded so far

// Appends `words` to *out, each line at most kWidth wide where a word allows,
// the lines after the first `indent` blanks in.
void Wrapped(const std::vector<std::string>& words, std::size_t indent, std::string* out) {
  std::size_t column = out->size() - (out->rfind('\n') == std::string::npos ? 0 : out->rfind('\n') + 1);
  bool first = true;
  for (const std::string& word : words) {
    if (!first && column + 1 + word.size() > kWidth) {
      *out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      *out += ' ';
      ++column;
    }
    *out += word;
    column += word.size();
    first = false;
  }
  *out += '\n';
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// "--draw-speed MM/S", "--json".
std::string WithValue(const TakenOption& o) { return o.value.empty() ? o.name : o.name + " " + o.value; }

// The usage line's words: the arguments, then every option but the input's,
// "[--resume | --from N]" where one excludes the one before.
std::vector<std::string> UsageWords(const CommandEntry& command,
                                    const std::vector<TakenOption>& taken) {
  std::vector<std::string> words = Words(command.arguments);
  for (const TakenOption& o : taken) {
    if (o.group == OptionGroup::kInput) continue;
    if (o.or_previous && !words.empty() && words.back().back() == ']') {
      words.back().pop_back();
      words.push_back("|");
      words.push_back(o.name);
      if (!o.value.empty()) words.push_back(o.value + "]");
      else words.back() += "]";
      continue;
    }
    words.push_back("[" + WithValue(o) + "]");
  }
  return words;
}

// Whether `text` names `option` as a word of its own ("--fit", not "--fit-all").
bool Names(const std::string& text, const std::string& option) {
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
    if (!(std::isalnum(static_cast<unsigned char>(after)) || after == '-')) return true;
  }
  return false;
}

// The options of `group` with their help, the help in a column of its own;
// those `told` names already left out.
std::string OptionList(const std::vector<TakenOption>& taken, OptionGroup group,
                       const std::string& told = "") {
  auto listed = [&](const TakenOption& o) { return o.group == group && !Names(told, o.name); };
  std::size_t column = 0;
  for (const TakenOption& o : taken)
    if (listed(o)) column = std::max(column, WithValue(o).size());
  std::string out;
  for (const TakenOption& o : taken) {
    if (!listed(o)) continue;
    std::string option = WithValue(o);
    out += "  " + option + std::string(column + 2 - option.size(), ' ');
    Wrapped(Words(o.help), column + 4, &out);
  }
  return out;
}

std::string CommandHelp(const CommandEntry& command) {
  const std::vector<TakenOption> taken = OptionsOf(command);
  std::string usage = std::string("Usage: vdplot ") + command.name;
  std::vector<std::string> words = UsageWords(command, taken);
  std::string out;
  if (words.empty()) {
    out = usage + "\n";
  } else {
    out = usage + " ";
    Wrapped(words, usage.size() + 1, &out);
  }
  out += command.text;
  out += OptionList(taken, OptionGroup::kOwn);
  // The input's text tells of its options; one it does not name is listed.
  if (command.reads_drawing)
    out += InputHelp() + OptionList(taken, OptionGroup::kInput, InputHelp()) + kStepOrder;
  std::string settings = OptionList(taken, OptionGroup::kSetting);
  if (!settings.empty())
    out += "Settings for this run only (otherwise those of the settings file):\n" + settings;
  return out;
}

std::string VdplotHelp() {
  std::string out = kHeader;
  for (const CommandEntry* c : AllCommands()) {
    std::string synopsis = c->name;
    if (*c->arguments != '\0') synopsis += std::string(" ") + c->arguments;
    char line[160];
    std::snprintf(line, sizeof line, "  %-*s %s\n", kSummaryColumn, synopsis.c_str(), c->summary);
    out += line;
  }
  return out + kFooter;
}

}  // namespace

std::string HelpText(const CommandEntry* command) {
  return command == nullptr ? VdplotHelp() : CommandHelp(*command);
}

void PrintHelp(const CommandEntry* command, std::FILE* out) {
  std::string text = HelpText(command);
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace vdplot
