// vdplot view: the plot on the emulated PC's graphics screen, shown by pc/'s
// frontends (a window, the terminal, or nothing with a snapshot).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dosgraphics/fonts/rasterfont.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/video.h"
#include "kit/bios.h"
#include "pc/host/picture_caption.h"
#include "pc/host/program.h"
#include "pc/host/snapshot.h"
#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/cli/view.h"
#include "vdplot/model/figures.h"
#include "vdplot/operate/sheet.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/time.h"

namespace vdplot {

namespace {

constexpr int kWidth = 640;
constexpr int kMargin = 6;       // pixels around the sheet
constexpr int kStatusRows = 2;   // text rows under the sheet
constexpr int16_t kBackground = 0;
constexpr int16_t kSheetEdge = 7;
constexpr int16_t kTravelColour = 8;  // dark grey: the pen-up moves
constexpr int16_t kStatusPaper = 1;
constexpr int16_t kStatusInk = 15;
constexpr int16_t kStatusKeys = 14;

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kF10Scan = 0x44;

RasterFont StatusFont(int lines) {
  if (lines == 480) return RasterFont{16, font2, false};
  if (lines == 350) return RasterFont{12, Font8x12, false};
  return RasterFont{8, Font8x8, false};
}

// The whole view: the area above the status line, a plot point in
// micrometres mapped into it, y up.
struct ViewGeometry {
  int lines = 480;
  int area_height = 0;  // rows of the drawing area
  double origin_x = 0, origin_y = 0;  // pixel of the micrometre point (0, 0)
  double scale_x = 0, scale_y = 0;    // pixels per micrometre
};

// Fits the box (micrometres) into the area, keeping its proportions on a 4:3
// display whatever the mode's lines.
ViewGeometry FitView(int lines, int font_height, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  ViewGeometry g;
  g.lines = lines;
  g.area_height = lines - kStatusRows * font_height;
  double pixel_aspect = (4.0 / 3.0) / (static_cast<double>(kWidth) / lines);  // height / width
  double box_w = static_cast<double>(std::max<int64_t>(x1 - x0, 1));
  double box_h = static_cast<double>(std::max<int64_t>(y1 - y0, 1));
  double room_w = kWidth - 2 * kMargin, room_h = g.area_height - 2 * kMargin;
  double scale = std::min(room_w / box_w, room_h * (1.0 / pixel_aspect) / box_h);  // x pixels per um
  g.scale_x = scale;
  g.scale_y = scale * pixel_aspect;
  double used_w = box_w * g.scale_x, used_h = box_h * g.scale_y;
  g.origin_x = (kWidth - used_w) / 2 - x0 * g.scale_x;
  g.origin_y = (g.area_height + used_h) / 2 + y0 * g.scale_y;
  return g;
}

double PixelX(const ViewGeometry& g, double x) { return g.origin_x + x * g.scale_x; }
double PixelY(const ViewGeometry& g, double y) { return g.origin_y - y * g.scale_y; }

// Cuts the segment to the drawing area (Liang-Barsky); false when nothing is left.
int16_t Round(double v) { return static_cast<int16_t>(v < 0 ? v - 0.5 : v + 0.5); }

void Segment(const ViewGeometry& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t colour) {
  double ax = PixelX(g, x0), ay = PixelY(g, y0), bx = PixelX(g, x1), by = PixelY(g, y1);
  if (!ClipToRectangle(0, 0, kWidth - 1, g.area_height - 1, &ax, &ay, &bx, &by)) return;
  VideoDriver.DrawLine(Round(ax), Round(ay), Round(bx), Round(by), colour);
}

void FillRows(int from, int to, int16_t colour) {
  for (int y = from; y < to; ++y)
    VideoDriver.DrawLine(0, static_cast<int16_t>(y), kWidth - 1, static_cast<int16_t>(y), colour);
}

void SheetOutline(const ViewGeometry& g, const Sheet& sheet) {
  Segment(g, 0, 0, sheet.width, 0, kSheetEdge);
  Segment(g, sheet.width, 0, sheet.width, sheet.height, kSheetEdge);
  Segment(g, sheet.width, sheet.height, 0, sheet.height, kSheetEdge);
  Segment(g, 0, sheet.height, 0, 0, kSheetEdge);
}

// One reading of the plot: the pen-down runs in their pens' colours, or the
// pen-up moves dimmed. False with the reader's error.
bool DrawPass(const InputSource& drawing, const ViewGeometry& g, bool travel, std::string* error) {
  PlotReader reader;
  if (!drawing.OpenReader(&reader, error)) return false;
  PenState st;
  PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) {
    if (c.op == PlotOp::kPen) st.pen = c.pen;
    if (c.op != PlotOp::kMove && c.op != PlotOp::kDraw) continue;
    bool down = c.op == PlotOp::kDraw;
    if (down != travel)
      Segment(g, st.x, st.y, c.x, c.y,
              travel ? kTravelColour : static_cast<int16_t>(DrawingPen(st) % 16));
    st.x = c.x;
    st.y = c.y;
  }
  if (r < 0) *error = reader.Error();
  return r == 0;
}

void StatusText(int row, const RasterFont& font, int top, const std::string& text, int16_t ink) {
  for (std::size_t i = 0; i < text.size() && i < kWidth / 8; ++i)
    DrawGlyph(static_cast<int16_t>(i * 8), static_cast<int16_t>(top + row * font.height),
              static_cast<uint8_t>(text[i]), ink, font);
}

std::string Millimetres(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", mm);
  return text;
}

// Waits for a key: true for the one that toggles the pen-up moves, false for
// one that ends the view.
bool WaitForViewKey() {
  for (;;) {
    uint16_t key = ReadKeyWord();
    uint8_t ascii = static_cast<uint8_t>(key & 0xFF), scan = static_cast<uint8_t>(key >> 8);
    if (ascii == 'q' || ascii == 'Q' || ascii == kEscape || ascii == kCtrlC ||
        (ascii == 0 && scan == kF10Scan))
      return false;
    if (ascii == ' ' || ascii == 'm' || ascii == 'M') return true;
  }
}

}  // namespace

std::vector<std::string> ViewStatusLines(const std::string& name, const Figures& f, double seconds,
                                         const Sheet& sheet, bool travel_shown) {
  std::string first = "down " + Millimetres(f.down_mm) + " mm  up " + Millimetres(f.up_mm) +
                      " mm  time " + FormatDuration(seconds) + "  lines " +
                      std::to_string(f.lines) + "  pen changes " + std::to_string(f.pen_changes);
  std::string size = Millimetres(sheet.width / 1000.0) + "x" + Millimetres(sheet.height / 1000.0);
  std::string keys = travel_shown ? "  Space: hide pen-up  q: end" : "  Space: show pen-up  q: end";
  std::string shown = name;
  std::size_t room = 80 - keys.size() - size.size() - 12;
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return {first, shown + "  sheet " + size + " mm" + keys};
}

namespace {

// The view's drawing: what is measured of it, its sheet and how it fits
// the screen.
struct ViewPlot {
  InputSource drawing;
  Figures figures;
  double seconds = 0;  // the plotting time, as stats gives it
  Sheet sheet;
};

// Reads and measures the drawing; false with the error printed.
bool OpenView(const std::string& path, const InputOptions& input, const PlotSettings& settings,
              const PenTable& pens, ViewPlot* v) {
  PlotReader reader;
  std::string error;
  if (!v->drawing.Open(path, input, &error) || !v->drawing.OpenReader(&reader, &error)) {
    Refuse(error);
    return false;
  }
  if (!MeasureAndEstimate(&reader, settings, pens, &v->figures, &v->seconds)) {
    Refuse(reader.Error());
    return false;
  }
  v->sheet = input.placement.has_sheet || MovesDrawing(input.placement) ? PlacedSheet(input.placement)
                                                                        : SheetFor(v->figures);
  return true;
}

// The sheet and whatever lies beyond it, with the origin, fitted to the screen.
ViewGeometry FitPlot(const ViewPlot& v, int lines, const RasterFont& font) {
  int64_t x0 = 0, y0 = 0, x1 = v.sheet.width, y1 = v.sheet.height;
  if (v.figures.any_drawn) {
    x0 = std::min<int64_t>(x0, v.figures.x_min);
    y0 = std::min<int64_t>(y0, v.figures.y_min);
    x1 = std::max<int64_t>(x1, v.figures.x_max);
    y1 = std::max<int64_t>(y1, v.figures.y_max);
  }
  return FitView(lines, font.height, x0, y0, x1, y1);
}

// One picture: the sheet, the plot (its pen-up moves too when `travel`) and
// the status lines. Ends the program if the drawing cannot be read again.
void ShowView(const std::string& path, const ViewPlot& v, const PlotSettings& settings, int mode,
              const ViewGeometry& g, const RasterFont& font, bool travel) {
  FillRows(0, g.lines, kBackground);
  SheetOutline(g, v.sheet);
  std::string error;
  bool ok = (!travel || DrawPass(v.drawing, g, true, &error)) && DrawPass(v.drawing, g, false, &error);
  if (!ok) pc::PcExit(Refuse(error));
  int top = g.area_height;
  // Two colours on CGA: light text on black.
  const int16_t paper = mode == CGAHI ? kBackground : kStatusPaper;
  FillRows(top, g.lines, paper);
  std::vector<std::string> status = ViewStatusLines(path, v.figures, v.seconds, v.sheet, travel);
  StatusText(0, font, top, status[0], kStatusInk);
  StatusText(1, font, top, status[1], kStatusKeys);
  // A terminal shows them as text rows of their own instead of those pixels.
  pc::SetPictureCaption({{status[0], kStatusInk, static_cast<uint8_t>(paper)},
                         {status[1], kStatusKeys, static_cast<uint8_t>(paper)}},
                        g.lines - top);
}

int RunView(const CommandLine& line) {
  if (line.files.size() != 1 || line.files[0] == "-") {
    Usage("view", "give one plot file");
    return 1;
  }
  PlotSettings settings;
  InputOptions input;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("view", line, settings, &input)) return 1;
  const std::string& path = line.files[0];
  ViewPlot v;
  PenTable pens;
  std::string error;
  if (!PlotterPenTable(settings, &pens, &error)) return Usage("view", error);
  if (!OpenView(path, input, settings, pens, &v)) return 2;

  // The emulated PC as for its own programs; the window is named vdplot.
  char program[] = "vdplot";
  char* pc_argv[] = {program, nullptr};
  pc::PcStart(1, pc_argv);
  int mode = DetectVideoMode();
  if (mode == 3 || SetGraphicsMode(mode) != mode) {
    std::fprintf(stderr, "vdplot view: the display adapter shows no graphics\n");
    pc::PcExit(3);
  }
  int lines = ModeLines(mode);
  RasterFont font = StatusFont(lines);
  ViewGeometry g = FitPlot(v, lines, font);
  for (bool travel = false;; travel = !travel) {
    ShowView(path, v, settings, mode, g, font, travel);
    if (!WaitForViewKey()) break;
  }
  // The snapshot keeps the picture as it was last shown; the text screen
  // then gives the terminal or the window back as it was.
  const char* snapshot = std::getenv("VD_SNAPSHOT");
  if (snapshot != nullptr && *snapshot != '\0') {
    pc::WriteSnapshot(snapshot);
    ::unsetenv("VD_SNAPSHOT");
  }
  pc::ClearPictureCaption();
  SetTextMode(3, 1);
  pc::PcExit(0);
}

}  // namespace

const CommandEntry kViewCommand = {
    .name = "view",
    .arguments = "FILE",
    .summary = "show the plot as the plotter will draw it",
    .text = "Shows the plot on the sheet as the plotter will draw it, pen n in colour n of\n"
            "the 16-colour palette, y up. Space or m shows the pen-up moves dimmed; q, Esc,\n"
            "F10 or Ctrl+C ends. The status line gives the lengths, the time, the lines and\n"
            "the pen changes; in a terminal they are text rows under the picture. In a\n"
            "window, the terminal or nowhere as VD_SCREEN says; VD_SNAPSHOT=x.png keeps\n"
            "the last picture.\n",
    .settings = {"draw_speed", "travel_speed", "lift_time", "pen_width", "pen_colours", "pen_widths",
                 "palette", "travel", "simplify"},
    .run = RunView,
};

}  // namespace vdplot
