// Moves at an acceleration-limited speed: how long one takes and where the
// carriage is on the way; and the plot's time, command by command, on a
// given plotter and link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vdplot/exports.h"

#include "vdplot/plotfile.h"
#include "vdplot/settings.h"

namespace vdplot {

// A straight move of `length` mm, entered at v0 and left at v1 (mm/s), at
// most `speed`, speeding up and slowing down at `accel` (mm/s^2).
struct MoveProfile {
  double length = 0, accel = 1, v0 = 0, v1 = 0, peak = 0;
  double t_up = 0, t_cruise = 0, t_down = 0;  // seconds of each phase
  double Seconds() const { return t_up + t_cruise + t_down; }
  double DistanceAt(double t) const;  // mm from the start after t seconds
};
MoveProfile PlanMove(double length, double speed, double accel, double v0 = 0, double v1 = 0);

// The fastest a controller takes a corner between two moves (unit
// directions), as GRBL's junction deviation sets it.
double CornerSpeed(double ux0, double uy0, double ux1, double uy1, double speed, double accel);

// Seconds for a pen change: the plotter's own, and one by hand.
constexpr double kCarouselChangeSeconds = 3;
constexpr double kHandChangeSeconds = 15;

// The plot's time on the configured plotter: motion (full stops between
// moves, or GRBL's corner speeds), the pen's lifts and drops, pen changes
// and the link's bytes. Fed command by command with the bytes each makes.
class PlotTimer {
 public:
  explicit PlotTimer(const PlotSettings& settings);
  void Add(const PlotCommand& c, std::size_t bytes);
  // The time so far, the last move counted as if the plot ended there.
  double Seconds() const;

 private:
  void Segment(double x, double y, bool down);
  void Finish(double v_end);
  const PlotSettings& s_;
  double seconds_ = 0;
  double link_seconds_ = 0;  // HP-GL: when the line has brought the bytes so far
  int64_t x_ = 0, y_ = 0;  // micrometres
  int32_t pen_ = -1;
  bool down_ = false;
  bool corners_;  // G-code: GRBL plans corner speeds
  // The move held back until the next shows its corner.
  bool pending_ = false;
  double p_len_ = 0, p_ux_ = 0, p_uy_ = 0, p_speed_ = 0, p_v0_ = 0;
  bool p_down_ = false;
};

// The writer of the settings' language.
std::unique_ptr<PlotterWriter> MakeWriter(const PlotSettings& settings, const PenTable& pens);
// The whole plot's time on the configured plotter. False with the reader's error.
bool EstimatePlot(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                  double* seconds);

}  // namespace vdplot
