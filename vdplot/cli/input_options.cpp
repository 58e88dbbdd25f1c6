/*
 * Turns the options for reading and placing a drawing into one InputOptions. A single table pairs
 * each option's name and help with a small setter. InputOptionsFrom first puts in the travel and
 * simplify settings, then looks up each parsed option in the table and calls its setter. A setter
 * that refuses a value leaves the message in `why`, and the run ends as a usage error. The check
 * that spans several options comes last, when all of them have been applied.
 */
#include "vdplot/cli/input_options.h"

#include <cmath>
#include <cstdlib>

namespace vdplot {

namespace {

// The whole text must be one number from low to high, both included: "12mm" is refused because
// strtod stops at the "m". NaN fails both comparisons and infinity fails the upper one. *v is
// written even when the result is false, so the options must not be used after a refusal.
bool Number(const std::string& text, double low, double high, double* v) {
  char* end = nullptr;
  *v = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && *v >= low && *v <= high;
}

// Each sets its part of the options from the value; false with *why.
bool SetWidth(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--width takes millimetres, 0.2 to 3276.7";
  return Number(v, 0.2, 3276.7, &o->width_mm);
}
bool SetCurveTolerance(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--curve-tolerance takes millimetres, 0.001 to 10";
  return Number(v, 0.001, 10, &o->tolerance_mm);
}
bool SetSheet(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--sheet takes A5, A4, A3, A2, A1, A0, Letter, Legal, Tabloid or WIDTHxHEIGHT in millimetres";
  // has_sheet takes the parser's result, so it is true only with a sheet size that was read.
  return (o->placement.has_sheet = ParseSheetSize(v, &o->placement.sheet));
}
bool SetLandscape(const std::string&, InputOptions* o, std::string*) {
  // --landscape and --portrait write the same field, so of the two the one applied last holds.
  o->placement.orientation = Orientation::kLandscape;
  return true;
}
bool SetPortrait(const std::string&, InputOptions* o, std::string*) {
  o->placement.orientation = Orientation::kPortrait;
  return true;
}
bool SetMargin(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--margin takes millimetres, 0 to 1000";
  return Number(v, 0, 1000, &o->placement.margin_mm);
}
// The assignment is also the result: a flag has no value to refuse, so its setter returns true.
bool SetFit(const std::string&, InputOptions* o, std::string*) { return (o->placement.fit = true); }
bool SetScale(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--scale takes a factor above 0, such as 0.5";
  // The lower limit keeps 0 out, because InputOptionsFrom reads a scale of 0 as none given.
  return Number(v, 1e-6, 1e6, &o->placement.scale);
}
bool SetCentre(const std::string&, InputOptions* o, std::string*) { return (o->placement.centre = true); }
bool SetRotate(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--rotate takes degrees, -3600 to 3600, such as 90 or 12.5";
  return Number(v, -3600, 3600, &o->placement.rotate);
}
bool SetScaleTo(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--scale-to takes WIDTHxHEIGHT in millimetres, such as 180x120";
  return (o->placement.has_fit_box = ParseSheet(v, &o->placement.fit_box));
}
bool SetFlip(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--flip takes x (left and right) or y (top and bottom)";
  if (v != "x" && v != "y") return false;
  // The test above lets only "x" and "y" through, so the first letter is the whole value.
  o->placement.flip = v[0];
  return true;
}
bool SetHatch(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--hatch takes MM[,ANGLE]: the lines' spacing, 0.01 to 1000 mm, and their angle in degrees";
  // For "2,30" the comma is at 1: the spacing is "2" and the angle "30". Without a comma, substr
  // with npos takes the whole text as the spacing.
  std::size_t comma = v.find(',');
  if (!Number(v.substr(0, comma), 0.01, 1000, &o->hatch_mm)) return false;
  // Without a comma the angle already in the options stays. A comma with nothing after it is
  // refused, because Number does not take an empty text.
  return comma == std::string::npos || Number(v.substr(comma + 1), -3600, 3600, &o->hatch_angle);
}
bool SetHatchOutline(const std::string&, InputOptions* o, std::string*) { return (o->hatch_outline = true); }
bool SetOccult(const std::string&, InputOptions* o, std::string*) { return (o->occult = true); }
bool SetMinLength(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--min-length takes millimetres, 0 to 100000";
  return Number(v, 0, 100000, &o->min_length_mm);
}
bool SetMerge(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--merge takes millimetres, 0 to 1000";
  return Number(v, 0, 1000, &o->merge_mm);
}
bool SetReloop(const std::string&, InputOptions* o, std::string*) { return (o->reloop = true); }
bool SetMultipass(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--multipass takes a count, 1 to 100";
  double n;
  // floor differs from n for a fraction, so 2.5 is refused, while "1e1" counts as 10. The range is
  // checked first, so the cast to int below fits.
  if (!Number(v, 1, 100, &n) || n != std::floor(n)) return false;
  o->multipass = static_cast<int>(n);
  return true;
}
bool SetMaxPoints(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--max-points takes a count, 1000 to 2000000000";
  double n;
  // A double holds every whole number up to 2e9 exactly, so the cast below loses nothing.
  if (!Number(v, 1000, 2e9, &n) || n != std::floor(n)) return false;
  o->max_points = static_cast<uint64_t>(n);
  return true;
}
bool SetOffset(const std::string& v, InputOptions* o, std::string* why) {
  *why = "--offset takes X,Y in millimetres, such as 10,-5";
  return ParseOffset(v, &o->placement.offset_x_mm, &o->placement.offset_y_mm);
}
bool SetClip(const std::string&, InputOptions* o, std::string*) { return (o->placement.clip = true); }
bool SetStrokesOnly(const std::string&, InputOptions* o, std::string*) { return (o->strokes_only = true); }
bool SetOnlyPens(const std::string& v, InputOptions* o, std::string* why) {
  // ParsePenList gets `why` itself, so the message comes from there, where the other setters that
  // take a value give one fixed message.
  return ParsePenList(v, &o->only_pens, why);
}

constexpr OptionKind kNumber = OptionKind::kNumber;
constexpr OptionKind kText = OptionKind::kText;
constexpr OptionKind kChoice = OptionKind::kChoice;

// What every command that reads a drawing tells of its input and the sheet;
// an option below that it does not name is listed after it.
const char kInputHelp[] =
    "FILE is a plot file of vdpen, a VD drawing (converted as vdpen /B does,\n"
    "--width MM wide, 160 by default), HP-GL or SVG (curves within\n"
    "--curve-tolerance MM, 0.05 by default; each layer or colour a pen; a shape\n"
    "only filled drawn as its outline, left out with --strokes-only).\n"
    "The sheet: --sheet A5|A4|A3|A2|A1|A0|Letter|Legal|Tabloid|WxH (mm),\n"
    "--landscape, --portrait, --margin MM, --fit (largest inside the margins),\n"
    "--scale F, --scale-to WxH (fitted into that box), --centre, --rotate DEG,\n"
    "--flip x|y, --offset X,Y (mm). A drawing that leaves the sheet or the\n"
    "plotter's travel (setting travel) is refused unless --clip cuts it at the\n"
    "edge. --only-pens 1,3 keeps those pens. A drawing read whole holds at most\n"
    "--max-points N points (50000000).\n";

}  // namespace

const char* InputHelp() { return kInputHelp; }

// Built on the first call and shared by later ones. The table's order is also the order of the
// manual page's input list. Fields that an entry leaves out keep the defaults of OptionEntry,
// which is why the flags name no kind or value.
const std::vector<OptionEntry>& InputOptionEntries() {
  // Each option one entry: its name, value, help and what it sets.
  static const std::vector<OptionEntry> kOptions = {
      {.name = "--width", .kind = kNumber, .value = "MM", .help = "a VD drawing's width, mm (160)",
       .set = SetWidth},
      {.name = "--curve-tolerance", .kind = kNumber, .value = "MM",
       .help = "curves drawn within this, mm (0.05)", .set = SetCurveTolerance},
      {.name = "--sheet", .kind = kChoice, .value = "A5|A4|A3|A2|A1|A0|Letter|Legal|Tabloid|WxH",
       .help = "the sheet, portrait, or its size in mm", .set = SetSheet},
      {.name = "--landscape", .help = "the sheet turned on its side", .set = SetLandscape},
      {.name = "--portrait", .help = "the sheet upright", .set = SetPortrait},
      {.name = "--margin", .kind = kNumber, .value = "MM", .help = "the margin inside the sheet, mm",
       .set = SetMargin},
      {.name = "--fit", .help = "the largest scale inside the margins", .set = SetFit},
      {.name = "--scale", .kind = kNumber, .value = "F", .help = "the coordinates times F",
       .set = SetScale},
      {.name = "--centre", .help = "the drawing's middle on the sheet's", .set = SetCentre,
       .alias = "--center"},
      {.name = "--scale-to", .kind = kText, .value = "WxH",
       .help = "the largest scale inside a box of W by H mm", .set = SetScaleTo},
      {.name = "--rotate", .kind = kNumber, .value = "DEG",
       .help = "the drawing turned counter-clockwise, degrees", .set = SetRotate},
      {.name = "--flip", .kind = kChoice, .value = "x|y",
       .help = "mirrored: x left and right, y top and bottom", .set = SetFlip},
      {.name = "--offset", .kind = kText, .value = "X,Y", .help = "the drawing moved, mm",
       .set = SetOffset},
      {.name = "--clip", .help = "cut at the sheet's or the travel's edge, not refused",
       .set = SetClip},
      {.name = "--only-pens", .kind = kText, .value = "LIST", .help = "only these pens, such as 1,3",
       .set = SetOnlyPens},
      {.name = "--strokes-only", .help = "SVG: leave out the shapes that are only filled",
       .set = SetStrokesOnly},
      {.name = "--max-points", .kind = kNumber, .value = "N",
       .help = "what a drawing read whole may hold (50000000)", .set = SetMaxPoints},
      {.name = "--hatch", .kind = kText, .value = "MM[,ANGLE]",
       .help = "filled regions hatched MM apart at ANGLE degrees (45)", .set = SetHatch},
      {.name = "--hatch-outline", .help = "a hatched shape only filled keeps its outline",
       .set = SetHatchOutline},
      {.name = "--occult", .help = "shapes painted later hide what lies beneath", .set = SetOccult},
      {.name = "--min-length", .kind = kNumber, .value = "MM", .help = "strokes shorter than MM dropped",
       .set = SetMinLength},
      {.name = "--merge", .kind = kNumber, .value = "MM",
       .help = "strokes whose ends are within MM joined", .set = SetMerge},
      {.name = "--reloop", .help = "closed strokes start nearest the pen", .set = SetReloop},
      {.name = "--multipass", .kind = kNumber, .value = "N", .help = "each stroke drawn N times",
       .set = SetMultipass},
  };
  return kOptions;
}

bool InputOptionsFrom(const char* command, const CommandLine& line, const PlotSettings& settings,
                      InputOptions* o) {
  Placement& p = o->placement;
  // A limit is set only from a travel setting that is not empty and reads as a size; otherwise
  // has_travel stays as the caller had it.
  if (!settings.travel.empty() && ParseSheet(settings.travel, &p.travel)) p.has_travel = true;
  o->simplify_mm = settings.simplify;
  // An option that has no entry in the table is passed over without a message, so a command's own
  // options can be in the line as well.
  for (const auto& [name, value] : line.options)
    for (const OptionEntry& entry : InputOptionEntries()) {
      // An entry is reached by its name or its alias, so --center runs the setter of --centre.
      if (name != entry.name && (entry.alias == nullptr || name != entry.alias)) continue;
      std::string why;
      if (!entry.set(value, o, &why)) {
        // The first refused value ends the reading. The options are then only partly filled, and
        // StartExport returns 1 without going on to use them.
        Usage(command, why);
        return false;
      }
    }
  if ((p.fit || p.has_fit_box) && p.scale != 0) {
    Usage(command, "--fit, --scale-to and --scale exclude each other");
    return false;
  }
  return true;
}

// Gathers from the settings how the SVG, PDF and PNG exports are to show the pens. Any palette
// other than "screen" gives false for look.screen; the colours and widths are passed on as they
// stand.
PenLook PenLookFrom(const PlotSettings& settings) {
  PenLook look;
  look.screen = settings.palette == "screen";
  look.colours = settings.pen_colours;
  look.widths = settings.pen_widths;
  look.width = settings.pen_width;
  return look;
}

}  // namespace vdplot
