// Moves at an acceleration-limited speed: how long one takes and where the
// carriage is on the way; and the plot's time, command by command, on a
// given plotter and link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "vdplot/model/plotfile.h"
#include "vdplot/model/settings.h"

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

// A move's direction, a unit vector; z up.
struct Direction {
  double x = 0, y = 0, z = 0;
};
// A limit of each axis (a rate or an acceleration): x and y alike, z its own.
struct AxisLimits {
  double xy = 0, z = 0;
};
// The most a move in direction `u` may go when each axis keeps to its
// limit, as GRBL plans: up to 1.41 times one axis's on a diagonal.
double AlongAxes(AxisLimits limit, Direction u);
// The fastest a controller takes a corner between two moves, as GRBL's
// junction deviation sets it: the corner's acceleration the most the axes
// allow along the change of direction.
double CornerSpeed(Direction u0, Direction u1, double speed, AxisLimits accel);

// Seconds to raise and to lower the pen: lift_time where it is set (half
// each way); else, for G-code, the moves of the pen-up and pen-down lines
// (their Z distance at their feed, or at the travel speed for G0, and the
// acceleration); else kDefaultLiftSeconds.
// A controller's own Z rate and acceleration (where it tells them: GRBL's
// $112 and $122) bound those moves.
constexpr double kDefaultLiftSeconds = 0.15;
struct PenMoves {
  double up_s, down_s;
};
// What a controller tells of its axes (GRBL's $$: $110/$111, $120/$121,
// $112, $122), mm/s and mm/s^2; 0: not told.
struct MachineLimits {
  double xy_rate = 0, xy_accel = 0, z_rate = 0, z_accel = 0;
  bool Known() const { return xy_rate > 0 || xy_accel > 0 || z_rate > 0 || z_accel > 0; }
};
// G-code pen lines that move Z, as the controller makes them: the distance
// between them, each one's rate (its feed, or for G0 the Z rate, else the
// travel speed; within the Z rate where known) and the Z acceleration.
// None (`moves` false) where lift_time is set or a line moves no Z.
struct PenZ {
  bool moves = false;
  double distance = 0, up_rate = 0, down_rate = 0, accel = 0;
  double up = 1;  // +1 where the pen goes up along +Z, else -1
};
PenZ PenZMoves(const PlotSettings& settings, MachineLimits m = {});
PenMoves PenMoveSeconds(const PlotSettings& settings, MachineLimits m = {});

// Seconds for a pen change: the plotter's own, and one by hand.
constexpr double kCarouselChangeSeconds = 3;
constexpr double kHandChangeSeconds = 15;

// The plot's time on the configured plotter: motion (full stops between
// moves, or GRBL's corner speeds over its planner's look-ahead), the pen's
// lifts and drops, pen changes and the link's bytes. Fed command by command
// with the bytes each makes; a move of none was not sent.
class PlotTimer {
 public:
  explicit PlotTimer(const PlotSettings& settings);
  void Add(const PlotCommand& c, std::size_t bytes);
  // The plot's end, of `bytes`: the pen raised and, with `home`, the move
  // back to the origin.
  void End(bool home, std::size_t bytes);
  // The time so far, the moves still planned counted as if the plot ended there.
  double Seconds() const;
  // The moves timed from here on as the controller told its axes: G0 at its
  // XY rate, every move within its accelerations, the pen's within its Z rate.
  void UseLimits(MachineLimits m);
  uint64_t Ups() const { return ups_; }
  uint64_t Downs() const { return downs_; }

 private:
  // A move in the planner, with the fastest its corner with the one before allows.
  struct Planned {
    double length;
    Direction u;
    double speed, accel, corner;
  };
  void Segment(double x, double y, bool down);  // to (x, y) on the grid
  // The pen raised or lowered: planned with the moves where GRBL makes it
  // (z_), else a full stop and its time.
  void PenMove(bool lower);
  void Plan(double length, Direction u, double speed, double accel);
  // GRBL's planner holds this many moves ahead of the one it makes.
  static constexpr std::size_t kPlannerMoves = 16;
  // The planned moves' entry speeds, the last ending at a stop.
  using Speeds = std::array<double, kPlannerMoves + 2>;
  Speeds EntrySpeeds() const;
  void Finish();  // every planned move done, ending at a stop
  const PlotSettings& s_;
  double seconds_ = 0;
  double link_seconds_ = 0;  // HP-GL: when the line has brought the bytes so far
  // Where the plotter is sent: micrometres rounded to its units or steps.
  double OnGrid(int32_t micrometres) const;
  double x_ = 0, y_ = 0;  // micrometres, on the plotter's grid
  int32_t pen_ = -1;
  bool down_ = false;
  bool corners_;  // G-code: GRBL plans corner speeds
  PenMoves pen_moves_;
  PenZ z_;
  double travel_speed_;  // the settings', or the rate the controller told
  AxisLimits accel_;  // each axis's acceleration
  uint64_t ups_ = 0, downs_ = 0;
  std::deque<Planned> planned_;  // moves not yet done, the first entered at entry_
  double entry_ = 0;
  // Each planned move's seconds as Seconds() last planned them, kept until
  // planned_ or entry_ changes: HP-GL asks for the time at every command.
  mutable Speeds planned_seconds_{};
  mutable bool planned_known_ = false;
  // PlanMove's seconds for a move from a stop to a stop, remembered by its
  // length and speed: on a plotter's grid most moves have the length of
  // one made before.
  double StopToStopSeconds(double length, double speed, double accel) const;
  struct KnownMove {
    uint64_t length_bits = 0, speed_bits = 0, accel_bits = 0;
    double seconds = -1;  // -1: none yet
  };
  mutable std::array<KnownMove, 64> known_moves_{};
};

}  // namespace vdplot
