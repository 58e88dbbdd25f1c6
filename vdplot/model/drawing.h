// A drawing read whole into memory: plot commands in micrometres, y up,
// whatever file it came from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// A closed ring of a painted region, in micrometres, y up.
struct RegionPoint {
  int32_t x, y;
};
enum class FillRule { kNonZero, kEvenOdd };

// The painted regions: what a filled shape covers, with its fill rule, kept
// for the operations that hatch it.
struct Region {
  int32_t pen;
  FillRule rule;
  std::vector<std::vector<RegionPoint>> rings;
  // Its place in the painting order: painted over commands[0 .. place) and
  // under the rest. commands[place .. outline_end) draw its outline when the
  // shape is only filled (outline_end == place: none).
  std::size_t place = 0, outline_end = 0;
};

// What one input may expand to in memory, in points (and pens).
constexpr uint64_t kDefaultMaxPoints = 50000000;

struct Drawing {
  std::vector<PlotCommand> commands;
  std::vector<Region> regions;
  uint64_t max_points = kDefaultMaxPoints;  // commands may hold no more
  std::vector<std::string> warnings;  // each "FILE: what"
  std::map<int32_t, double> pen_speeds;  // cm/s by pen, as HP-GL's VS gives them
};

enum class InputKind { kUnknown, kPlot, kVd, kHpgl, kSvg };

// What the first bytes of a file say it is.
InputKind SniffInput(const char* data, std::size_t size);
const char* InputKindName(InputKind kind);

// Adds a command, keeping pens and moves as they are; false, adding nothing,
// once the drawing holds max_points commands.
inline bool AddCommand(Drawing* d, const PlotCommand& c) {
  if (d->commands.size() >= d->max_points) return false;
  d->commands.push_back(c);
  return true;
}
inline bool AddPen(Drawing* d, int32_t pen) { return AddCommand(d, {PlotOp::kPen, pen, 0, 0}); }
inline bool AddPoint(Drawing* d, bool down, int32_t x, int32_t y) {
  return AddCommand(d, {down ? PlotOp::kDraw : PlotOp::kMove, 0, x, y});
}
// Why a reader stopped at the budget: "the drawing would exceed N points".
std::string OverBudget(const Drawing& d);

// A reader's count of the points it makes on the way (curves, rings), taken
// from the drawing's max_points.
struct PointBudget {
  uint64_t limit = kDefaultMaxPoints;
  uint64_t used = 0;
  // False once the points would pass the limit.
  bool Take(uint64_t points) {
    if (points > limit - used) return false;
    used += points;
    return true;
  }
};

// Micrometres from millimetres, rounded; false beyond 32 bits.
bool ToMicrometres(double mm, int32_t* out);

}  // namespace vdplot
