/*
 * Reads, checks and writes vdplot's settings as key = value lines. SetSetting is the gate for
 * values: LoadSettings hands it the pair from each line and puts the path and line number before
 * its error. SaveSettings writes the keys SetSetting knows, each under a comment that explains it.
 * ParsePenTable serves both as a check here and as the way to turn the stored text into a table.
 */
#include "vdplot/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "vdplot/figures.h"
#include "vdplot/output.h"
#include "vdplot/palette.h"

namespace vdplot {

namespace {

// Stripping "\r" lets files with CR LF line ends load; getline has already taken the "\n". Text of
// blanks alone gives "".
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Accepts the text only if strtod uses all of it: "9600x" fails, "1e2" is 100. *out is left alone
// on failure.
bool ParseNumber(const std::string& text, double low, double high, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // errno catches values out of double's range, and the negated comparison refuses NaN, which
  // "nan" would give.
  if (errno != 0 || end != text.c_str() + text.size() || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// Text of a G-code line: printable, one line, short enough for GRBL's buffer.
bool IsGcodeLine(const std::string& s) {
  if (s.empty() || s.size() > 70) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
  return true;
}

}  // namespace

// These words, like those of LanguageName, are the ones SetSetting accepts, so what SaveSettings
// writes for them can be read back.
const char* FlowName(Flow flow) {
  return flow == Flow::kNone ? "none" : flow == Flow::kXonXoff ? "xonxoff" : "rtscts";
}

const char* LanguageName(Language language) {
  return language == Language::kHpgl ? "hpgl" : "gcode";
}

std::string SettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask. With HOME=/home/u
  // the path is then /home/u/.config/vd-tools/plot.conf; without HOME it starts at the current
  // directory.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/vd-tools/plot.conf";
}

// *s changes only after the value has passed its check, so a false return leaves the old setting
// in force.
bool SetSetting(PlotSettings* s, const std::string& key, const std::string& value,
                std::string* error) {
  double v = 0;
  // Returns false so that a branch can set the message and leave in one statement.
  auto bad = [&](const char* want) {
    *error = key + ": " + want;
    return false;
  };
  if (key == "device") {
    // The file keeps it on one line, and "#" would begin a comment there.
    for (char c : value)
      if (static_cast<unsigned char>(c) < 32 || c == '#') return bad("a device path without \"#\" or control characters");
    s->device = value;
  } else if (key == "language") {
    if (value == "hpgl") s->language = Language::kHpgl;
    else if (value == "gcode") s->language = Language::kGcode;
    else return bad("hpgl or gcode");
  } else if (key == "baud") {
    static const int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
    if (!ParseNumber(value, 0, 1e7, &v)) return bad("a baud rate such as 9600 or 115200");
    bool known = false;
    // Compared as doubles, so 9600.5 matches no rate although it is within the range, while
    // "9.6e3" is taken as 9600. The cast below is then exact.
    for (int r : kRates) known = known || r == v;
    if (!known) return bad("one of 1200 2400 4800 9600 19200 38400 57600 115200 230400");
    s->baud = static_cast<int>(v);
  } else if (key == "flow") {
    if (value == "none") s->flow = Flow::kNone;
    else if (value == "xonxoff") s->flow = Flow::kXonXoff;
    else if (value == "rtscts") s->flow = Flow::kRtsCts;
    else return bad("none, xonxoff or rtscts");
  } else if (key == "pens") {
    // The table is parsed only to check the text and is then dropped; the setting stays text,
    // which the user of it parses again.
    PenTable t;
    if (!ParsePenTable(value, &t, error)) return false;
    s->pens = value;
  } else if (key == "draw_speed" || key == "travel_speed") {
    if (!ParseNumber(value, 0.1, 10000, &v)) return bad("millimetres a second, 0.1 to 10000");
    (key == "draw_speed" ? s->draw_speed : s->travel_speed) = v;
  } else if (key == "lift_time") {
    if (!ParseNumber(value, 0, 60, &v)) return bad("seconds, 0 to 60");
    s->lift_time = v;
  } else if (key == "timeout") {
    if (!ParseNumber(value, 0.1, 3600, &v)) return bad("seconds, 0.1 to 3600");
    s->timeout = v;
  } else if (key == "pen_up" || key == "pen_down") {
    // IsGcodeLine has refused control characters, so a line break cannot split the saved setting
    // in two.
    if (!IsGcodeLine(value) || value.find('#') != std::string::npos)
      return bad("one line of G-code without \"#\", at most 70 characters");
    (key == "pen_up" ? s->pen_up : s->pen_down) = value;
  } else if (key == "feed") {
    if (!ParseNumber(value, 1, 1000000, &v)) return bad("millimetres a minute, 1 to 1000000");
    // The fraction is dropped: 1500.9 becomes 1500. The lower bound of 1 keeps the result from
    // becoming 0.
    s->feed = static_cast<int>(v);
  } else if (key == "pen_width") {
    if (!ParseNumber(value, 0.01, 100, &v)) return bad("millimetres, 0.01 to 100");
    s->pen_width = v;
  } else if (key == "pen_colours") {
    if (!CheckPenColours(value, error)) return false;
    s->pen_colours = value;
  } else if (key == "pen_widths") {
    if (!CheckPenWidths(value, error)) return false;
    s->pen_widths = value;
  } else if (key == "palette") {
    if (value != "paper" && value != "screen") return bad("paper or screen");
    s->screen_palette = value == "screen";
  } else if (key == "travel") {
    Sheet reach;
    // An empty value skips ParseSheet, since it stands for a travel that is not checked. The
    // parsed sheet is not kept, only its text.
    if (!value.empty() && !ParseSheet(value, &reach)) return bad("WIDTHxHEIGHT in millimetres, such as 420x297, or nothing");
    s->travel = value;
  } else {
    *error = "unknown setting \"" + key + "\"";
    return false;
  }
  return true;
}

bool LoadSettings(const std::string& path, PlotSettings* settings, std::string* error) {
  std::ifstream in(path);
  // A file that cannot be opened counts as success and leaves *settings as the caller filled it,
  // so a first run needs no file.
  if (!in) return true;
  std::string line;
  // Lines are applied as they are read: when one fails, the settings from the lines before it stay
  // changed. A key given twice keeps its last value.
  for (int number = 1; std::getline(in, line); ++number) {
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // The first "=" divides the line, so a value may contain "=" itself.
    std::size_t eq = line.find('=');
    std::string why;
    if (eq == std::string::npos) {
      why = "expected key = value";
    } else if (SetSetting(settings, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &why)) {
      continue;
    }
    *error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}

bool SaveSettings(const std::string& path, const PlotSettings& s, std::string* error) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    // Make the folders on the way, as mkdir -p would.
    for (std::size_t at = 1; at != std::string::npos && at <= slash;) {
      // Starting at 1 skips a leading "/". For /home/u/.config/vd-tools/plot.conf this makes
      // /home, /home/u, /home/u/.config and /home/u/.config/vd-tools in turn. The result of mkdir
      // is not looked at, because a folder that exists makes it fail too; a folder that is really
      // missing shows when the file is opened.
      at = path.find('/', at);
      if (at == std::string::npos || at > slash) break;
      ::mkdir(path.substr(0, at).c_str(), 0755);
      ++at;
    }
  }
  TextOut t;
  auto line = [&](const char* comment, const char* key, const std::string& value) {
    t.Put("# ");
    t.Put(comment);
    t.Put("\n");
    t.Put(key);
    t.Put(" = ");
    t.Put(value);
    t.Put("\n\n");
  };
  // Three decimals are enough to show the smallest nonzero lower bound SetSetting has, 0.01 for
  // pen_width.
  auto number = [](double v) {
    TextOut n;
    n.PutFixed(v, 3);
    return std::string(n.View());
  };
  t.Put("# vdplot's settings (vdplot setup writes this file; see vdplot(1)).\n\n");
  line("The plotter's serial device, such as /dev/ttyUSB0.", "device", s.device);
  line("What the plotter speaks: hpgl or gcode (GRBL).", "language", LanguageName(s.language));
  line("Serial speed in baud.", "baud", std::to_string(s.baud));
  line("Flow control: none, xonxoff or rtscts. G-code also waits for GRBL's \"ok\".", "flow",
       FlowName(s.flow));
  line("Pen table: FILE-PEN:PLOTTER-PEN pairs, e.g. 0:1 2:3; unlisted pens keep their number.",
       "pens", s.pens);
  line("Plotting speed with the pen down, mm/s.", "draw_speed", number(s.draw_speed));
  line("Travel speed with the pen up, mm/s.", "travel_speed", number(s.travel_speed));
  line("Seconds to lift and lower the pen once.", "lift_time", number(s.lift_time));
  line("Seconds without an answer from the plotter before send gives up.", "timeout",
       number(s.timeout));
  line("G-code that raises the pen.", "pen_up", s.pen_up);
  line("G-code that lowers the pen.", "pen_down", s.pen_down);
  line("G-code drawing feed rate, mm/min.", "feed", std::to_string(s.feed));
  line("Pen width, mm, in SVG, PDF and PNG.", "pen_width", number(s.pen_width));
  line("Pens' colours over the palette: PEN:#RRGGBB pairs, e.g. 1:#000000 2:#aa0000.",
       "pen_colours", s.pen_colours);
  line("Pens' widths over pen_width: PEN:MM pairs, e.g. 1:0.3 2:0.7.", "pen_widths", s.pen_widths);
  line("Colours: paper (none invisible on white) or screen (the screen's, on black).", "palette",
       s.screen_palette ? "screen" : "paper");
  line("The plotter's travel, WxH mm from its origin; empty: not checked.", "travel", s.travel);
  OutputFile out;
  // Each step runs only if the one before it succeeded, so a failed write never reaches Commit.
  if (!out.Open(path) || !out.Drain(&t) || !out.Commit()) {
    *error = out.Error();
    return false;
  }
  return true;
}

// Starts with each pen mapped to itself and lets the pairs replace entries: "0:1 2:3" changes pens
// 0 and 2 only. When a pen is listed twice the last pair wins. On a false return the table holds
// the pairs read up to the error.
bool ParsePenTable(const std::string& text, PenTable* table, std::string* error) {
  for (int i = 0; i < 256; ++i) (*table)[i] = i;
  std::size_t i = 0;
  // Reads digits from i on and stops once the value passes 255, so a long number cannot overflow:
  // "99999" stops at 999 and is refused. At least one digit is needed.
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
    // The order matters: the size is tested before text[i] is read, and the colon is passed over
    // before the second number starts.
    bool ok = number(&from) && i < text.size() && text[i++] == ':' && number(&to);
    // A pair must end at a separator or at the end of the text: "0:12:3" reads as 0:12 and is then
    // refused at the second colon.
    if (!ok || (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t')) {
      *error = "pen table: expected pairs FILE-PEN:PLOTTER-PEN such as 0:1 2:3, pens 0 to 255";
      return false;
    }
    (*table)[from] = to;
  }
  return true;
}

}  // namespace vdplot
