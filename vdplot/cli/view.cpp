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

// The drawing on the emulated PC's screen until a key ends the view; the
// program ends there.
[[noreturn]] void ShowView(const InputSource& drawing, const std::string& path, const Figures& figures,
                           double seconds, const Sheet& sheet) {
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
  // The sheet and whatever lies beyond it, with the origin.
  int64_t x0 = 0, y0 = 0, x1 = sheet.width, y1 = sheet.height;
  if (figures.any_drawn) {
    x0 = std::min<int64_t>(x0, figures.x_min);
    y0 = std::min<int64_t>(y0, figures.y_min);
    x1 = std::max<int64_t>(x1, figures.x_max);
    y1 = std::max<int64_t>(y1, figures.y_max);
  }
  ViewGeometry g = FitView(lines, font.height, x0, y0, x1, y1);
  bool travel = false;
  std::string error;
  for (;;) {
    FillRows(0, lines, kBackground);
    SheetOutline(g, sheet);
    bool ok = (!travel || DrawPass(drawing, g, true, &error)) && DrawPass(drawing, g, false, &error);
    if (!ok) {
      std::fprintf(stderr, "%s\n", error.c_str());
      pc::PcExit(2);
    }
    int top = g.area_height;
    // Two colours on CGA: light text on black.
    const int16_t paper = mode == CGAHI ? kBackground : kStatusPaper;
    FillRows(top, lines, paper);
    std::vector<std::string> status = ViewStatusLines(path, figures, seconds, sheet, travel);
    StatusText(0, font, top, status[0], kStatusInk);
    StatusText(1, font, top, status[1], kStatusKeys);
    // A terminal shows them as text rows of their own instead of those pixels.
    pc::SetPictureCaption({{status[0], kStatusInk, static_cast<uint8_t>(paper)},
                           {status[1], kStatusKeys, static_cast<uint8_t>(paper)}},
                          lines - top);
    if (!WaitForViewKey()) break;
    travel = !travel;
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

int RunView(const Args& args) {
  CommandLine line;
  if (!ParseCommandLine("view", args, InputValueOptions(), InputFlags(), &line)) return 1;
  if (line.help) {
    PrintHelp("view");
    return 0;
  }
  if (line.files.size() != 1 || line.files[0] == "-") {
    std::fprintf(stderr, "vdplot view: give one plot file\n(vdplot view --help tells more)\n");
    return 1;
  }
  PlotSettings settings;
  InputOptions input;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("view", line, settings, &input)) return 1;
  const std::string& path = line.files[0];
  InputSource drawing;
  PlotReader reader;
  Figures figures;
  double seconds = 0;
  PenTable pens;
  std::string error;
  if (!PlotterPenTable(settings, &pens, &error)) return Usage("view", error);
  if (!drawing.Open(path, input, &error) || !drawing.OpenReader(&reader, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!MeasureAndEstimate(&reader, settings, pens, &figures, &seconds)) {
    std::fprintf(stderr, "%s\n", reader.Error().c_str());
    return 2;
  }
  Sheet sheet = input.placement.has_sheet || MovesDrawing(input.placement) ? PlacedSheet(input.placement)
                                                                          : SheetFor(figures);

  ShowView(drawing, path, figures, seconds, sheet);
}

}  // namespace vdplot
