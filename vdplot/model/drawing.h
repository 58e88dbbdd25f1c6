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
};

struct Drawing {
  std::vector<PlotCommand> commands;
  std::vector<Region> regions;
  std::vector<std::string> warnings;  // each "FILE: what"
  std::map<int32_t, double> pen_speeds;  // cm/s by pen, as HP-GL's VS gives them
};

enum class InputKind { kUnknown, kPlot, kVd, kHpgl, kSvg };

// What the first bytes of a file say it is.
InputKind SniffInput(const char* data, std::size_t size);
const char* InputKindName(InputKind kind);

// Adds a command, keeping pens and moves as they are.
inline void AddPen(Drawing* d, int32_t pen) { d->commands.push_back({PlotOp::kPen, pen, 0, 0}); }
inline void AddPoint(Drawing* d, bool down, int32_t x, int32_t y) {
  d->commands.push_back({down ? PlotOp::kDraw : PlotOp::kMove, 0, x, y});
}

// What a file may expand to: every point a reader makes is taken from it.
struct PointBudget {
  uint64_t limit = 20000000;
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
