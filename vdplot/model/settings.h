// vdplot's settings: $XDG_CONFIG_HOME/vd-tools/plot.conf (~/.config/vd-tools
// without it), lines of "key = value", "#" starts a comment. Every setting is
// one row of kSettings: the file and its comments, the command-line options,
// setup's questions and --help are all made from it. Which commands read a
// setting is told by the commands, not here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace vdplot {

// Each enum's names in its order, ended by nullptr.
enum class Flow { kNone, kXonXoff, kRtsCts };
inline constexpr const char* kFlowNames[] = {"none", "xonxoff", "rtscts", nullptr};
enum class Language { kHpgl, kGcode, kEbb };
inline constexpr const char* kLanguageNames[] = {"hpgl", "gcode", "ebb", nullptr};
// What send does at a pen change that needs a hand.
enum class PenChange { kWait, kContinue, kStop };
inline constexpr const char* kPenChangeNames[] = {"wait", "continue", "stop", nullptr};

// The values; each starts at its row's default.
struct PlotSettings {
  PlotSettings();
  std::string device;  // the plotter's serial device; empty: none set
  Language language;
  int baud;
  Flow flow;
  std::string pens;      // pen table "FILE:PLOTTER ...", e.g. "0:1 2:3"
  double draw_speed;     // mm/s with the pen down
  double travel_speed;   // mm/s with the pen up
  double lift_time;      // s to lift and lower the pen once
  double timeout;        // s without an answer before send gives up
  std::string pen_up;    // G-code that raises the pen
  std::string pen_down;  // G-code that lowers it
  int feed;              // G-code drawing feed, mm/min; 0: draw_speed x 60
  double pen_width;      // mm, the pens' stroke in SVG, PDF and PNG
  std::string pen_colours;  // "PEN:RRGGBB ..." over the palette
  std::string pen_widths;   // "PEN:MM ..." over pen_width
  std::string palette;      // paper or screen
  std::string travel;       // the plotter's reach "WxH" in mm; empty: not checked
  int pen_count;            // pens the plotter holds and changes itself
  PenChange pen_change;     // at a pen change by hand
  double acceleration;      // mm/s^2 of the carriage
  double steps_per_mm;      // EBB: motor steps a millimetre
  int x_sign, y_sign;       // EBB: 1 or -1, the axes' directions
  int pen_up_height;        // EBB: the servo's pen-up position (SC,4)
  int pen_down_height;      // EBB: its pen-down position (SC,5)
  double simplify;          // mm: points this close to their neighbours' line dropped; 0 none
};

// Where a setting's value is kept.
using SettingField = std::variant<std::string PlotSettings::*, double PlotSettings::*,
                                  int PlotSettings::*, Language PlotSettings::*,
                                  Flow PlotSettings::*, PenChange PlotSettings::*>;

// What a good value is. Numbers lie in low .. high (whole ones are cut to
// whole); where there are `names`, only those are taken (an enum's names, or
// the numbers allowed); a `check` looks at a text.
struct SettingRule {
  const char* want;                  // what a good value is, for the error
  double low = 0, high = 0;
  const char* const* names = nullptr;  // ended by nullptr
  bool (*check)(const std::string& value, std::string* want) = nullptr;
};

// A row of the table, written with its fields named.
struct Setting {
  const char* key;                   // in the file; on the command line --key, "-" for "_"
  SettingField field;
  SettingRule rule;
  const char* fallback = "";         // the default, as the file would hold it
  const char* value_name = nullptr;  // --help's name of the value; nullptr: the names
  const char* help = "";             // the file's comment, and --help's line
  const char* question = nullptr;    // setup's question; nullptr: not asked
  bool may_be_empty = false;         // empty is a value (a number: 0, none); setup: "-" empties it
  const char* languages = nullptr;   // setup asks only for these; nullptr: for all
};

// Every setting, in the order of the file and of setup's questions.
struct SettingList {
  const Setting* first;
  std::size_t count;
  const Setting* begin() const { return first; }
  const Setting* end() const { return first + count; }
};
SettingList AllSettings();

// The command-line option of a setting: --draw-speed for draw_speed.
std::string SettingOption(const Setting& setting);
// The setting of a key or option ("--draw-speed"), or nullptr.
const Setting* FindSetting(const std::string& key);
const Setting* FindSettingOption(const std::string& option);
// Whether the blank-separated `words` hold `word`.
bool HasWord(const char* words, const std::string& word);

// G-code's drawing feed F in mm/min: the feed set, or the drawing speed.
int GcodeFeed(const PlotSettings& settings);

// `s` without the blanks (spaces, tabs, CR) at its ends.
std::string Trim(const std::string& s);

// A setting's value as the file holds it.
std::string SettingText(const PlotSettings& settings, const Setting& setting);
// Sets one setting from its text; false with *want saying what a good value is.
bool SetSettingValue(PlotSettings* settings, const Setting& setting, const std::string& value,
                     std::string* want);

std::string SettingsPath();
// A plotter profile's name: letters, digits, '-', '_' and '.'.
bool IsProfileName(const std::string& name);
// Reads `path` over the values in *settings: the lines before any "[NAME]"
// section, then those of the `profile` section where one is named (the
// other sections' lines are checked, not used). A missing file is no error
// unless a profile is named; a profile not in the file is one.
// False with *error "PATH:LINE: what is wrong" or "PATH: no plotter profile [NAME]".
bool LoadSettings(const std::string& path, PlotSettings* settings, std::string* error,
                  const std::string& profile = "");
// Whether the file at `path` has a [profile] section.
bool SettingsHaveProfile(const std::string& path, const std::string& profile);
// Writes the settings of the defaults (profile empty) or of the `profile`
// section through a temporary file: the lines of that section given their
// values, the settings it lacks added at its end with their comments (a new
// section at the end of the file); everything else stays as it was.
bool SaveSettings(const std::string& path, const PlotSettings& settings, std::string* error,
                  const std::string& profile = "");
// Sets one setting from its text; false with *error "KEY: what is wrong".
bool SetSetting(PlotSettings* settings, const std::string& key, const std::string& value,
                std::string* error);

// Pen table: table[file pen] = plotter pen.
using PenTable = std::array<int32_t, 256>;
// Identity except for the pairs of `text` ("0:1 2:3", commas or blanks).
bool ParsePenTable(const std::string& text, PenTable* table, std::string* error);

const char* FlowName(Flow flow);
const char* LanguageName(Language language);
const char* PenChangeName(PenChange policy);

}  // namespace vdplot
