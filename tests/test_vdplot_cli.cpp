// vdplot's command line: the declarations, the parser made from them, --help
// kept to them, and the options each export takes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"
#include "vdplot/cli/commands.h"
#include "vdplot/model/settings.h"

namespace {

using testing_support::ReadFile;
using testing_support::Run;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using namespace vdplot;

testing_support::RunResult Vdplot(const std::vector<std::string>& words, const ScratchDir& dir) {
  return testing_support::RunVdplot(words, dir);
}

// Pen 2, a stroke with a point almost on the line of its neighbours.
const char kPlot[] = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 60,90.01\r\nPA 80,90\r\nPA 80,30\r\n";

// Every "--word" of a text.
std::set<std::string> OptionsNamed(const std::string& text) {
  std::set<std::string> named;
  std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    named.insert(it->str());
  return named;
}

// A command's declarations name settings that exist, and no option twice.
TEST(VdplotDeclarations, NameRealSettingsAndEachOptionOnce) {
  std::set<std::string> names;
  for (const CommandEntry* c : AllCommands()) {
    EXPECT_TRUE(names.insert(c->name).second) << c->name;
    if (c->alias != nullptr) {
      EXPECT_TRUE(names.insert(c->alias).second) << c->alias;
    }
    EXPECT_NE(c->run, nullptr) << c->name;
    EXPECT_EQ(FindCommand(c->name), c);
    for (const char* key : c->settings) EXPECT_NE(FindSetting(key), nullptr) << c->name << ": " << key;
    std::set<std::string> options = {"--help", "-h", "--"};
    for (const TakenOption& o : OptionsOf(*c)) {
      EXPECT_TRUE(options.insert(o.name).second) << c->name << ": " << o.name;
      if (!o.alias.empty()) {
        EXPECT_TRUE(options.insert(o.alias).second) << c->name << ": " << o.alias;
      }
      EXPECT_EQ(o.kind == OptionKind::kFlag, o.value.empty()) << c->name << ": " << o.name;
      EXPECT_FALSE(o.help.empty()) << c->name << ": " << o.name;
      EXPECT_EQ(o.kind == OptionKind::kChoice, o.value.find('|') != std::string::npos) << o.name;
    }
  }
  EXPECT_EQ(FindCommand("optimize"), &kOptimiseCommand);
  EXPECT_EQ(FindCommand("frobnicate"), nullptr);
}

// --help names every option the command takes and no other, and vdplot's
// own names every command.
TEST(VdplotDeclarations, HelpNamesEveryOptionTakenAndNoOther) {
  for (const CommandEntry* c : AllCommands()) {
    std::set<std::string> taken;
    for (const TakenOption& o : OptionsOf(*c)) taken.insert(o.name);
    const std::string help = HelpText(c);
    std::set<std::string> named = OptionsNamed(help);
    for (const std::string& option : taken)
      EXPECT_EQ(named.count(option), 1u) << c->name << " --help lacks " << option;
    for (const std::string& option : named)
      EXPECT_EQ(taken.count(option), 1u) << c->name << " --help names " << option << ", not taken";
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 80u) << c->name << ": " << line;
  }
  const std::string top = HelpText(nullptr);
  for (const CommandEntry* c : AllCommands())
    EXPECT_NE(top.find(std::string("\n  ") + c->name + " "), std::string::npos) << c->name;
  // The program prints what the declarations make.
  ScratchDir dir;
  EXPECT_EQ(Vdplot({"--help"}, dir).out, top);
  EXPECT_EQ(Vdplot({"send", "--help"}, dir).out, HelpText(&kSendCommand));
}

TEST(VdplotDeclarations, TheParserTakesWhatIsDeclared) {
  struct {
    std::vector<std::string> args;
    bool ok;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> files;
  } cases[] = {
      {{"a.plt", "--json", "--draw-speed", "10"}, true, {{"--json", ""}, {"--draw-speed", "10"}}, {"a.plt"}},
      {{"--draw-speed=10", "-", "--center"}, true, {{"--draw-speed", "10"}, {"--center", ""}}, {"-"}},
      {{"--", "--json"}, true, {}, {"--json"}},
      {{"--json=1"}, false, {}, {}},
      {{"--draw-speed"}, false, {}, {}},
      {{"--pen-width", "1"}, false, {}, {}},  // a setting stats does not read
      {{"--dpi", "100"}, false, {}, {}},      // another command's own
  };
  for (const auto& c : cases) {
    CommandLine line;
    EXPECT_EQ(ParseCommandLine(kStatsCommand, c.args, &line), c.ok) << c.args[0];
    if (!c.ok) continue;
    EXPECT_EQ(line.options, c.options) << c.args[0];
    EXPECT_EQ(line.files, c.files) << c.args[0];
  }
  CommandLine setup;
  EXPECT_FALSE(ParseCommandLine(kSetupCommand, {"--sheet", "A4"}, &setup)) << "setup reads no drawing";
}

// G-code's F is the feed when set, else the drawing speed in mm/min: the
// defaults give the 1500 of before.
TEST(VdplotDeclarations, GcodeFeedFollowsTheDrawingSpeedUnlessSet) {
  PlotSettings s;
  EXPECT_EQ(GcodeFeed(s), 1500);
  s.draw_speed = 40.004;
  EXPECT_EQ(GcodeFeed(s), 2400);
  std::string error;
  ASSERT_TRUE(SetSetting(&s, "feed", "321", &error)) << error;
  EXPECT_EQ(GcodeFeed(s), 321);
  ASSERT_TRUE(SetSetting(&s, "feed", "", &error)) << error;
  EXPECT_EQ(GcodeFeed(s), 2400);
  EXPECT_EQ(SettingText(s, *FindSetting("feed")), "");

  ScratchDir dir;
  WriteFile(dir / "a.plt", std::string(kPlot));
  auto r = Vdplot({"gcode", "a.plt", "-", "--draw-speed", "40"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" F2400\n"), std::string::npos) << r.out;
  r = Vdplot({"gcode", "a.plt", "-", "--draw-speed", "40", "--feed", "900"}, dir);
  EXPECT_NE(r.out.find(" F900\n"), std::string::npos) << r.out;
  // The settings file's speed too.
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0755), 0);
  WriteFile(dir / "vd-tools/plot.conf", "draw_speed = 10\n");
  r = Vdplot({"gcode", "a.plt", "-"}, dir);
  EXPECT_NE(r.out.find(" F600\n"), std::string::npos) << r.out;
}

// A new settings file tells each setting with its declared help.
TEST(VdplotDeclarations, TheSettingsFileIsCommentedFromTheTable) {
  ScratchDir dir;
  std::string error;
  ASSERT_TRUE(SaveSettings(dir / "plot.conf", PlotSettings(), &error)) << error;
  const std::string file = ReadFile(dir / "plot.conf");
  for (const Setting& setting : AllSettings()) {
    std::string want =
        std::string("# ") + setting.help + "\n" + setting.key + " = " + setting.fallback + "\n";
    EXPECT_NE(file.find(want), std::string::npos) << want;
  }
}

// A value of each setting other than its default that shows in an export.
const char* OtherValue(const std::string& key) {
  static const std::pair<const char*, const char*> kValues[] = {
      {"pens", "2:3"},           {"draw_speed", "40"},   {"pen_up", "M3 S0"},
      {"pen_down", "M3 S90"},    {"feed", "900"},        {"travel", "10x10"},
      {"simplify", "0.1"},       {"pen_width", "0.9"},   {"pen_colours", "2:123456"},
      {"pen_widths", "2:0.7"},   {"palette", "screen"},
  };
  for (const auto& v : kValues)
    if (key == v.first) return v.second;
  return nullptr;
}

// What an export wrote, its date left out, and its status.
std::string Written(const testing_support::RunResult& r) {
  std::string out = std::regex_replace(r.out, std::regex("/CreationDate \\([^)]*\\)"), "");
  return std::to_string(r.status) + "\n" + out;
}

// Every setting an export reads changes its bytes (or, the travel, refuses
// the plot), so none of them is declared for nothing.
TEST(VdplotDeclarations, EverySettingAnExportReadsChangesWhatItWrites) {
  ScratchDir dir;
  // Two pens: G-code names a pen only where it changes.
  WriteFile(dir / "a.plt", "SC .03937,.03937\r\nSP 1\r\nMA 10,10\r\nPA 20,10\r\n" + std::string(kPlot).substr(18));
  for (const CommandEntry* c : {&kSvgCommand, &kHpglCommand, &kGcodeCommand, &kPdfCommand, &kPngCommand,
                               &kVdCommand}) {
    const std::string plain = Written(Vdplot({c->name, "a.plt", "-"}, dir));
    ASSERT_EQ(plain.compare(0, 2, "0\n"), 0) << c->name;
    for (const char* key : c->settings) {
      const char* value = OtherValue(key);
      ASSERT_NE(value, nullptr) << key;
      std::string option = SettingOption(*FindSetting(key));
      EXPECT_NE(Written(Vdplot({c->name, "a.plt", "-", option, value}, dir)), plain)
          << c->name << " " << option << " " << value;
    }
  }
}

}  // namespace
