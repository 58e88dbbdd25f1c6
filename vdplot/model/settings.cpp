#include "vdplot/model/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/palette.h"

namespace vdplot {

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& text, double low, double high, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// The file keeps a device on one line, and "#" would begin a comment there.
bool IsDevicePath(const std::string& s, std::string* want) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == '#') {
      *want = "a device path without \"#\" or control characters";
      return false;
    }
  return true;
}

bool IsPenTable(const std::string& s, std::string* want) {
  PenTable table;
  return ParsePenTable(s, &table, want);
}

// Text of a G-code line: printable, one line, short enough for GRBL's buffer,
// and no "#", which would begin a comment in the file.
bool IsGcodeLine(const std::string& s, std::string* want) {
  bool ok = !s.empty() && s.size() <= 70 && s.find('#') == std::string::npos;
  for (char c : s)
    ok = ok && static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126;
  if (!ok) *want = "one line of G-code without \"#\", at most 70 characters";
  return ok;
}

bool IsPenColours(const std::string& s, std::string* want) { return CheckPenColours(s, want); }
bool IsPenWidths(const std::string& s, std::string* want) { return CheckPenWidths(s, want); }

bool IsPalette(const std::string& s, std::string* want) {
  if (s == "paper" || s == "screen") return true;
  *want = "paper or screen";
  return false;
}

bool IsTravel(const std::string& s, std::string* want) {
  Sheet reach;
  if (s.empty() || ParseSheet(s, &reach)) return true;
  *want = "WIDTHxHEIGHT in millimetres, such as 420x297, or nothing";
  return false;
}

constexpr const char* kBaudRates[] = {"1200",  "2400",  "4800",   "9600",   "19200",
                                      "38400", "57600", "115200", "230400", nullptr};

constexpr const char* kSigns[] = {"1", "-1", nullptr};

constexpr SettingRule Text(bool (*check)(const std::string&, std::string*)) {
  return SettingRule{nullptr, 0, 0, nullptr, check};
}
constexpr SettingRule Range(double low, double high, const char* want) {
  return SettingRule{want, low, high};
}
constexpr SettingRule OneOf(const char* const* names, const char* want) {
  return SettingRule{want, 0, 0, names};
}

constexpr const char kSpeed[] = "millimetres a second, 0.1 to 10000";

// key, field, rule, default, the option's value name, help, the commands with
// the option, setup's question, whether "-" empties it, the languages asked for.
constexpr Setting kSettings[] = {
    {"device", &PlotSettings::device, Text(IsDevicePath), "", nullptr,
     "The plotter's serial device, such as /dev/ttyUSB0.", "",
     "Serial device of the plotter", true, nullptr},
    {"language", &PlotSettings::language, OneOf(kLanguageNames, "hpgl, gcode or ebb"), "hpgl", nullptr,
     "What the plotter speaks: hpgl, gcode (GRBL) or ebb (EBB boards, AxiDraw-type).", "stats send",
     "Language: hpgl, gcode (GRBL) or ebb (EBB board)", false, nullptr},
    {"baud", &PlotSettings::baud, {"a baud rate such as 9600 or 115200", 0, 1e7, kBaudRates}, "9600",
     "N", "Serial speed in baud.", "stats send", "Speed in baud", false, nullptr},
    {"flow", &PlotSettings::flow, OneOf(kFlowNames, "none, xonxoff or rtscts"), "xonxoff", nullptr,
     "Flow control: none, xonxoff or rtscts. G-code also waits for GRBL's \"ok\".", "send",
     "Flow control: none, xonxoff or rtscts", false, nullptr},
    {"pens", &PlotSettings::pens, Text(IsPenTable), "", "TABLE",
     "Pen table: FILE-PEN:PLOTTER-PEN pairs, e.g. 0:1 2:3; unlisted pens keep their number.",
     "hpgl gcode send", "Pen table, FILE-PEN:PLOTTER-PEN pairs such as 0:1 2:3", true, nullptr},
    {"draw_speed", &PlotSettings::draw_speed, Range(0.1, 10000, kSpeed), "25", "MM/S",
     "Plotting speed with the pen down, mm/s.", "stats view send",
     "Drawing speed, pen down, mm/s", false, nullptr},
    {"travel_speed", &PlotSettings::travel_speed, Range(0.1, 10000, kSpeed), "75", "MM/S",
     "Travel speed with the pen up, mm/s.", "stats view send",
     "Travel speed, pen up, mm/s", false, nullptr},
    {"lift_time", &PlotSettings::lift_time, Range(0, 60, "seconds, 0 to 60"), "0.15", "S",
     "Seconds to lift and lower the pen once.", "stats view send", nullptr, false, nullptr},
    {"timeout", &PlotSettings::timeout, Range(0.1, 3600, "seconds, 0.1 to 3600"), "30", "S",
     "Seconds without an answer from the plotter before send gives up.", "send", nullptr, false,
     nullptr},
    {"pen_up", &PlotSettings::pen_up, Text(IsGcodeLine), "G0 Z5", "GCODE",
     "G-code that raises the pen.", "gcode send", "G-code that raises the pen", false, "gcode"},
    {"pen_down", &PlotSettings::pen_down, Text(IsGcodeLine), "G1 Z0 F1000", "GCODE",
     "G-code that lowers the pen.", "gcode send", "G-code that lowers the pen", false, "gcode"},
    {"feed", &PlotSettings::feed, Range(1, 1000000, "millimetres a minute, 1 to 1000000"), "1500",
     "MM/MIN", "G-code drawing feed rate, mm/min.", "gcode send", "G-code drawing feed, mm/min",
     false, "gcode"},
    {"pen_width", &PlotSettings::pen_width, Range(0.01, 100, "millimetres, 0.01 to 100"), "0.3",
     "MM", "Pen width in SVG, PDF and PNG, mm.", "view svg pdf png", nullptr, false, nullptr},
    {"pen_colours", &PlotSettings::pen_colours, Text(IsPenColours), "", "LIST",
     "Pens' colours over the palette: PEN:RRGGBB pairs, e.g. 1:000000 2:aa0000.",
     "view svg pdf png", "Pens' colours, PEN:RRGGBB pairs such as 1:000000", true, nullptr},
    {"pen_widths", &PlotSettings::pen_widths, Text(IsPenWidths), "", "LIST",
     "Pens' widths over pen_width: PEN:MM pairs, e.g. 1:0.3 2:0.7.", "view svg pdf png",
     "Pens' widths, PEN:MM pairs such as 1:0.3 2:0.7", true, nullptr},
    {"palette", &PlotSettings::palette, Text(IsPalette), "paper", "paper|screen",
     "Colours: paper (none fades on white) or screen (the screen's, on black).",
     "view svg pdf png", nullptr, false, nullptr},
    {"travel", &PlotSettings::travel, Text(IsTravel), "", "WxH",
     "The plotter's travel, WxH mm from its origin; empty: not checked.",
     "stats view svg hpgl gcode pdf png vd send optimise",
     "Plotter's travel, WxH mm such as 420x297", true, nullptr},
    {"pen_count", &PlotSettings::pen_count, Range(1, 256, "pens, 1 to 256"), "8", "N",
     "Pens the plotter holds and changes itself (HP-GL); a plot with more is refused "
     "unless the pen table maps them or --pen-change asks for a pause.", "send",
     "Pens the plotter holds", false, "hpgl"},
    {"pen_change", &PlotSettings::pen_change, OneOf(kPenChangeNames, "wait, continue or stop"),
     "wait", nullptr,
     "A pen change by hand: wait for Enter, continue with the pen in, or stop (--resume goes on).",
     "send", "At a pen change: wait, continue or stop", false, "gcode ebb"},
    {"acceleration", &PlotSettings::acceleration, Range(1, 100000, "mm/s^2, 1 to 100000"), "1000",
     "MM/S2", "The carriage's acceleration, mm/s^2.", "stats send", "Acceleration, mm/s^2", false,
     nullptr},
    {"steps_per_mm", &PlotSettings::steps_per_mm, Range(1, 10000, "steps, 1 to 10000"), "80",
     "STEPS", "EBB: motor steps a millimetre (80 at 1/16 microstepping).", "stats send",
     "Motor steps a millimetre", false, "ebb"},
    {"x_sign", &PlotSettings::x_sign, {"1 or -1", -1, 1, kSigns}, "1", "1|-1",
     "EBB: 1, or -1 to turn the x axis round.", "send", nullptr, false, "ebb"},
    {"y_sign", &PlotSettings::y_sign, {"1 or -1", -1, 1, kSigns}, "1", "1|-1",
     "EBB: 1, or -1 to turn the y axis round.", "send", nullptr, false, "ebb"},
    {"pen_up_height", &PlotSettings::pen_up_height, Range(1, 65535, "a servo position, 1 to 65535"),
     "16000", "N", "EBB: the servo's pen-up position.", "send", "Servo position, pen up", false,
     "ebb"},
    {"pen_down_height", &PlotSettings::pen_down_height,
     Range(1, 65535, "a servo position, 1 to 65535"), "12000", "N",
     "EBB: the servo's pen-down position.", "send", "Servo position, pen down", false, "ebb"},
    {"simplify", &PlotSettings::simplify, Range(0, 10, "millimetres, 0 to 10"), "0", "MM",
     "Drops points closer than this to the line through their neighbours; 0: none.",
     "stats view svg hpgl gcode pdf png vd send optimise", nullptr, false, nullptr},
};

int NameIndex(const char* const* names, const std::string& word) {
  for (int i = 0; names[i] != nullptr; ++i)
    if (word == names[i]) return i;
  return -1;
}

bool IsListedNumber(const char* const* names, double v) {
  for (int i = 0; names[i] != nullptr; ++i)
    if (std::strtod(names[i], nullptr) == v) return true;
  return false;
}

std::string Joined(const char* const* names, const char* between) {
  std::string text;
  for (int i = 0; names[i] != nullptr; ++i) text += std::string(i > 0 ? between : "") + names[i];
  return text;
}

}  // namespace

SettingList AllSettings() { return SettingList{kSettings, std::size(kSettings)}; }

PlotSettings::PlotSettings() {
  std::string want;
  for (const Setting& setting : kSettings) SetSettingValue(this, setting, setting.fallback, &want);
}

const char* FlowName(Flow flow) { return kFlowNames[static_cast<int>(flow)]; }

const char* LanguageName(Language language) { return kLanguageNames[static_cast<int>(language)]; }

const char* PenChangeName(PenChange policy) { return kPenChangeNames[static_cast<int>(policy)]; }

bool HasWord(const char* words, const std::string& word) {
  for (const char* at = words; *at != '\0';) {
    std::size_t n = std::strcspn(at, " ");
    if (word.size() == n && word.compare(0, n, at, n) == 0) return true;
    at += n;
    if (*at == ' ') ++at;
  }
  return false;
}

std::string SettingOption(const Setting& setting) {
  std::string option = std::string("--") + setting.key;
  for (char& c : option)
    if (c == '_') c = '-';
  return option;
}

const Setting* FindSetting(const std::string& key) {
  for (const Setting& setting : kSettings)
    if (key == setting.key) return &setting;
  return nullptr;
}

const Setting* FindSettingOption(const std::string& option) {
  for (const Setting& setting : kSettings)
    if (option == SettingOption(setting)) return &setting;
  return nullptr;
}

std::string SettingText(const PlotSettings& settings, const Setting& setting) {
  return std::visit(
      [&](auto field) -> std::string {
        const auto& value = settings.*field;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_enum_v<T>) {
          return setting.rule.names[static_cast<int>(value)];
        } else if constexpr (std::is_integral_v<T>) {
          return std::to_string(value);
        } else {
          TextOut n;
          n.PutFixed(value, 3);
          return std::string(n.View());
        }
      },
      setting.field);
}

bool SetSettingValue(PlotSettings* settings, const Setting& setting, const std::string& value,
                     std::string* want) {
  const SettingRule& rule = setting.rule;
  return std::visit(
      [&](auto field) {
        auto& kept = settings->*field;
        using T = std::decay_t<decltype(kept)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (rule.check != nullptr && !rule.check(value, want)) return false;
          kept = value;
        } else if constexpr (std::is_enum_v<T>) {
          int index = NameIndex(rule.names, value);
          if (index < 0) {
            *want = rule.want;
            return false;
          }
          kept = static_cast<T>(index);
        } else {
          double v = 0;
          if (!ParseNumber(value, rule.low, rule.high, &v)) {
            *want = rule.want;
            return false;
          }
          if (rule.names != nullptr && !IsListedNumber(rule.names, v)) {
            *want = "one of " + Joined(rule.names, " ");
            return false;
          }
          kept = static_cast<T>(v);
        }
        return true;
      },
      setting.field);
}

std::string SettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/vd-tools/plot.conf";
}

bool SetSetting(PlotSettings* settings, const std::string& key, const std::string& value,
                std::string* error) {
  const Setting* setting = FindSetting(key);
  if (setting == nullptr) {
    *error = "unknown setting \"" + Visible(key) + "\"";
    return false;
  }
  std::string want;
  if (SetSettingValue(settings, *setting, value, &want)) return true;
  *error = key + ": " + want;
  return false;
}

constexpr std::size_t kMaxSettingsFile = 1 << 20;

bool LoadSettings(const std::string& path, PlotSettings* settings, std::string* error) {
  std::string text;
  switch (ReadOwnFile(path, kMaxSettingsFile, &text, error)) {
    case OwnFile::kMissing: return true;
    case OwnFile::kRefused: return false;
    case OwnFile::kRead: break;
  }
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::size_t eq = line.find('=');
    std::string why;
    if (eq == std::string::npos) {
      why = "expected key = value";
    } else if (SetSetting(settings, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &why)) {
      continue;
    }
    *error = Visible(path) + ":" + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}

namespace {

// A line of the settings file with the setting it holds given its value
// now; comments, blank lines and what else it holds stay as they are.
std::string WithNewValue(const std::string& line, const PlotSettings& settings,
                         std::vector<bool>* written) {
  std::size_t hash = line.find('#');
  std::size_t eq = line.find('=');
  if (eq == std::string::npos || eq > hash) return line;
  const Setting* setting = FindSetting(Trim(line.substr(0, eq)));
  if (setting == nullptr) return line;
  (*written)[static_cast<std::size_t>(setting - kSettings)] = true;
  std::string kept = line.substr(0, eq + 1) + " " + SettingText(settings, *setting);
  if (hash != std::string::npos) {
    std::size_t before = line.find_last_not_of(" \t", hash - 1);
    kept += line.substr(before == std::string::npos || before < eq ? hash : before + 1);
  } else if (!line.empty() && line.back() == '\r') {
    kept += '\r';
  }
  return kept;
}

}  // namespace

bool SaveSettings(const std::string& path, const PlotSettings& settings, std::string* error) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    // Make the folders on the way, as mkdir -p would.
    for (std::size_t at = 1; at != std::string::npos && at <= slash;) {
      at = path.find('/', at);
      if (at == std::string::npos || at > slash) break;
      ::mkdir(path.substr(0, at).c_str(), 0755);
      ++at;
    }
  }
  TextOut t;
  std::vector<bool> written(std::size(kSettings), false);
  std::ifstream in(path);
  if (in) {
    // The user's file as it stands, each setting's value replaced in its line.
    std::string line;
    while (std::getline(in, line)) {
      t.Put(WithNewValue(line, settings, &written));
      t.PutChar('\n');
    }
    if (in.bad()) {
      *error = Visible(path) + ": cannot read: " + std::strerror(errno);
      return false;
    }
  } else {
    t.Put("# vdplot's settings (vdplot setup writes this file; see vdplot(1)).\n\n");
  }
  // The settings the file did not hold yet, each with its comment.
  for (const Setting& setting : kSettings) {
    if (written[static_cast<std::size_t>(&setting - kSettings)]) continue;
    std::string_view so_far = t.View();
    if (so_far.size() >= 2 && so_far.substr(so_far.size() - 2) != "\n\n") t.PutChar('\n');
    t.Put("# ");
    t.Put(setting.help);
    t.Put("\n");
    t.Put(setting.key);
    t.Put(" = ");
    t.Put(SettingText(settings, setting));
    t.Put("\n\n");
  }
  OutputFile out;
  if (!out.Open(path) || !out.Drain(&t) || !out.Commit()) {
    *error = out.Error();
    return false;
  }
  return true;
}

bool ParsePenTable(const std::string& text, PenTable* table, std::string* error) {
  for (int i = 0; i < 256; ++i) (*table)[i] = i;
  std::size_t i = 0;
  auto number = [&](int32_t* v) {
    std::size_t start = i;
    int32_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= 255) n = n * 10 + (text[i++] - '0');
    *v = n;
    return i > start && n <= 255;
  };
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    int32_t from, to;
    bool ok = number(&from) && i < text.size() && text[i++] == ':' && number(&to);
    if (!ok || (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t')) {
      *error = "pen table: expected pairs FILE-PEN:PLOTTER-PEN such as 0:1 2:3, pens 0 to 255";
      return false;
    }
    (*table)[from] = to;
  }
  return true;
}

}  // namespace vdplot
