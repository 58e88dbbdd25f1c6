#include "vdplot/cli/command_line.h"

#include <cstdio>

#include "vdplot/model/output.h"

namespace vdplot {

int Usage(const char* command, const std::string& what) {
  std::fprintf(stderr, "vdplot %s: %s\n(vdplot %s --help tells more)\n", command, what.c_str(),
               command);
  return 1;
}

const std::string* Option(const CommandLine& line, const std::string& name) {
  for (const auto& o : line.options)
    if (o.first == name) return &o.second;
  return nullptr;
}

bool HasOption(const CommandLine& line, const std::string& name) {
  return Option(line, name) != nullptr;
}

bool ParseCommandLine(const char* command, const Args& args,
                      std::vector<std::string> with_value,
                      const std::vector<std::string>& flags, CommandLine* line) {
  for (const Setting& setting : AllSettings())
    if (HasWord(setting.commands, command)) with_value.push_back(SettingOption(setting));
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_files || a == "-" || a.compare(0, 1, "-") != 0) {
      line->files.push_back(a);
      continue;
    }
    if (a == "--") {
      only_files = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      line->help = true;
      continue;
    }
    std::string name = a, value;
    std::size_t eq = a.find('=');
    bool has_value = eq != std::string::npos;
    if (has_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    bool takes_value = false, known = false;
    for (const auto& w : with_value) known = takes_value = takes_value || w == name;
    for (const auto& f : flags) known = known || f == name;
    if (!known) {
      Usage(command, "unknown option " + Visible(name));
      return false;
    }
    if (takes_value && !has_value) {
      if (i + 1 >= args.size()) {
        Usage(command, name + " needs a value");
        return false;
      }
      value = args[++i];
    } else if (!takes_value && has_value) {
      Usage(command, name + " takes no value");
      return false;
    }
    line->options.emplace_back(name, value);
  }
  return true;
}

bool LoadSettingsFor(const CommandLine& line, PlotSettings* settings) {
  std::string error;
  if (!LoadSettings(SettingsPath(), settings, &error)) {
    std::fprintf(stderr, "vdplot: %s\n", error.c_str());
    return false;
  }
  for (const auto& [option, value] : line.options) {
    const Setting* setting = FindSettingOption(option);
    if (setting != nullptr && !SetSettingValue(settings, *setting, value, &error)) {
      std::fprintf(stderr, "vdplot: %s: %s\n", option.c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace vdplot
