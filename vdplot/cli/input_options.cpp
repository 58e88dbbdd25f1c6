#include "vdplot/cli/input_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vdplot {

namespace {

bool Number(const std::string& text, double low, double high, double* v) {
  char* end = nullptr;
  *v = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && *v >= low && *v <= high;
}

bool Bad(const char* command, const std::string& what) {
  std::fprintf(stderr, "vdplot %s: %s\n(vdplot %s --help tells more)\n", command, what.c_str(), command);
  return false;
}

}  // namespace

const std::vector<std::string>& InputValueOptions() {
  static const std::vector<std::string> kValues = {"--width", "--curve-tolerance", "--sheet", "--margin",
                                                   "--scale", "--rotate", "--offset", "--only-pens"};
  return kValues;
}

const std::vector<std::string>& InputFlags() {
  static const std::vector<std::string> kFlags = {"--landscape", "--portrait", "--fit", "--centre", "--center", "--clip",
                                                  "--strokes-only"};
  return kFlags;
}

std::vector<std::string> WithInputValues(std::vector<std::string> own) {
  own.insert(own.end(), InputValueOptions().begin(), InputValueOptions().end());
  return own;
}

std::vector<std::string> WithInputFlags(std::vector<std::string> own) {
  own.insert(own.end(), InputFlags().begin(), InputFlags().end());
  return own;
}

bool InputOptionsFrom(const char* command, const CommandLine& line, const PlotSettings& settings,
                      InputOptions* o) {
  Placement& p = o->placement;
  if (!settings.travel.empty() && ParseSheet(settings.travel, &p.travel)) p.has_travel = true;
  o->simplify_mm = settings.simplify;
  for (const auto& [name, value] : line.options) {
    if (name == "--width") {
      if (!Number(value, 0.2, 3276.7, &o->width_mm)) return Bad(command, "--width takes millimetres, 0.2 to 3276.7");
    } else if (name == "--curve-tolerance") {
      if (!Number(value, 0.001, 10, &o->tolerance_mm)) return Bad(command, "--curve-tolerance takes millimetres, 0.001 to 10");
    } else if (name == "--sheet") {
      if (!ParseSheetSize(value, &p.sheet))
        return Bad(command, "--sheet takes A5, A4, A3, A2, A1, A0, Letter, Legal, Tabloid or WIDTHxHEIGHT in millimetres");
      p.has_sheet = true;
    } else if (name == "--landscape" || name == "--portrait") {
      p.orientation = name == "--landscape" ? Orientation::kLandscape : Orientation::kPortrait;
    } else if (name == "--margin") {
      if (!Number(value, 0, 1000, &p.margin_mm)) return Bad(command, "--margin takes millimetres, 0 to 1000");
    } else if (name == "--fit") {
      p.fit = true;
    } else if (name == "--scale") {
      if (!Number(value, 1e-6, 1e6, &p.scale)) return Bad(command, "--scale takes a factor above 0, such as 0.5");
    } else if (name == "--centre" || name == "--center") {
      p.centre = true;
    } else if (name == "--rotate") {
      if (value != "0" && value != "90" && value != "180" && value != "270")
        return Bad(command, "--rotate takes 90, 180 or 270");
      p.rotate = std::atoi(value.c_str());
    } else if (name == "--offset") {
      if (!ParseOffset(value, &p.offset_x_mm, &p.offset_y_mm)) return Bad(command, "--offset takes X,Y in millimetres, such as 10,-5");
    } else if (name == "--clip") {
      p.clip = true;
    } else if (name == "--strokes-only") {
      o->strokes_only = true;
    } else if (name == "--only-pens") {
      std::string error;
      if (!ParsePenList(value, &o->only_pens, &error)) return Bad(command, error);
    }
  }
  if (p.fit && p.scale != 0) return Bad(command, "--fit and --scale exclude each other");
  return true;
}

PenLook PenLookFrom(const CommandLine& line, const PlotSettings& settings) {
  PenLook look;
  look.screen = settings.palette == "screen";
  look.colours = settings.pen_colours;
  look.widths = settings.pen_widths;
  look.width = settings.pen_width;
  return look;
}

}  // namespace vdplot
