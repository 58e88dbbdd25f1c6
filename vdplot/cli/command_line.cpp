/*
 * Flattens a command's declaration into the list of options it takes, reads the words of the
 * command line against that list, and lays the given settings over those from the file.
 * ParseCommandLine checks option names and whether a value is there, but not the value itself.
 * LoadSettingsFor works on the parsed line, so it comes second, and there the values of settings
 * are checked. Messages go to stderr.
 */
#include "vdplot/cli/command_line.h"

#include <cstdio>

#include "vdplot/model/output.h"

namespace vdplot {

// Missing texts become empty strings, because a std::string must not be built from a null pointer.
TakenOption TakenFrom(OptionGroup group, const OptionEntry& entry) {
  return TakenOption{group, entry.name, entry.alias != nullptr ? entry.alias : "", entry.kind,
                     entry.value != nullptr ? entry.value : "", entry.help, entry.or_previous};
}

namespace {

// A setting's option: its value named, or its names joined ("none|xonxoff|rtscts").
TakenOption Taken(const Setting& setting) {
  TakenOption t{OptionGroup::kSetting, SettingOption(setting), "", OptionKind::kText, "", setting.help};
  if (setting.value_name != nullptr) {
    t.value = setting.value_name;
  } else {
    // The list of names ends with a null pointer. A setting without a value_name must therefore
    // have such a list.
    for (int i = 0; setting.rule.names[i] != nullptr; ++i)
      t.value += std::string(i > 0 ? "|" : "") + setting.rule.names[i];
  }
  // The type of the field decides: anything but a string member counts as a number. A '|' in the
  // value is tested first, so a numeric setting with several listed names is still a choice.
  bool number = !std::holds_alternative<std::string PlotSettings::*>(setting.field);
  if (t.value.find('|') != std::string::npos)
    t.kind = OptionKind::kChoice;
  else if (number)
    t.kind = OptionKind::kNumber;
  return t;
}

}  // namespace

std::vector<TakenOption> OptionsOf(const CommandEntry& command) {
  std::vector<TakenOption> taken;
  for (const OptionEntry& o : command.options) taken.push_back(TakenFrom(OptionGroup::kOwn, o));
  if (command.reads_drawing)
    for (const OptionEntry& o : InputOptionEntries()) taken.push_back(TakenFrom(OptionGroup::kInput, o));
  if (!command.settings.empty()) taken.push_back(TakenFrom(OptionGroup::kSetting, kPlotterOption));
  // The settings table is the outer loop, so the options come in its order, however the command
  // lists its keys.
  for (const Setting& setting : AllSettings())
    for (const char* key : command.settings)
      if (std::string(key) == setting.key) taken.push_back(Taken(setting));
  return taken;
}

int Usage(const char* command, const std::string& what) {
  std::fprintf(stderr, "vdplot %s: %s (vdplot %s --help tells more)\n", command, what.c_str(), command);
  return 1;
}

int Refuse(const std::string& error, int status) {
  std::fprintf(stderr, "vdplot: %s\n", error.c_str());
  return status;
}

// Gives the first match when an option is repeated. The pointer leads into line and holds only
// while its options stay unchanged.
const std::string* Option(const CommandLine& line, const std::string& name) {
  for (const auto& o : line.options)
    if (o.first == name) return &o.second;
  return nullptr;
}

bool HasOption(const CommandLine& line, const std::string& name) {
  return Option(line, name) != nullptr;
}

bool ParseCommandLine(const CommandEntry& command, const Args& args, CommandLine* line) {
  const std::vector<TakenOption> taken = OptionsOf(command);
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty word count as files, as does everything after "--".
    if (only_files || a == "-" || a.compare(0, 1, "-") != 0) {
      line->files.push_back(a);
      continue;
    }
    if (a == "--") {
      only_files = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      // Parsing goes on after the help flag, so an unknown option later in the line still fails.
      line->help = true;
      continue;
    }
    std::string name = a, value;
    // Only the first '=' splits, so "--name=a=b" has the value "a=b".
    std::size_t eq = a.find('=');
    bool has_value = eq != std::string::npos;
    if (has_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const TakenOption* option = nullptr;
    for (const TakenOption& t : taken)
      if (name == t.name || (!t.alias.empty() && name == t.alias)) option = &t;
    if (option == nullptr) {
      Usage(command.name, "unknown option " + Visible(name));
      return false;
    }
    bool takes_value = option->kind != OptionKind::kFlag;
    if (takes_value && !has_value) {
      if (i + 1 >= args.size()) {
        Usage(command.name, name + " needs a value");
        return false;
      }
      // The next word is taken whatever it starts with, so a negative number such as -5 can be a
      // value.
      value = args[++i];
    } else if (!takes_value && has_value) {
      Usage(command.name, name + " takes no value");
      return false;
    }
    line->options.emplace_back(name, value);
  }
  return true;
}

bool LoadSettingsFor(const CommandLine& line, PlotSettings* settings) {
  std::string error;
  const std::string* profile = Option(line, kPlotterOption.name);
  if (profile != nullptr && !IsProfileName(*profile)) {
    std::fprintf(stderr, "vdplot: --plotter: a profile's name of letters, digits, '-', '_' and '.'\n");
    return false;
  }
  // The file is read before the options are applied, so that the command line wins over it. An
  // empty name stands for no profile.
  if (!LoadSettings(SettingsPath(), settings, &error, profile != nullptr ? *profile : "")) {
    std::fprintf(stderr, "vdplot: %s\n", error.c_str());
    return false;
  }
  for (const auto& [option, value] : line.options) {
    const Setting* setting = FindSettingOption(option);
    // Options that name no setting are passed over here. The others are applied in the order
    // given, and the first bad value stops the loop with earlier ones already set.
    if (setting != nullptr && !SetSettingValue(settings, *setting, value, &error)) {
      std::fprintf(stderr, "vdplot: %s: %s\n", option.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace vdplot
