/*
 * Keeps the plotter's settings in one table, kSettings, and checks, stores and prints their values
 * from it. Each row ties a key to a member of PlotSettings, with a rule and a fallback.
 * SetSettingValue turns text into the member's type under that rule and SettingText turns the
 * member back into text; both pick their way by the member's type through std::visit. The
 * PlotSettings constructor sends the fallbacks down the same path as any other value. The Find
 * functions look a row up by its key or its option.
 */
#include "vdplot/model/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/palette.h"

namespace vdplot {

// Blanks, tabs and carriage returns go from both ends, so a line that ended in CR LF loses its CR;
// a line feed is kept. Text of nothing but these gives "".
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

namespace {

bool ParseNumber(const std::string& text, double low, double high, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a number out of range but does not clear it, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be the number, so "25mm" fails. The range is tested as a negated "inside",
  // which refuses a NaN too; "v < low || v > high" would let it pass. *out stays untouched on
  // failure.
  if (errno != 0 || end != text.c_str() + text.size() || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// The file keeps a device on one line, and "#" would begin a comment there.
bool IsDevicePath(const std::string& s, std::string* want) {
  // The cast matters where char is signed: the bytes of a UTF-8 name from 128 up would be negative
  // there and count as control characters. An empty path passes.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == '#') {
      *want = "a device path without \"#\" or control characters";
      return false;
    }
  return true;
}

// Only tests the text; the parsed table is dropped, since the setting keeps the text itself.
bool IsPenTable(const std::string& s, std::string* want) {
  PenTable table;
  return ParsePenTable(s, &table, want);
}

// Text of a G-code line: printable, one line, short enough for GRBL's buffer,
// and no "#", which would begin a comment in the file.
bool IsGcodeLine(const std::string& s, std::string* want) {
  // Empty text is refused, so pen_up and pen_down cannot be cleared. The upper bound of 126 in the
  // loop keeps out DEL and every byte of a non-ASCII character.
  bool ok = !s.empty() && s.size() <= 70 && s.find('#') == std::string::npos;
  for (char c : s)
    ok = ok && static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126;
  if (!ok) *want = "one line of G-code without \"#\", at most 70 characters";
  return ok;
}

bool IsPenColours(const std::string& s, std::string* want) { return CheckPenColours(s, want); }
bool IsPenWidths(const std::string& s, std::string* want) { return CheckPenWidths(s, want); }

// The palette is kept as a string, not as an enum, so it needs a check of its own where the enum
// settings use OneOf.
bool IsPalette(const std::string& s, std::string* want) {
  if (s == "paper" || s == "screen") return true;
  *want = "paper or screen";
  return false;
}

// The parsed size is dropped and the text kept. Empty text passes before ParseSheet sees it,
// because it means that the travel is not checked.
bool IsTravel(const std::string& s, std::string* want) {
  Sheet reach;
  if (s.empty() || ParseSheet(s, &reach)) return true;
  *want = "WIDTHxHEIGHT in millimetres, such as 420x297, or nothing";
  return false;
}

// The nullptr ends the list for the loops that walk it, as in the other name lists. Values are
// compared with it as numbers, so "9600.0" is as good as "9600".
constexpr const char* kBaudRates[] = {"1200",  "2400",  "4800",   "9600",   "19200",
                                      "38400", "57600", "115200", "230400", nullptr};

// The rule's range of -1 to 1 would still let 0 and 0.5 through; this list leaves just the two
// signs.
constexpr const char* kSigns[] = {"1", "-1", nullptr};

// For string settings. There is no `want` text here because the check writes its own message.
constexpr SettingRule Text(bool (*check)(const std::string&, std::string*)) {
  return SettingRule{nullptr, 0, 0, nullptr, check};
}
// For numbers; both bounds are allowed values.
constexpr SettingRule Range(double low, double high, const char* want) {
  return SettingRule{want, low, high};
}
// For enum settings. The position of a name in `names` is the enum's value, so the list must keep
// the order of the enum.
constexpr SettingRule OneOf(const char* const* names, const char* want) {
  return SettingRule{want, 0, 0, names};
}

constexpr const char kSpeed[] = "millimetres a second, 0.1 to 10000";

// The settings in the order of the file and of setup's questions.
constexpr Setting kSettings[] = {
    {.key = "device", .field = &PlotSettings::device, .rule = Text(IsDevicePath),
     .help = "The plotter's serial device, such as /dev/ttyUSB0.",
     .question = "Serial device of the plotter", .may_be_empty = true},
    {.key = "language", .field = &PlotSettings::language,
     .rule = OneOf(kLanguageNames, "hpgl, gcode or ebb"), .fallback = "hpgl",
     .help = "What the plotter speaks: hpgl, gcode (GRBL) or ebb (EBB boards, AxiDraw-type).",
     .question = "Language: hpgl, gcode (GRBL) or ebb (EBB board)"},
    {.key = "baud", .field = &PlotSettings::baud,
     .rule = {"a baud rate such as 9600 or 115200", 0, 1e7, kBaudRates}, .fallback = "9600",
     .value_name = "N", .help = "Serial speed in baud.", .question = "Speed in baud"},
    {.key = "flow", .field = &PlotSettings::flow, .rule = OneOf(kFlowNames, "none, xonxoff or rtscts"),
     .fallback = "xonxoff",
     .help = "Flow control: none, xonxoff or rtscts. G-code also waits for GRBL's \"ok\".",
     .question = "Flow control: none, xonxoff or rtscts"},
    {.key = "pens", .field = &PlotSettings::pens, .rule = Text(IsPenTable), .value_name = "TABLE",
     .help = "Pen table: FILE-PEN:PLOTTER-PEN pairs, e.g. 0:1 2:3; unlisted pens keep their number.",
     .question = "Pen table, FILE-PEN:PLOTTER-PEN pairs such as 0:1 2:3", .may_be_empty = true},
    {.key = "draw_speed", .field = &PlotSettings::draw_speed, .rule = Range(0.1, 10000, kSpeed),
     .fallback = "25", .value_name = "MM/S",
     .help = "Plotting speed with the pen down, mm/s.",
     .question = "Drawing speed, pen down, mm/s"},
    {.key = "travel_speed", .field = &PlotSettings::travel_speed, .rule = Range(0.1, 10000, kSpeed),
     .fallback = "75", .value_name = "MM/S", .help = "Travel speed with the pen up, mm/s.",
     .question = "Travel speed, pen up, mm/s"},
    {.key = "lift_time", .field = &PlotSettings::lift_time, .rule = Range(0, 60, "seconds, 0 to 60"),
     .fallback = "0", .value_name = "S",
     .help = "Seconds to lift and lower the pen once; 0: from the plotter's own pen moves (G-code: the "
             "Z distance and feeds of pen_up and pen_down at the acceleration), else 0.15.",
     .question = "Seconds to lift and lower the pen once (0: from its own moves)"},
    {.key = "timeout", .field = &PlotSettings::timeout, .rule = Range(0.1, 3600, "seconds, 0.1 to 3600"),
     .fallback = "30", .value_name = "S",
     .help = "Seconds without an answer from the plotter before send gives up.",
     .question = "Seconds without an answer before send gives up"},
    {.key = "pen_up", .field = &PlotSettings::pen_up, .rule = Text(IsGcodeLine), .fallback = "G0 Z5",
     .value_name = "GCODE", .help = "G-code that raises the pen.",
     .question = "G-code that raises the pen", .languages = "gcode"},
    {.key = "pen_down", .field = &PlotSettings::pen_down, .rule = Text(IsGcodeLine),
     .fallback = "G1 Z0 F1000", .value_name = "GCODE", .help = "G-code that lowers the pen.",
     .question = "G-code that lowers the pen", .languages = "gcode"},
    {.key = "feed", .field = &PlotSettings::feed,
     .rule = Range(1, 1000000, "millimetres a minute, 1 to 1000000"), .value_name = "MM/MIN",
     .help = "G-code drawing feed rate, mm/min; empty: draw_speed x 60.",
     .question = "G-code drawing feed, mm/min", .may_be_empty = true,
     .languages = "gcode"},
    {.key = "pen_width", .field = &PlotSettings::pen_width,
     .rule = Range(0.01, 100, "millimetres, 0.01 to 100"), .fallback = "0.3", .value_name = "MM",
     .help = "Pen width in SVG, PDF and PNG, mm."},
    {.key = "pen_colours", .field = &PlotSettings::pen_colours, .rule = Text(IsPenColours),
     .value_name = "LIST",
     .help = "Pens' colours over the palette: PEN:RRGGBB pairs, e.g. 1:000000 2:aa0000.",
     .question = "Pens' colours, PEN:RRGGBB pairs such as 1:000000", .may_be_empty = true},
    {.key = "pen_widths", .field = &PlotSettings::pen_widths, .rule = Text(IsPenWidths),
     .value_name = "LIST", .help = "Pens' widths over pen_width: PEN:MM pairs, e.g. 1:0.3 2:0.7.",
     .question = "Pens' widths, PEN:MM pairs such as 1:0.3 2:0.7", .may_be_empty = true},
    {.key = "palette", .field = &PlotSettings::palette, .rule = Text(IsPalette), .fallback = "paper",
     .value_name = "paper|screen",
     .help = "Colours: paper (none fades on white) or screen (the screen's, on black)."},
    {.key = "travel", .field = &PlotSettings::travel, .rule = Text(IsTravel), .value_name = "WxH",
     .help = "The plotter's travel, WxH mm from its origin; empty: not checked.",
     .question = "Plotter's travel, WxH mm such as 420x297", .may_be_empty = true},
    {.key = "pen_count", .field = &PlotSettings::pen_count, .rule = Range(1, 256, "pens, 1 to 256"),
     .fallback = "8", .value_name = "N",
     .help = "Pens the plotter holds and changes itself (HP-GL); a plot with more is refused "
             "unless the pen table maps them or --pen-change asks for a pause.",
     .question = "Pens the plotter holds", .languages = "hpgl"},
    {.key = "pen_change", .field = &PlotSettings::pen_change,
     .rule = OneOf(kPenChangeNames, "wait, continue or stop"), .fallback = "wait",
     .help = "A pen change by hand: wait for Enter, continue with the pen in, or stop (a resumed send goes on).",
     .question = "At a pen change: wait, continue or stop", .languages = "gcode ebb"},
    {.key = "acceleration", .field = &PlotSettings::acceleration,
     .rule = Range(1, 100000, "mm/s^2, 1 to 100000"), .fallback = "1000", .value_name = "MM/S2",
     .help = "The carriage's acceleration, mm/s^2.", .question = "Acceleration, mm/s^2"},
    {.key = "steps_per_mm", .field = &PlotSettings::steps_per_mm,
     .rule = Range(1, 10000, "steps, 1 to 10000"), .fallback = "80", .value_name = "STEPS",
     .help = "EBB: motor steps a millimetre (80 at 1/16 microstepping).",
     .question = "Motor steps a millimetre", .languages = "ebb"},
    {.key = "x_sign", .field = &PlotSettings::x_sign, .rule = {"1 or -1", -1, 1, kSigns},
     .fallback = "1", .value_name = "1|-1", .help = "EBB: 1, or -1 to turn the x axis round.",
     .question = "Direction of the x axis, 1 or -1", .languages = "ebb"},
    {.key = "y_sign", .field = &PlotSettings::y_sign, .rule = {"1 or -1", -1, 1, kSigns},
     .fallback = "1", .value_name = "1|-1", .help = "EBB: 1, or -1 to turn the y axis round.",
     .question = "Direction of the y axis, 1 or -1", .languages = "ebb"},
    {.key = "pen_up_height", .field = &PlotSettings::pen_up_height,
     .rule = Range(1, 65535, "a servo position, 1 to 65535"), .fallback = "16000", .value_name = "N",
     .help = "EBB: the servo's pen-up position.", .question = "Servo position, pen up",
     .languages = "ebb"},
    {.key = "pen_down_height", .field = &PlotSettings::pen_down_height,
     .rule = Range(1, 65535, "a servo position, 1 to 65535"), .fallback = "12000", .value_name = "N",
     .help = "EBB: the servo's pen-down position.", .question = "Servo position, pen down",
     .languages = "ebb"},
    {.key = "simplify", .field = &PlotSettings::simplify, .rule = Range(0, 10, "millimetres, 0 to 10"),
     .fallback = "0", .value_name = "MM",
     .help = "Drops points closer than this to the line through their neighbours; 0: none."},
};

// The index of the exact word, case included, or -1. SetSettingValue casts it straight to the
// enum.
int NameIndex(const char* const* names, const std::string& word) {
  for (int i = 0; names[i] != nullptr; ++i)
    if (word == names[i]) return i;
  return -1;
}

// Comparing doubles with == is sound here: the listed baud rates and signs are small whole
// numbers, which a double holds exactly.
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

// Points into the static table, so the list stays good for the whole run and nobody has to free
// it.
SettingList AllSettings() { return SettingList{kSettings, std::size(kSettings)}; }

// The result of each call is ignored, so a fallback must satisfy the rule of its own row; one that
// did not would leave its member unset by this loop without a word.
PlotSettings::PlotSettings() {
  std::string want;
  for (const Setting& setting : kSettings) SetSettingValue(this, setting, setting.fallback, &want);
}

// Like the two functions below, takes the enum's value as an index with no bounds check: only
// declared values may be passed.
const char* FlowName(Flow flow) { return kFlowNames[static_cast<int>(flow)]; }

const char* LanguageName(Language language) { return kLanguageNames[static_cast<int>(language)]; }

const char* PenChangeName(PenChange policy) { return kPenChangeNames[static_cast<int>(policy)]; }

// Looks for a whole word in a list separated by blanks: in "gcode ebb" it finds "ebb" but not
// "code". An empty list holds no word; `words` must not be null.
bool HasWord(const char* words, const std::string& word) {
  for (const char* at = words; *at != '\0';) {
    std::size_t n = std::strcspn(at, " ");
    // The length is compared first, or a word would match a longer one that begins with it.
    if (word.size() == n && word.compare(0, n, at, n) == 0) return true;
    at += n;
    if (*at == ' ') ++at;
  }
  return false;
}

// The key with dashes for underscores: "pen_up" becomes "--pen-up".
std::string SettingOption(const Setting& setting) {
  std::string option = std::string("--") + setting.key;
  for (char& c : option)
    if (c == '_') c = '-';
  return option;
}

// The pointer leads into kSettings and stays good; nullptr means there is no such key.
const Setting* FindSetting(const std::string& key) {
  for (const Setting& setting : kSettings)
    if (key == setting.key) return &setting;
  return nullptr;
}

// Builds the option of each row and compares the whole text, so only the spelling with dashes is
// found: "--pen-up", not "--pen_up".
const Setting* FindSettingOption(const std::string& option) {
  for (const Setting& setting : kSettings)
    if (option == SettingOption(setting)) return &setting;
  return nullptr;
}

// A feed of 0 stands for an empty setting; the drawing speed then decides, from mm/s to mm/min: 25
// gives 1500. Rounding rather than cutting keeps a product that falls just below a whole number
// from losing one.
int GcodeFeed(const PlotSettings& settings) {
  return settings.feed > 0 ? settings.feed : static_cast<int>(std::lround(settings.draw_speed * 60));
}

// The text is in the form SetSettingValue reads. Numbers with a fraction keep three decimals, so a
// finer value does not come back exactly.
std::string SettingText(const PlotSettings& settings, const Setting& setting) {
  return std::visit(
      [&](auto field) -> std::string {
        const auto& value = settings.*field;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_enum_v<T>) {
          // The reverse of NameIndex: the enum's value is the place of its name in the rule's
          // list.
          return setting.rule.names[static_cast<int>(value)];
        } else if constexpr (std::is_integral_v<T>) {
          // 0 in a setting that may be empty is how SetSettingValue stores empty text, so it goes
          // back to empty text and not to "0".
          return value == 0 && setting.may_be_empty ? std::string() : std::to_string(value);
        } else {
          TextOut n;
          n.PutFixed(value, 3);
          // Copies the text, since the view points into `n`, which ends here.
          return std::string(n.View());
        }
      },
      setting.field);
}

// True when the value was stored. On false the member keeps its old value and *want says what
// would have been accepted; on true the message has no meaning.
bool SetSettingValue(PlotSettings* settings, const Setting& setting, const std::string& value,
                     std::string* want) {
  const SettingRule& rule = setting.rule;
  // The lambda is compiled once for each member type in the variant, and `if constexpr` leaves in
  // each copy just the branch that suits the type.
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
        } else if (value.empty() && setting.may_be_empty) {
          // Reached for numbers only: strings and enums were dealt with above, so an empty string
          // setting goes through its check instead.
          kept = 0;  // none: what stands in for it decides
        } else {
          double v = 0;
          if (!ParseNumber(value, rule.low, rule.high, &v)) {
            *want = rule.want;
            return false;
          }
          // Tested before the cast below, so 9600.5 is refused as a baud rate and not cut to 9600.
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

// Reads "0:1 2:3" into a table where 0 gives 1, 2 gives 3 and every other pen gives itself; empty
// text leaves all pens as they are. A later pair for the same pen wins. On false the table already
// holds the pairs before the bad one, so it must not be used.
bool ParsePenTable(const std::string& text, PenTable* table, std::string* error) {
  for (int i = 0; i < 256; ++i) (*table)[i] = i;
  std::size_t i = 0;
  // Reads digits at the shared position `i` and moves it on. The loop stops as soon as n passes
  // 255, so a long number cannot overflow: "99999" stops at 999 and is refused. No digit at all is
  // refused too.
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
    // The order counts: each && step reads on from where the last one left `i`, and the length is
    // tested before the colon is read.
    bool ok = number(&from) && i < text.size() && text[i++] == ':' && number(&to);
    // A pair must end at a separator or at the end of the text, so "0:1x" and "0:1:2" are refused.
    if (!ok || (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t')) {
      *error = "pen table: expected pairs FILE-PEN:PLOTTER-PEN such as 0:1 2:3, pens 0 to 255";
      return false;
    }
    (*table)[from] = to;
  }
  return true;
}

}  // namespace vdplot
