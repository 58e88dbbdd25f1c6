/*
 * Turns a plot file into strokes for the optimiser, and an order of those strokes back into a
 * file. Loading passes every command both to the stroke builder and to Measure, with strokes kept
 * as ranges of one shared point list. OrderFigures and WritePlotFile both walk ForEachPlotCommand,
 * so the figures describe the very commands that get written.
 */
#include "vdplot/optimise/io.h"

#include <algorithm>

#include "vdplot/model/output.h"
#include "vdplot/model/plotfile.h"

namespace vdplot {

namespace {
// Strokes and paths number their points in 32 bits.
constexpr std::size_t kMaxPoints = 0xFFFFFFF0u;
}  // namespace

bool LoadPlotStrokes(const std::string& path, StrokeSet* set, Figures* figures, std::string* error,
                     const InputOptions& input, const std::function<void(const PlotCommand&)>& each) {
  *set = StrokeSet{};
  *figures = Figures{};
  PlotReader reader;
  if (!OpenInput(path, input, &reader, error)) return false;
  // Room for what the size promises, taken once: pages never filled are
  // never touched, and the lists are not regrown and copied.
  const uint64_t expected = std::min<uint64_t>(reader.ExpectedCommands(), kMaxPoints);
  set->points.reserve(expected);
  // Two runs are parted by at least one pen change or move, so n commands hold about n/2 strokes
  // at most.
  set->strokes.reserve(expected / 2);
  PenState state;
  // The pen-down run in progress: points[run_first ..).
  std::size_t run_first = 0;
  bool in_run = false;
  auto end_run = [&]() {
    if (!in_run) return;
    set->strokes.push_back(Stroke{state.pen, static_cast<uint32_t>(run_first),
                                  static_cast<uint32_t>(set->points.size() - run_first)});
    in_run = false;
  };
  PlotCommand c;
  int r;
  while ((r = reader.Next(&c)) == 1) {
    // A draw adds up to two points, so the list can reach kMaxPoints + 1, which still fits in 32
    // bits.
    if (set->points.size() >= kMaxPoints) {
      *error = reader.Name() + ":" + std::to_string(reader.Line()) + ": more points than the optimiser holds";
      return false;
    }
    // Must come before Measure updates state: end_run labels the stroke with state.pen, the pen
    // that drew it.
    if (c.op == PlotOp::kPen || c.op == PlotOp::kMove) end_run();
    if (c.op == PlotOp::kPen) {
      set->end.pen = c.pen;
      set->end.pen_last = true;
    } else if (c.op == PlotOp::kMove) {
      set->end.moves = true;
      set->end.at = OptPoint{c.x, c.y};
      set->end.pen_last = false;
    } else if (c.op == PlotOp::kDraw) {
      // A draw voids any ending noted so far, so only what follows the last draw stays in end.
      set->end = PlotEnd{};
      if (!in_run) {
        run_first = set->points.size();
        in_run = true;
        // state still holds the position before this draw: a move to A, then draws to B and C,
        // give one stroke A, B, C.
        set->points.push_back(OptPoint{state.x, state.y});
      }
      set->points.push_back(OptPoint{c.x, c.y});
    }
    Measure(c, &state, figures);
    if (each) each(c);
  }
  if (r < 0) {
    *error = reader.Error();
    return false;
  }
  // A file may stop while drawing, with no pen change or move to close the last run.
  end_run();
  return true;
}

Figures OrderFigures(const StrokeSet& set, const PlotOrder& order) {
  Figures f;
  PenState state;
  ForEachPlotCommand(set, order, [&](const PlotCommand& c) { Measure(c, &state, &f); });
  return f;
}

bool WritePlotFile(const std::string& path, const StrokeSet& set, const PlotOrder& order,
                   std::string* error) {
  OutputFile file;
  if (!file.Open(path)) {
    *error = file.Error();
    return false;
  }
  TextOut text;
  bool ok = true;
  ForEachPlotCommand(set, order, [&](const PlotCommand& c) {
    switch (c.op) {
      case PlotOp::kScale:
        text.Put("SC .03937,.03937\r\n");
        break;
      case PlotOp::kPen:
        text.Put("SP ");
        text.PutInt(c.pen);
        text.Put("\r\n");
        break;
      case PlotOp::kMove:
      case PlotOp::kDraw:
        text.Put(c.op == PlotOp::kMove ? "MA " : "PA ");
        text.PutMm(c.x);
        text.PutChar(',');
        text.PutMm(c.y);
        text.Put("\r\n");
        break;
    }
    // Once a drain fails, ok stays false and no later one is tried, though the walk runs on.
    ok = ok && file.DrainIfFull(&text);
  });
  if (!ok || !file.Drain(&text) || !file.Commit()) {
    *error = file.Error();
    return false;
  }
  return true;
}

}  // namespace vdplot
