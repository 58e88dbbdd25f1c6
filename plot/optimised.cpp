#include <deque>
#include <vector>

#include "drawing/bfile.h"
#include "fonts/strokefont.h"
#include "pc/machine/farheap.h"
#include "plot/convert.h"
#include "plot/nearest.h"
#include "plot/plotfile.h"

namespace {

constexpr uint32_t kReserveBytes = 15000;
constexpr int kPointSlots = 16250;  // 65000 bytes of 32-bit slots
constexpr int kPathEntries = 16250;  // 32500 bytes of 16-bit entries
constexpr int16_t kSlotLimit = 16243;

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

// What the strokes of a glyph that begins with a move leave behind them,
// whatever stood before: its points as CollectStroke stores them (offsets
// from the character's position), its paths as the places of their first
// and last points among those, and whether the last path is still open.
struct GlyphPaths {
  bool known = false;         // worked out for this conversion
  bool begins_moving = false;  // else its strokes go one by one
  std::vector<Point> points;
  std::vector<int16_t> ends;  // pair by pair
  Point last{0, 0};           // its last point
  bool ends_open = false;
};
GlyphPaths glyph_paths[256];
bool glyph_paths_at_once = true;

// The rules of CollectStroke on the glyph's own points.
void WorkOutGlyph(const PlotScale& scale, uint8_t k, GlyphPaths* g) {
  *g = GlyphPaths{};
  g->known = true;
  const int8_t* b = StrokeGlyph(symbset, k);
  g->begins_moving = *b < 0;
  if (!g->begins_moving) return;
  Point previous{scale.GlyphDx(*b), scale.GlyphDy(*b)};
  bool open = false;
  for (++b; *b != 0; ++b) {
    const Point n{scale.GlyphDx(*b), scale.GlyphDy(*b)};
    if (*b < 0) {
      open = false;
    } else if (open) {
      if (n != previous) {
        g->points.push_back(n);
        g->ends.back() = static_cast<int16_t>(g->points.size() - 1);
      }
    } else {
      g->points.push_back(previous);
      g->ends.push_back(static_cast<int16_t>(g->points.size() - 1));
      if (n != previous) g->points.push_back(n);
      g->ends.push_back(static_cast<int16_t>(g->points.size() - 1));
      open = true;
    }
    previous = n;
  }
  g->last = previous;
  g->ends_open = open;
}

// Stores the glyph's paths at (x, y) as its strokes handed in one by one
// would, unless the table might fill on the way: false then.
bool CollectGlyph(const GlyphPaths& g, int32_t x, int32_t y) {
  const auto count = static_cast<int32_t>(g.points.size());
  if (collector.last_slot + 2 * count >= collector.slot_limit) return false;
  const int32_t first = collector.last_slot + 2;
  for (int32_t i = 0; i < count; ++i) {
    PointTable[first + 2 * i] = x + g.points[i].x;
    PointTable[first + 2 * i + 1] = y + g.points[i].y;
  }
  for (int16_t end : g.ends) AddEntry(static_cast<int16_t>(first + 2 * end));
  collector.last_slot = static_cast<int16_t>(collector.last_slot + 2 * count);
  collector.path_open = g.ends_open;
  collector.previous = Point{x + g.last.x, y + g.last.y};
  return true;
}

// How many stored points lie on each of a few positions: an open-addressed
// table, at most half full.
struct PointCounts {
  std::vector<uint64_t> keys;
  std::vector<int32_t> counts;  // -1: a free place
  size_t mask = 0;

  static uint64_t Key(Point p) { return uint64_t{static_cast<uint32_t>(p.x)} << 32 | static_cast<uint32_t>(p.y); }
  void Reset(size_t positions) {
    size_t size = 16;
    while (size < 2 * positions) size *= 2;
    keys.assign(size, 0);
    counts.assign(size, -1);
    mask = size - 1;
  }
  size_t PlaceOf(uint64_t key) const {
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & mask;
    while (counts[i] >= 0 && keys[i] != key) i = (i + 1) & mask;
    return i;
  }
  void Add(Point p) {
    size_t i = PlaceOf(Key(p));
    keys[i] = Key(p);
    if (counts[i] < 0) counts[i] = 0;
  }
  // The count of a position added before, or nullptr.
  int32_t* Find(Point p) {
    size_t i = PlaceOf(Key(p));
    return counts[i] >= 0 ? &counts[i] : nullptr;
  }
};

PointCounts dot_counts;
std::vector<int> dots;

// Dots that lie on another stored point are dropped, in the order of the
// paths: a dropped dot's X becomes -1, so that it matches nothing later.
void DropRepeatedDots() {
  dots.clear();
  for (int j = 0; 2 * j <= collector.last_entry; ++j) {
    int16_t dot = PathTable[2 * j];
    if (dot >= 0 && dot == PathTable[2 * j + 1]) dots.push_back(j);
  }
  if (dots.empty()) return;
  dot_counts.Reset(dots.size());
  for (int j : dots) dot_counts.Add(PointAt(PathTable[2 * j]));
  for (int16_t s = 0; s <= collector.last_slot; s = static_cast<int16_t>(s + 2))
    if (int32_t* count = dot_counts.Find(PointAt(s))) ++*count;
  for (int j : dots) {
    const int16_t dot = PathTable[2 * j];
    const Point d = PointAt(dot);
    int32_t* count = dot_counts.Find(d);
    if (*count < 2) continue;  // its own point alone
    PathTable[2 * j] = PathTable[2 * j + 1] = -1;
    PointTable[dot] = -1;
    --*count;
    if (int32_t* moved = dot_counts.Find(Point{-1, d.y})) ++*moved;
  }
}

// The path ends of a chunk, for the nearest-first order.
NearestSet ends;
std::vector<NearestPoint> end_points;

void IndexPathEnds() {
  end_points.clear();
  for (int16_t e = 0; e <= collector.last_entry; ++e) {
    if (PathTable[e] == -1) continue;
    Point p = PointAt(PathTable[e]);
    end_points.push_back(NearestPoint{p.x, p.y, e});
  }
  nearest_build(&ends, end_points);
}

// Writes the path whose end `start` is nearest, walking to its other end.
PlotFailure WritePath(int16_t start, int32_t far, BfileWriter* plot) {
  int16_t target = static_cast<int16_t>(start ^ 1);
  int16_t slot = PathTable[start], target_slot = PathTable[target];
  int16_t step = slot == target_slot ? 0 : (start % 2 == 0 ? 2 : -2);
  Point first = PointAt(slot);
  if (far != 0 || plotter != first)
    if (PlotFailure failure = plot_write_point(plot, false, first.x, first.y)) return failure;
  plotter = first;
  do {
    slot = static_cast<int16_t>(slot + step);
    Point p = PointAt(slot);
    if (PlotFailure failure = plot_write_point(plot, true, p.x, p.y)) return failure;
    collector.pen = plotter = p;
  } while (slot != target_slot);
  PathTable[start] = PathTable[target] = -1;
  return kPlotOk;
}

// Writes the chunk's paths, each time the one with the end nearest to the pen
// by the larger, then the smaller, of its two distances, the lowest entry
// among equals.
PlotFailure Flush(BfileWriter* plot) {
  DropRepeatedDots();
  IndexPathEnds();
  for (;;) {
    int32_t far;
    auto start = static_cast<int16_t>(nearest_find(ends, collector.pen.x, collector.pen.y, &far));
    if (start < 0) break;
    if (PlotFailure failure = WritePath(start, far, plot)) return failure;
    nearest_remove(&ends, start);
    nearest_remove(&ends, start ^ 1);
  }
  collector.path_open = false;
  collector.last_entry = -1;
  collector.last_slot = -2;
  return kPlotOk;
}

// The first call of a pass: the state afresh and the pass's pen. kPlotOk, or
// kPlotWriteError.
PlotFailure StartPass(int16_t pass_colour, BfileWriter* plot) {
  collector = Collector{};
  collector.pass_colour = pass_colour;
  return plot_write_pen(plot, pass_colour);
}

// What points of other colours leave behind: no open path, and the last of
// them as the previous point.
void LeaveOtherColour(Point previous) {
  collector.path_open = false;
  collector.previous = previous;
}

// A point of a pass begun: it goes on or closes the path, and a full table
// is flushed. kPlotOk, or kPlotWriteError.
PlotFailure CollectInPass(Point n, int16_t pen, int16_t current_colour, BfileWriter* plot) {
  if (current_colour != collector.pass_colour || pen == 0)
    collector.path_open = false;
  else
    CollectStroke(n);
  collector.previous = n;
  return collector.last_slot < collector.slot_limit ? kPlotOk : Flush(plot);
}

}  // namespace

PlotFailure collect_point(int32_t x, int32_t y, int16_t pen, int16_t* state, int16_t pass_colour,
                          int16_t current_colour, BfileWriter* plot) {
  if (*state == -1) return Flush(plot);
  if (*state == 0) {
    *state = 1;
    if (PlotFailure failure = StartPass(pass_colour, plot)) return failure;
  } else if (*state != 1) {
    return kPlotOk;
  }
  return CollectInPass(Point{x, y}, pen, current_colour, plot);
}

namespace {

// Where the drawing's stretches of one colour start. The first pass reads the
// whole file and notes them, colour by colour; the later passes read only
// their own colour's. Past the most stretches the table keeps, the rest of
// the file is one stretch that every later pass reads whole.
constexpr size_t kMostRuns = size_t{1} << 22;  // at most 12 bytes each
size_t most_runs = kMostRuns;

// A stretch as words: its offset, with kHasPrevious set when the last point
// handed in before it was of another colour; then that point's x and y.
constexpr uint32_t kHasPrevious = 0x80000000u;

struct RestOfFile {
  int32_t offset = 0;
  int16_t colour = -1;
  int16_t previous_colour = -1;  // of the last point handed in before it; -1: none
  Point previous{0, 0};          // that point; (0, 0) when there was none
};

struct RunTable {
  std::deque<uint32_t> runs[kVdColours];
  size_t count = 0;
  bool complete = true;  // false once too many: the rest is read whole
  RestOfFile rest;
  bool any_point = false;  // the drawing hands in any point at all
};
RunTable run_table;

// One pass's reading: where it stands and what it has handed in.
struct Pass {
  const PlotJob& job;
  PlotReport& report;
  VdSource source;
  PlotScale scale;
  BfileWriter* plot = nullptr;
  int16_t state = 0;
  int16_t pass_colour = 0;
  int16_t current = -1;     // the drawing's colour at this point
  bool run_pending = true;  // the next line, move or character starts a run
  bool noting_runs = false;
  bool has_last = false;
  int16_t last_colour = -1;
  Point last{0, 0};
  bool passing_over = false;  // through commands of another colour
  PlotCommand passed_over{};  // the last of them that hands in a point
  PlotFailure failure = kPlotOk;  // the first one reported
};

// Reports a failure of the pass and keeps the first: false, to stop it.
bool Fail(Pass& p, PlotFailure failure) {
  p.report.failed(failure);
  if (p.failure == kPlotOk) p.failure = failure;
  return false;
}

void NoteRun(Pass& p, int32_t offset) {
  if (!run_table.complete) return;
  const int16_t previous_colour = p.has_last ? p.last_colour : int16_t{-1};
  const Point previous = p.has_last ? p.last : Point{0, 0};
  if (run_table.count >= most_runs) {
    run_table.complete = false;
    run_table.rest = RestOfFile{offset, p.current, previous_colour, previous};
    return;
  }
  ++run_table.count;
  if (p.current < 0 || p.current >= kVdColours) return;  // before any colour: no pass's
  std::deque<uint32_t>& runs = run_table.runs[p.current];
  if (previous_colour == p.current) {
    runs.push_back(static_cast<uint32_t>(offset));
    return;
  }
  runs.push_back(static_cast<uint32_t>(offset) | kHasPrevious);
  runs.push_back(static_cast<uint32_t>(previous.x));
  runs.push_back(static_cast<uint32_t>(previous.y));
}

PlotFailure HandIn(Pass& p, int32_t x, int32_t y, int16_t pen) {
  p.has_last = true;
  p.last = Point{x, y};
  p.last_colour = p.current;
  // Past the pass's first point, straight to what collect_point does then.
  if (p.state == 1) return CollectInPass(p.last, pen, p.current, p.plot);
  return collect_point(x, y, pen, &p.state, p.pass_colour, p.current, p.plot);
}

// The pass begun at the first point handed in, of whatever colour. kPlotOk,
// or the failure.
PlotFailure BeginPass(Pass& p) {
  if (p.state != 0) return kPlotOk;
  p.state = 1;
  return StartPass(p.pass_colour, p.plot);
}

// A command of another colour than the pass's. Of a stretch of them only the
// last point matters to the collector, as the previous point: it is handed
// over when the stretch ends. kPlotOk, or the failure.
PlotFailure PassOver(Pass& p, const PlotCommand& c) {
  if (c.kind == VdKind::kCharacter && (c.k == kVdSpace || *StrokeGlyph(symbset, c.k) == 0)) return kPlotOk;
  p.passed_over = c;
  p.passing_over = true;
  return BeginPass(p);
}

void EndPassingOver(Pass& p) {
  if (!p.passing_over) return;
  p.passing_over = false;
  const PlotCommand& c = p.passed_over;
  Point last{p.scale.X(vd_coordinate(c.w)), p.scale.Y(c.y)};
  if (c.kind == VdKind::kCharacter) {
    const int8_t* b = StrokeGlyph(symbset, c.k);
    while (b[1] != 0) ++b;
    last.x += p.scale.GlyphDx(*b);
    last.y += p.scale.GlyphDy(*b);
  }
  p.has_last = true;
  p.last = last;
  p.last_colour = p.current;
  LeaveOtherColour(last);
}

// A command of the pass's colour: each of its points. kPlotOk, or the failure.
PlotFailure HandInCommand(Pass& p, const PlotCommand& c) {
  const int32_t x = p.scale.X(vd_coordinate(c.w));
  const int32_t y = p.scale.Y(c.y);
  if (c.kind != VdKind::kCharacter) return HandIn(p, x, y, c.kind == VdKind::kLine);
  if (c.k == kVdSpace) return kPlotOk;
  GlyphPaths& g = glyph_paths[c.k];
  if (!g.known) WorkOutGlyph(p.scale, c.k, &g);
  if (glyph_paths_at_once && p.state == 1 && g.begins_moving && CollectGlyph(g, x, y)) {
    p.has_last = true;
    p.last = collector.previous;
    p.last_colour = p.current;
    return kPlotOk;
  }
  for (const int8_t* b = StrokeGlyph(symbset, c.k); *b != 0; ++b)
    if (PlotFailure failure = HandIn(p, x + p.scale.GlyphDx(*b), y + p.scale.GlyphDy(*b), *b > 0)) return failure;
  return kPlotOk;
}

enum class Extent { kToTheEnd, kOneRun };

// Hands the pen movements of the commands from where the source stands to
// collect_point: up to the end of the file, or up to the next colour command
// for kOneRun. False after a reported failure.
bool CollectCommands(Pass& p, Extent extent) {
  while (p.source.consumed < p.job.drawing.FileSize) {
    const int32_t offset = p.source.consumed;
    PlotCommand c;
    const PlotFailure r = plot_read_command(&p.source, &c);
    if (r != kPlotOk) return Fail(p, r);
    if (c.kind == VdKind::kColour) {
      EndPassingOver(p);
      if (extent == Extent::kOneRun) return true;
      p.current = static_cast<int16_t>(vd_colour(c.w));
      p.run_pending = true;
      continue;
    }
    if (p.run_pending) {
      p.run_pending = false;
      if (p.noting_runs) NoteRun(p, offset);
    }
    const PlotFailure failed = p.current != p.pass_colour ? PassOver(p, c) : HandInCommand(p, c);
    if (failed) return Fail(p, failed);
  }
  EndPassingOver(p);
  return true;
}

// Goes on from the stretch at `offset` of `colour`, as the whole file's reading
// would have gone on there. False after a reported failure.
bool CollectFrom(Pass& p, int32_t offset, int16_t colour, Extent extent) {
  if (vd_skip_to(&p.source, offset) != kDrawingOk) return Fail(p, kPlotReadError);
  p.current = colour;
  return CollectCommands(p, extent);
}

// The pass colour's runs alone, each begun as the whole file's reading would
// have left the collector there, then the rest of the file when the table
// ends short of it. False after a reported failure.
bool CollectRuns(Pass& p) {
  // The first point of the file would have begun the pass.
  if (PlotFailure failure = run_table.any_point ? BeginPass(p) : kPlotOk) return Fail(p, failure);
  const std::deque<uint32_t>& runs = run_table.runs[p.pass_colour];
  for (auto word = runs.begin(); word != runs.end();) {
    const uint32_t start = *word++;
    if (start & kHasPrevious) {
      const auto x = static_cast<int32_t>(*word++);
      LeaveOtherColour(Point{x, static_cast<int32_t>(*word++)});
    }
    if (!CollectFrom(p, static_cast<int32_t>(start & ~kHasPrevious), p.pass_colour, Extent::kOneRun)) return false;
  }
  if (run_table.complete) return true;
  const RestOfFile& rest = run_table.rest;
  if (rest.previous_colour != p.pass_colour) LeaveOtherColour(rest.previous);
  return CollectFrom(p, rest.offset, rest.colour, Extent::kToTheEnd);
}

// Three steps for each colour.
void Progress(const PlotJob& job, PlotReport& report, int pass, int step) {
  report.progress(3 * job.drawing.f_num_color, 3 * pass + step);
}

// Pass `pass` writes the paths of the pass-th colour of the drawing: kPlotOk,
// or the first failure reported. Closing the drawing may fail after that
// without spoiling the plot file: it is reported alone.
PlotFailure WritePass(const PlotJob& job, PlotReport& report, int pass, BfileWriter* plot) {
  Pass p{job, report, {}, {}};
  p.plot = plot;
  p.pass_colour = job.drawing.f_colors[pass];
  plot_scale(job.screen_width, job.screen_height, job.drawing.f_ymax, &p.scale);
  if (PlotFailure failure = plot_open_source(job.drawing, &p.source, report)) return failure;
  bool ok = vd_skip_header(&p.source) == kDrawingOk || Fail(p, kPlotReadError);
  if (ok) {
    Progress(job, report, pass, 1);
    if (pass > 0) {
      ok = CollectRuns(p);
    } else {
      p.noting_runs = pass == 0;
      ok = CollectCommands(p, Extent::kToTheEnd);
      if (pass == 0) run_table.any_point = p.has_last;
    }
  }
  if (ok) {
    Progress(job, report, pass, 2);
    p.state = -1;
    const PlotFailure failure = collect_point(0, 0, 0, &p.state, p.pass_colour, 0, plot);
    ok = failure == kPlotOk || Fail(p, failure);
  }
  if (ok) Progress(job, report, pass, 3);
  if (vd_close(&p.source) != kDrawingOk) report.failed(kPlotDiskError);
  return p.failure;
}

// The plot file's outcome: kPlotOk once written whole, else the first failure.
PlotFailure WritePasses(const PlotJob& job, PlotReport& report) {
  BfileWriter* plot;
  PlotFailure result = plot_create(job.plot_name, job.drawing.f_file, report, &plot);
  if (result != kPlotOk) return result;
  result = plot_write_scale(plot);
  if (result != kPlotOk) report.failed(result);
  if (result == kPlotOk) report.started();
  plotter = Point{0, 0};
  run_table = RunTable{};
  for (GlyphPaths& g : glyph_paths) g.known = false;  // the screen may differ
  for (int pass = 0; result == kPlotOk && pass < job.drawing.f_num_color; ++pass)
    result = WritePass(job, report, pass, plot);
  report.finished();
  run_table = RunTable{};
  if (PlotFailure failure = plot_close(plot)) {
    if (result == kPlotOk) result = failure;
    report.failed(failure);
  }
  return result;
}

PlotFailure ConvertWithTables(const PlotJob& job, PlotReport& report) {
  void* reserve = pc::FarAlloc(kReserveBytes);
  PointTable = static_cast<int32_t*>(pc::FarAlloc(kPointSlots * sizeof(int32_t)));
  PathTable = static_cast<int16_t*>(pc::FarAlloc(kPathEntries * sizeof(int16_t)));
  pc::FarFree(reserve);
  PlotFailure result = kPlotNoMemory;
  if (PointTable && PathTable)
    result = WritePasses(job, report);
  else
    report.failed(result);
  pc::FarFree(PointTable);
  pc::FarFree(PathTable);
  PointTable = nullptr;
  PathTable = nullptr;
  return result;
}

}  // namespace

size_t optimised_set_run_limit(size_t runs) {
  const size_t before = most_runs;
  most_runs = runs;
  return before;
}

bool optimised_set_glyph_paths(bool at_once) {
  const bool before = glyph_paths_at_once;
  glyph_paths_at_once = at_once;
  return before;
}

PlotFailure convert_optimised(const PlotJob& job, PlotReport& report) { return ConvertWithTables(job, report); }
