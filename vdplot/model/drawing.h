// A drawing read whole into memory: plot commands in micrometres, y up,
// whatever file it came from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// What one input may expand to in memory, in commands (points and pens).
constexpr uint64_t kDefaultMaxPoints = 50000000;

struct Drawing {
  std::vector<PlotCommand> commands;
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

// Micrometres from millimetres, rounded; false beyond 32 bits.
bool ToMicrometres(double mm, int32_t* out);

}  // namespace vdplot
