/*
 * Walks a command list once, gathering each run of draws as a stroke, and hands the set to
 * JoinStrokes whenever a command other than a move or draw comes up, and again at the end. Flush
 * writes the joined trails out and empties the set, so strokes join only within one such stretch.
 * Moves between strokes are not copied, as Flush writes a new one before each trail.
 */
#include "vdplot/operate/merge.h"

#include <cmath>

#include "vdplot/operate/join.h"
#include "vdplot/operate/points.h"

namespace vdplot {

namespace {

// The strokes gathered since the last pen change, joined and written out.
void Flush(int32_t tolerance, StrokeSet* set, std::vector<PlotCommand>* out) {
  if (set->strokes.empty()) return;
  std::vector<uint32_t> all(set->strokes.size());
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  OptimiseOptions options;
  options.tolerance = tolerance;
  Trails trails = JoinStrokes(*set, all.data(), all.size(), options);
  for (std::size_t t = 0; t < trails.size(); ++t) {
    bool first = true;
    OptPoint last;
    for (uint32_t k = trails.first[t]; k < trails.first[t + 1]; ++k) {
      const PathPiece piece = trails.pieces[k];
      const Stroke& s = set->strokes[piece.stroke];
      for (uint32_t j = 0; j < s.count; ++j) {
        // A piece that begins where the last one ended drops its first point; one that begins
        // across a gap draws to it. Repeated points within a stroke stay, so a dot survives.
        const OptPoint p = set->points[piece.reversed ? s.first + s.count - 1 - j : s.first + j];
        if (first) out->push_back({PlotOp::kMove, 0, p.x, p.y});
        else if (j > 0 || p != last) out->push_back({PlotOp::kDraw, 0, p.x, p.y});
        first = false;
        last = p;
      }
    }
  }
  set->points.clear();
  set->strokes.clear();
}

}  // namespace

void MergeStrokes(double tolerance_mm, std::vector<PlotCommand>* commands) {
  if (!(tolerance_mm >= 0)) return;
  // The cap at 1e6 mm keeps the result within 1e9 micrometres, which fits an int32_t; 0.05 mm
  // gives 50.
  const int32_t tolerance = static_cast<int32_t>(std::llround(std::min(tolerance_mm, 1e6) * 1000));
  const std::vector<PlotCommand>& in = *commands;
  std::vector<PlotCommand> out;
  out.reserve(in.size());
  StrokeSet set;
  OptPoint at;
  bool parked = false;  // a move after the last stroke, kept where it stands
  for (std::size_t i = 0; i < in.size();) {
    const PlotCommand& c = in[i];
    if (c.op == PlotOp::kMove) {
      at = {c.x, c.y};
      parked = true;
      ++i;
      continue;
    }
    if (c.op != PlotOp::kDraw) {
      Flush(tolerance, &set, &out);
      if (parked) out.push_back({PlotOp::kMove, 0, at.x, at.y});
      parked = false;
      out.push_back(c);
      ++i;
      continue;
    }
    Stroke s;
    s.first = static_cast<uint32_t>(set.points.size());
    // A draw names only its end, so the point where the pen stands opens the stroke.
    set.points.push_back(at);
    for (; i < in.size() && in[i].op == PlotOp::kDraw; ++i) set.points.push_back({in[i].x, in[i].y});
    s.count = static_cast<uint32_t>(set.points.size() - s.first);
    set.strokes.push_back(s);
    at = set.points.back();
    parked = false;
  }
  Flush(tolerance, &set, &out);
  if (parked) out.push_back({PlotOp::kMove, 0, at.x, at.y});
  commands->swap(out);
}

}  // namespace vdplot
