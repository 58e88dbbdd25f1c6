/*
 * Thins pen-down points in one pass and compacts the command list in place. Each draw command
 * followed by another draw is measured against the segment from the last kept point to that
 * follower, along with the points dropped since. Commands that stay move down over the gaps, and
 * the tail is cut off at the end.
 */
#include "vdplot/operate/simplify.h"

#include <algorithm>
#include <cmath>

namespace vdplot {

namespace {

// A run of dropped points is checked whole against each new segment; this
// bounds the work on long straight runs.
constexpr std::size_t kLongestRun = 64;

struct Pt {
  double x, y;
};

double DistanceToSegment(Pt p, Pt a, Pt b) {
  double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  // Coinciding ends give length zero; t = 0 then measures to that point without dividing by zero.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Pt At(const PlotCommand& c) { return Pt{static_cast<double>(c.x), static_cast<double>(c.y)}; }

}  // namespace

void SimplifyStrokes(double tolerance_mm, std::vector<PlotCommand>* commands) {
  if (tolerance_mm <= 0) return;
  const double tolerance = tolerance_mm * 1000;  // micrometres
  std::vector<PlotCommand>& cs = *commands;
  std::vector<Pt> dropped;
  Pt kept{0, 0};  // where the pen was last left
  std::size_t out = 0;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const PlotCommand& c = cs[i];
    bool next_draws = i + 1 < cs.size() && cs[i + 1].op == PlotOp::kDraw;
    if (c.op == PlotOp::kDraw && next_draws && dropped.size() < kLongestRun) {
      Pt next = At(cs[i + 1]);
      bool fits = DistanceToSegment(At(c), kept, next) < tolerance;
      // Each new follower swings the segment, so earlier drops are measured again; otherwise a
      // slow curve could drift past the tolerance.
      for (std::size_t d = 0; fits && d < dropped.size(); ++d)
        fits = DistanceToSegment(dropped[d], kept, next) < tolerance;
      if (fits) {
        dropped.push_back(At(c));
        continue;
      }
    }
    if (c.op == PlotOp::kDraw || c.op == PlotOp::kMove) kept = At(c);
    dropped.clear();
    cs[out++] = c;
  }
  cs.resize(out);
}

}  // namespace vdplot
