// vdplot setup: the plotter's settings asked for in the terminal and kept in
// the settings file.
#include <glob.h>
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "vdplot/cli/commands.h"
#include "vdplot/model/settings.h"

namespace vdplot {

namespace {

// Asks for the plotter's settings one at a time and saves them together at the end. RunSetup loads
// the present values, walks the table of settings and has Ask put each good answer into the same
// PlotSettings. The language answered along the way therefore decides which later questions are
// asked. Nothing is written until the last question is answered, so input that ends early leaves
// the settings file as it was. An empty profile name stands for the settings outside any profile.
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  // A blank answer must end here, since substr throws when it starts at npos. Otherwise "  9600
  // \r" has b = 2 and its last kept character at 5, so 4 characters are taken.
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The serial devices present, as a hint.
std::string SerialDevices() {
  std::string found;
  for (const char* pattern : {"/dev/ttyUSB*", "/dev/ttyACM*", "/dev/serial/by-id/*"}) {
    glob_t g;
    // A pattern without a match gives a status other than 0 and adds nothing. An adapter may be
    // listed twice, by its device node and by its by-id link.
    if (glob(pattern, 0, nullptr, &g) == 0)
      for (std::size_t i = 0; i < g.gl_pathc; ++i) found += std::string(found.empty() ? "" : " ") + g.gl_pathv[i];
    globfree(&g);
  }
  return found;
}

// Asks until the answer is good; false at the end of the input.
bool Ask(const Setting& q, PlotSettings* s) {
  for (;;) {
    std::string now = SettingText(*s, q);
    std::printf("%s%s [%s]: ", q.question, q.may_be_empty && !now.empty() ? " (- for none)" : "",
                now.c_str());
    // The prompt ends without a newline, and reading std::cin does not flush C's stdout, so
    // without this it might not show before the wait.
    std::fflush(stdout);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    answer = Trimmed(answer);
    // Enter keeps the value, so it cannot also mean "make it empty"; that is what "-" is for, and
    // only where the setting may be empty. Elsewhere "-" goes to SetSetting like any other answer.
    if (answer.empty()) return true;
    if (q.may_be_empty && answer == "-") answer.clear();
    std::string error;
    // A refused answer prints its reason and the loop asks again. A device that is absent now is
    // only remarked on, so a plotter can be set up while unplugged.
    if (SetSetting(s, q.key, answer, &error)) {
      struct stat st;
      if (std::string(q.key) == "device" && !answer.empty() && stat(answer.c_str(), &st) != 0)
        std::printf("  (%s is not there now; kept all the same)\n", answer.c_str());
      return true;
    }
    std::printf("  %s\n", error.c_str());
  }
}

int RunSetup(const CommandLine& line) {
  if (!line.files.empty()) {
    std::fprintf(stderr, "vdplot setup: takes no file\n(vdplot setup --help tells more)\n");
    return 1;
  }
  // The pointer tells an option left out from one given with an empty name: only the first skips
  // the name check.
  const std::string* given = Option(line, kPlotterOption.name);
  const std::string profile = given != nullptr ? *given : "";
  if (given != nullptr && !IsProfileName(profile))
    return Usage("setup", "--plotter takes a profile's name of letters, digits, '-', '_' and '.'");
  PlotSettings settings;
  std::string path = SettingsPath(), error;
  // A profile starts from the defaults, and from its own lines once it has some.
  if (!LoadSettings(path, &settings, &error) ||
      (SettingsHaveProfile(path, profile) && !LoadSettings(path, &settings, &error, profile))) {
    std::fprintf(stderr, "vdplot: %s\n", error.c_str());
    return 1;
  }
  if (profile.empty())
    std::printf("vdplot setup: the plotter's settings, kept in %s.\n", path.c_str());
  else
    std::printf("vdplot setup: the settings of the plotter %s, kept in [%s] in %s.\n",
                profile.c_str(), profile.c_str(), path.c_str());
  std::printf("Enter keeps the value in brackets.\n");
  std::string devices = SerialDevices();
  std::printf("Serial devices here: %s\n\n", devices.empty() ? "none found" : devices.c_str());
  for (const Setting& q : AllSettings()) {
    // The language is looked at afresh for each setting, so its question must come before those
    // that depend on it. Settings not asked keep their loaded values and are handed to
    // SaveSettings with the rest.
    bool asked = q.question != nullptr &&
                 (q.languages == nullptr || HasWord(q.languages, LanguageName(settings.language)));
    if (!asked) continue;
    if (!Ask(q, &settings)) {
      // Ends the line of the unanswered prompt before the message.
      std::printf("\n");
      std::fprintf(stderr, "vdplot setup: no more answers, nothing saved\n");
      return 1;
    }
  }
  if (!SaveSettings(path, settings, &error, profile)) {
    std::fprintf(stderr, "vdplot setup: %s\n", error.c_str());
    return 2;
  }
  std::printf("\nSaved in %s.\n", path.c_str());
  return 0;
}

}  // namespace

// Uses the same kPlotterOption that RunSetup looks up, so the name is kept in one place.
const CommandEntry kSetupCommand = {
    .name = "setup",
    .summary = "ask for the plotter's settings and keep them",
    .text = "Asks in the terminal for the device, the language, the speed and flow\n"
            "control, the pen table and the plotting speeds, and keeps them in\n"
            "$XDG_CONFIG_HOME/vd-tools/plot.conf (~/.config/vd-tools/plot.conf).\n"
            "Enter keeps the value shown in brackets. With --plotter NAME the answers\n"
            "go in the file's [NAME] profile (made at its end where it is new), its\n"
            "values first those before any profile; the rest of the file stays.\n",
    .reads_drawing = false,
    .options = {kPlotterOption},
    .run = RunSetup,
};

}  // namespace vdplot
