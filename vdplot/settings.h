// vdplot's settings: $XDG_CONFIG_HOME/vd-tools/plot.conf (~/.config/vd-tools
// without it), lines of "key = value", "#" starts a comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vdplot {

enum class Flow { kNone, kXonXoff, kRtsCts };
enum class Language { kHpgl, kGcode };

struct PlotSettings {
  std::string device;  // the plotter's serial device; empty: none set
  Language language = Language::kHpgl;
  int baud = 9600;
  Flow flow = Flow::kXonXoff;
  std::string pens;           // pen table "FILE:PLOTTER ...", e.g. "0:1 2:3"
  double draw_speed = 25;     // mm/s with the pen down
  double travel_speed = 75;   // mm/s with the pen up
  double lift_time = 0.15;    // s to lift and lower the pen once
  double timeout = 30;        // s without an answer before send gives up
  std::string pen_up = "G0 Z5";        // G-code that raises the pen
  std::string pen_down = "G1 Z0 F1000";  // G-code that lowers it
  int feed = 1500;            // G-code drawing feed, mm/min
  double pen_width = 0.3;     // mm, the SVG stroke
  std::string pen_colours;    // "PEN:#RRGGBB ..." over the palette
  std::string pen_widths;     // "PEN:MM ..." over pen_width
  bool screen_palette = false;  // the screen's colours on black, not the paper's
  std::string travel;         // the plotter's reach "WxH" in mm; empty: not checked
};

std::string SettingsPath();
// Reads `path` over the defaults in *settings. A missing file is no error.
// False with *error "PATH:LINE: what is wrong".
bool LoadSettings(const std::string& path, PlotSettings* settings, std::string* error);
// Writes the whole file, commented, through a temporary file.
bool SaveSettings(const std::string& path, const PlotSettings& settings, std::string* error);
// Sets one setting from its text; false with *error when the value is wrong.
bool SetSetting(PlotSettings* settings, const std::string& key, const std::string& value,
                std::string* error);

// Pen table: table[file pen] = plotter pen.
using PenTable = std::array<int32_t, 256>;
// Identity except for the pairs of `text` ("0:1 2:3", commas or blanks).
bool ParsePenTable(const std::string& text, PenTable* table, std::string* error);

const char* FlowName(Flow flow);
const char* LanguageName(Language language);

}  // namespace vdplot
