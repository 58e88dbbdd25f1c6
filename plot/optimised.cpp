#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/messages.h"
#include "dosgraphics/fonts/strokefont.h"
#include "drawing/bfile.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/machine/farheap.h"
#include "plot/convert.h"
#include "plot/plotfile.h"
#include "plot/waiting.h"

namespace {

constexpr uint32_t kReserveBytes = 15000;
constexpr int kPointSlots = 16250;  // 65000 bytes of 32-bit slots
constexpr int kPathEntries = 16250;  // 32500 bytes of 16-bit entries
constexpr int16_t kSlotLimit = 16243;

constexpr auto kWaitForOptimisation = CP866("Ж Д И Т Е !\nИдет оптимизация и преобразование файла:\n");

bool Interactive() { return ConverterSettings.BatchMode == 0; }

struct Point {
  int32_t x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
};

// Tables of the conversion; points as slot pairs, paths as entry pairs.
int32_t* PointTable = nullptr;
int16_t* PathTable = nullptr;

// State of collect_point, set up by the first call of each pass.
struct Collector {
  int16_t slot_limit = kSlotLimit;
  int16_t last_slot = -2;
  int16_t last_entry = -1;
  Point previous{0, 0};
  Point pen{0, 0};
  int16_t pass_colour = 0;
  bool path_open = false;
};
Collector collector;

// Where the plotter's pen really stands: the pen position above restarts at
// (0, 0) with every pass, the plotter's does not.
Point plotter{0, 0};

Point PointAt(int16_t slot) { return Point{PointTable[slot], PointTable[slot + 1]}; }

int16_t StorePoint(Point p) {
  collector.last_slot = static_cast<int16_t>(collector.last_slot + 2);
  PointTable[collector.last_slot] = p.x;
  PointTable[collector.last_slot + 1] = p.y;
  return collector.last_slot;
}

void AddEntry(int16_t slot) {
  collector.last_entry = static_cast<int16_t>(collector.last_entry + 1);
  PathTable[collector.last_entry] = slot;
}

// A pen-down stroke of the pass colour from the previous point to n.
void CollectStroke(Point n) {
  Point p = collector.previous;
  if (collector.path_open) {
    if (n != p) PathTable[collector.last_entry] = StorePoint(n);
    return;
  }
  AddEntry(StorePoint(p));
  if (n != p) StorePoint(n);
  AddEntry(collector.last_slot);
  collector.path_open = true;
}

// Dots that lie on another stored point are dropped.
void DropRepeatedDots() {
  for (int j = 0; 2 * j <= collector.last_entry; ++j) {
    int16_t dot = PathTable[2 * j];
    if (dot < 0 || dot != PathTable[2 * j + 1]) continue;
    Point d = PointAt(dot);
    for (int16_t s = 0; s <= collector.last_slot; s = static_cast<int16_t>(s + 2)) {
      if (s == dot || PointAt(s) != d) continue;
      PathTable[2 * j] = PathTable[2 * j + 1] = -1;
      PointTable[dot] = -1;
      break;
    }
  }
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// The path end nearest to the pen by the larger, then the smaller, of its two
// distances; -1 when no path is left. *far_out is the larger distance.
int16_t NearestEnd(int32_t* far_out) {
  int32_t best_far = 0x7FFFFFFF, best_near = 0x7FFFFFFF;
  int16_t best = -1;
  for (int16_t e = 0; e <= collector.last_entry; ++e) {
    if (PathTable[e] == -1) continue;
    Point end = PointAt(PathTable[e]);
    int32_t dx = Distance(end.x, collector.pen.x), dy = Distance(end.y, collector.pen.y);
    if (dx > best_far || dy > best_far) continue;
    int32_t far = dx > dy ? dx : dy, near = dx > dy ? dy : dx;
    if (far < best_far || (far == best_far && near < best_near)) {
      best = e;
      best_far = far;
      best_near = near;
      if (far == 0) break;
    }
  }
  *far_out = best_far;
  return best;
}

// Writes the path whose end `start` is nearest, walking to its other end.
bool WritePath(int16_t start, int32_t far, int16_t plot) {
  int16_t target = static_cast<int16_t>(start ^ 1);
  int16_t slot = PathTable[start], target_slot = PathTable[target];
  int16_t step = slot == target_slot ? 0 : (start % 2 == 0 ? 2 : -2);
  Point first = PointAt(slot);
  if ((far != 0 || plotter != first) && !plot_write_point(plot, false, first.x, first.y)) return false;
  plotter = first;
  do {
    slot = static_cast<int16_t>(slot + step);
    Point p = PointAt(slot);
    if (!plot_write_point(plot, true, p.x, p.y)) return false;
    collector.pen = plotter = p;
  } while (slot != target_slot);
  PathTable[start] = PathTable[target] = -1;
  return true;
}

int16_t Flush(int16_t plot) {
  DropRepeatedDots();
  for (;;) {
    int32_t far;
    int16_t start = NearestEnd(&far);
    if (start < 0) break;
    if (!WritePath(start, far, plot)) return 1;
  }
  collector.path_open = false;
  collector.last_entry = -1;
  collector.last_slot = -2;
  return 0;
}

}  // namespace

int16_t collect_point(int32_t x, int32_t y, int16_t pen, int16_t* state, int16_t pass_colour,
                      int16_t current_colour, int16_t plot) {
  if (*state == -1) return Flush(plot);
  if (*state == 0) {
    collector = Collector{};
    collector.pass_colour = pass_colour;
    *state = 1;
    if (!plot_write_pen(plot, pass_colour)) return 1;
  } else if (*state != 1) {
    return 0;
  }
  Point n{x, y};
  if (current_colour != collector.pass_colour || pen == 0)
    collector.path_open = false;
  else
    CollectStroke(n);
  collector.previous = n;
  return collector.last_slot < collector.slot_limit ? 0 : Flush(plot);
}

namespace {

// Hands every pen movement of the drawing to collect_point; false after a message.
bool CollectCommands(PlotSource* source, int16_t* state, int16_t pass_colour, int16_t plot) {
  int16_t current = -1;
  while (source->consumed < DrawingInfo.FileSize) {
    PlotCommand c;
    int16_t r = plot_read_command(source, &c);
    if (r != 0) {
      plot_report_read_failure(r);
      return false;
    }
    if (c.kind == PlotCommand::kColour) {
      current = static_cast<int16_t>(c.w - 32001);
      continue;
    }
    int32_t x = plot_x((c.w < 0 ? -static_cast<int32_t>(c.w) : c.w) - 1);
    int32_t y = plot_y(c.y);
    int16_t failed = 0;
    if (c.kind != PlotCommand::kCharacter) {
      failed = collect_point(x, y, c.kind == PlotCommand::kLine, state, pass_colour, current, plot);
    } else if (c.k != 32) {
      for (const int8_t* b = StrokeGlyph(symbset, c.k); *b != 0 && !failed; ++b) {
        int32_t dx, dy;
        plot_glyph_offset(*b, DrawingInfo.f_ymax, &dx, &dy);
        failed = collect_point(x + dx, y + dy, *b > 0, state, pass_colour, current, plot);
      }
    }
    if (failed) {
      ShowMessage(8);
      return false;
    }
  }
  return true;
}

void Progress(int pass, int step) {
  if (Interactive()) show_progress(3 * DrawingInfo.f_num_color, 3 * pass + step);
}

// Pass `pass` writes the paths of the pass-th colour of the drawing.
bool WritePass(int pass, int16_t plot) {
  int16_t pass_colour = DrawingInfo.f_colors[pass];
  int16_t state = 0;
  PlotSource source;
  if (!plot_open_source(&source)) return false;
  bool ok = plot_skip_header(&source);
  if (!ok) ShowMessage(1);
  if (ok) {
    Progress(pass, 1);
    ok = CollectCommands(&source, &state, pass_colour, plot);
  }
  if (ok) {
    Progress(pass, 2);
    state = -1;
    ok = collect_point(0, 0, 0, &state, pass_colour, 0, plot) == 0;
    if (!ok) ShowMessage(8);
  }
  if (ok) Progress(pass, 3);
  if (bfile_read(BF_CLOSE, source.handle, nullptr) != 0) ShowMessage(6);
  return ok;
}

void WritePasses() {
  ConverterSettings.PlotWritten = false;
  int16_t plot = plot_create();
  if (plot < 0) return;
  bool ok = plot_write_scale(plot);
  if (!ok) ShowMessage(8);
  if (ok && Interactive()) show_progress(0, 0);
  plotter = Point{0, 0};
  for (int pass = 0; ok && pass < DrawingInfo.f_num_color; ++pass) ok = WritePass(pass, plot);
  if (bfile_write(BF_CLOSE, plot, nullptr) != 0) {
    ok = false;
    ShowMessage(6);
  }
  ConverterSettings.PlotWritten = ok;
}

void ConvertWithTables() {
  void* reserve = pc::FarAlloc(kReserveBytes);
  PointTable = static_cast<int32_t*>(pc::FarAlloc(kPointSlots * sizeof(int32_t)));
  PathTable = static_cast<int16_t*>(pc::FarAlloc(kPathEntries * sizeof(int16_t)));
  pc::FarFree(reserve);
  if (PointTable && PathTable)
    WritePasses();
  else
    ShowMessage(12);
  pc::FarFree(PointTable);
  pc::FarFree(PathTable);
  PointTable = nullptr;
  PathTable = nullptr;
}

}  // namespace

void convert_optimised() {
  if (!ConverterSettings.DrawingChecked) return ShowMessage(14);
  if (ConverterSettings.ScreenHeight == 0) return ShowMessage(10);
  uint8_t screen[kWholeScreenBytes];
  if (plot_open_window(kWaitForOptimisation.view(), screen)) ConvertWithTables();
  plot_close_window(screen);
}
