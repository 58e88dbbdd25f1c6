#include "vdplot/plotter/motion.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vdplot/write/exports.h"

namespace vdplot {

double MoveProfile::DistanceAt(double t) const {
  if (t <= 0) return 0;
  if (t < t_up) return v0 * t + accel * t * t / 2;
  double d_up = (v0 + peak) / 2 * t_up;
  t -= t_up;
  if (t < t_cruise) return d_up + peak * t;
  t -= t_cruise;
  if (t >= t_down) return length;
  return std::min(length, d_up + peak * t_cruise + peak * t - accel * t * t / 2);
}

MoveProfile PlanMove(double length, double speed, double accel, double v0, double v1) {
  MoveProfile m;
  m.length = length;
  m.accel = accel;
  m.v0 = std::min(v0, speed);
  m.v1 = std::min(v1, speed);
  if (length <= 0) return m;
  // The highest speed from which both ends can be reached.
  double peak = std::sqrt((2 * accel * length + m.v0 * m.v0 + m.v1 * m.v1) / 2);
  m.peak = std::max({std::min(speed, peak), m.v0, m.v1});
  // A move entered and left alike (a stop at both ends) slows down as it sped up.
  const bool alike = m.v1 == m.v0;
  double d_up = (m.peak * m.peak - m.v0 * m.v0) / (2 * accel);
  double d_down = alike ? d_up : (m.peak * m.peak - m.v1 * m.v1) / (2 * accel);
  m.t_up = (m.peak - m.v0) / accel;
  m.t_down = alike ? m.t_up : (m.peak - m.v1) / accel;
  double cruise = length - d_up - d_down;
  m.t_cruise = cruise > 0 ? cruise / m.peak : 0;
  return m;
}

double AlongAxes(AxisLimits limit, Direction u) {
  double most = 1e300;
  for (auto [part, axis] : {std::pair{u.x, limit.xy}, {u.y, limit.xy}, {u.z, limit.z}})
    if (part != 0) most = std::min(most, axis / std::fabs(part));
  return most < 1e300 ? most : limit.xy;
}

double CornerSpeed(Direction u0, Direction u1, double speed, AxisLimits accel) {
  constexpr double kJunctionDeviation = 0.01;  // mm, GRBL's default
  double cos_theta = -(u0.x * u1.x + u0.y * u1.y + u0.z * u1.z);  // 1: a full turn back
  if (cos_theta > 0.999999) return 0;
  if (cos_theta < -0.999999) return speed;  // straight on
  double sin_half = std::sqrt((1 - cos_theta) / 2);
  Direction j{u1.x - u0.x, u1.y - u0.y, u1.z - u0.z};
  double n = std::sqrt(j.x * j.x + j.y * j.y + j.z * j.z);
  double corner_accel = AlongAxes(accel, Direction{j.x / n, j.y / n, j.z / n});
  return std::min(speed, std::sqrt(corner_accel * kJunctionDeviation * sin_half / (1 - sin_half)));
}

namespace {

// The Z target and the feed (mm/s; 0 for a G0, or none given) of a G-code
// line; false where it moves no Z.
bool ZMove(const std::string& line, double* z, double* feed) {
  std::size_t at = line.find_first_of("Zz");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  *z = std::strtod(line.c_str() + at + 1, &end);
  if (end == line.c_str() + at + 1) return false;
  std::size_t f = line.find_first_of("Ff");
  bool rapid = line.compare(0, 2, "G0") == 0 && (line.size() == 2 || !std::isdigit(static_cast<unsigned char>(line[2])));
  *feed = f == std::string::npos || rapid ? 0 : std::strtod(line.c_str() + f + 1, nullptr) / 60;
  return true;
}

}  // namespace

PenZ PenZMoves(const PlotSettings& s, MachineLimits m) {
  PenZ p;
  double z_up = 0, z_down = 0, f_up = 0, f_down = 0;
  if (s.lift_time > 0 || s.language != Language::kGcode || !ZMove(s.pen_up, &z_up, &f_up) ||
      !ZMove(s.pen_down, &z_down, &f_down))
    return p;
  // A G0 goes at the controller's Z rate where known, else at the travel
  // speed (the controller's XY rate where it told that); a feed no faster
  // than the Z rate.
  const double rapid = m.z_rate > 0 ? m.z_rate : m.xy_rate > 0 ? m.xy_rate : s.travel_speed;
  auto rate = [&](double feed) {
    if (feed <= 0) return rapid;
    return m.z_rate > 0 ? std::min(feed, m.z_rate) : feed;
  };
  p.moves = true;
  p.distance = std::fabs(z_up - z_down);
  p.up_rate = rate(f_up);
  p.down_rate = rate(f_down);
  p.accel = m.z_accel > 0 ? m.z_accel : m.xy_accel > 0 ? m.xy_accel : s.acceleration;
  p.up = z_up >= z_down ? 1 : -1;
  return p;
}

PenMoves PenMoveSeconds(const PlotSettings& s, MachineLimits m) {
  if (s.lift_time > 0) return PenMoves{s.lift_time / 2, s.lift_time / 2};
  PenZ p = PenZMoves(s, m);
  if (!p.moves) return PenMoves{kDefaultLiftSeconds / 2, kDefaultLiftSeconds / 2};
  return PenMoves{PlanMove(p.distance, p.up_rate, p.accel).Seconds(),
                  PlanMove(p.distance, p.down_rate, p.accel).Seconds()};
}

PlotTimer::PlotTimer(const PlotSettings& settings) : s_(settings), corners_(settings.language == Language::kGcode) {
  UseLimits(MachineLimits{});
}

void PlotTimer::UseLimits(MachineLimits m) {
  pen_moves_ = PenMoveSeconds(s_, m);
  z_ = PenZMoves(s_, m);
  travel_speed_ = m.xy_rate > 0 ? m.xy_rate : s_.travel_speed;
  accel_.xy = m.xy_accel > 0 ? m.xy_accel : s_.acceleration;
  accel_.z = z_.moves ? z_.accel : accel_.xy;
}

void PlotTimer::PenMove(bool lower) {
  ++(lower ? downs_ : ups_);
  if (!z_.moves) {
    Finish();
    seconds_ += lower ? pen_moves_.down_s : pen_moves_.up_s;
    return;
  }
  Plan(z_.distance, Direction{0, 0, lower ? -z_.up : z_.up}, lower ? z_.down_rate : z_.up_rate, z_.accel);
}

PlotTimer::Speeds PlotTimer::EntrySpeeds() const {
  std::size_t n = planned_.size();
  Speeds entry;  // only entry[0] to entry[n] are set and read
  entry[0] = entry_;
  for (std::size_t i = 1; i < n; ++i) entry[i] = planned_[i].corner;
  entry[n] = 0;
  // Each move can still stop in time, and each is reached from the one before;
  // a speed of none stays none (the root is never below it).
  for (std::size_t i = n; i-- > 1;)
    if (entry[i] > 0)
      entry[i] = std::min(entry[i], std::sqrt(entry[i + 1] * entry[i + 1] + 2 * planned_[i].accel * planned_[i].length));
  for (std::size_t i = 0; i < n; ++i)
    if (entry[i + 1] > 0)
      entry[i + 1] = std::min(entry[i + 1], std::sqrt(entry[i] * entry[i] + 2 * planned_[i].accel * planned_[i].length));
  return entry;
}

double PlotTimer::StopToStopSeconds(double length, double speed, double accel) const {
  uint64_t length_bits, speed_bits, accel_bits;
  std::memcpy(&length_bits, &length, sizeof length);
  std::memcpy(&speed_bits, &speed, sizeof speed);
  std::memcpy(&accel_bits, &accel, sizeof accel);
  KnownMove& k = known_moves_[(length_bits ^ (length_bits >> 29) ^ speed_bits ^ (accel_bits >> 7)) % known_moves_.size()];
  if (k.seconds < 0 || k.length_bits != length_bits || k.speed_bits != speed_bits || k.accel_bits != accel_bits)
    k = KnownMove{length_bits, speed_bits, accel_bits, PlanMove(length, speed, accel).Seconds()};
  return k.seconds;
}

double PlotTimer::Seconds() const {
  double t = seconds_;
  if (planned_.empty()) return t;
  if (!planned_known_) {
    Speeds entry = EntrySpeeds();
    for (std::size_t i = 0; i < planned_.size(); ++i) {
      const Planned& p = planned_[i];
      planned_seconds_[i] = entry[i] == 0 && entry[i + 1] == 0
                                ? StopToStopSeconds(p.length, p.speed, p.accel)
                                : PlanMove(p.length, p.speed, p.accel, entry[i], entry[i + 1]).Seconds();
    }
    planned_known_ = true;
  }
  for (std::size_t i = 0; i < planned_.size(); ++i) t += planned_seconds_[i];
  return t;
}

void PlotTimer::End(bool home, std::size_t bytes) {
  if (home) {
    Add(PlotCommand{PlotOp::kMove, 0, 0, 0}, bytes);
  } else if (down_) {
    PenMove(false);
    down_ = false;
  }
  Finish();
}

void PlotTimer::Finish() {
  seconds_ = Seconds();
  planned_.clear();
  entry_ = 0;
  planned_known_ = false;
}

void PlotTimer::Segment(double x, double y, bool down) {
  double dx = (x - x_) / 1000, dy = (y - y_) / 1000;
  x_ = x;
  y_ = y;
  double len = std::hypot(dx, dy);
  if (len <= 0) return;
  if (!corners_) {
    Plan(len, Direction{}, down ? s_.draw_speed : travel_speed_, accel_.xy);
    return;
  }
  // GRBL: G1 at the feed, G0 at the axes' rate; each axis within its rate
  // and acceleration, so a diagonal goes faster.
  Direction u{dx / len, dy / len, 0};
  double rate = AlongAxes(AxisLimits{travel_speed_, travel_speed_}, u);
  Plan(len, u, down ? std::min(GcodeFeed(s_) / 60.0, rate) : rate, AlongAxes(accel_, u));
}

// GRBL's planner (corners_); elsewhere each move from a stop to a stop.
void PlotTimer::Plan(double len, Direction u, double speed, double accel) {
  if (len <= 0) return;
  double corner = 0;
  if (!planned_.empty() && corners_) {
    const Planned& p = planned_.back();
    corner = CornerSpeed(p.u, u, std::min(speed, p.speed), accel_);
  }
  if (corner <= 0) Finish();  // a full stop: nothing before it changes
  planned_.push_back(Planned{len, u, speed, accel, corner});
  if (planned_.size() > kPlannerMoves) {
    // The oldest move is made as planned now.
    Speeds entry = EntrySpeeds();
    const Planned& first = planned_.front();
    seconds_ += PlanMove(first.length, first.speed, first.accel, entry[0], entry[1]).Seconds();
    entry_ = entry[1];
    planned_.pop_front();
  }
}

double PlotTimer::OnGrid(int32_t micrometres) const {
  switch (s_.language) {
    case Language::kHpgl: return HpglUnits(micrometres) * 25.0;
    case Language::kEbb:
      return static_cast<double>(std::llround(micrometres * s_.steps_per_mm / 1000)) * 1000 / s_.steps_per_mm;
    case Language::kGcode: break;
  }
  return micrometres;
}

void PlotTimer::Add(const PlotCommand& c, std::size_t bytes) {
  // A point that rounds to where the pen is was not sent: nothing moves.
  if (bytes == 0 && (c.op == PlotOp::kMove || c.op == PlotOp::kDraw)) return;
  // HP-GL: the plotter draws from its buffer while the line brings the
  // next; a command starts once its bytes have come.
  if (s_.language == Language::kHpgl) {
    link_seconds_ += static_cast<double>(bytes) * 10 / s_.baud;
    double now = Seconds();
    if (link_seconds_ > now) seconds_ += link_seconds_ - now;
  }
  switch (c.op) {
    case PlotOp::kScale:
      break;
    case PlotOp::kPen:
      if (c.pen != pen_) {
        if (down_) PenMove(false);
        // The first pen goes in before the start; a change by hand with
        // `continue` changes nothing.
        bool by_hand = s_.language != Language::kHpgl || c.pen > s_.pen_count;
        if (pen_ >= 0 && !(by_hand && s_.pen_change == PenChange::kContinue)) {
          Finish();
          seconds_ += by_hand ? kHandChangeSeconds : kCarouselChangeSeconds;
        }
      }
      pen_ = c.pen;
      down_ = false;
      break;
    case PlotOp::kMove:
      if (down_) PenMove(false);
      down_ = false;
      Segment(OnGrid(c.x), OnGrid(c.y), false);
      break;
    case PlotOp::kDraw:
      if (!down_) PenMove(true);
      down_ = true;
      Segment(OnGrid(c.x), OnGrid(c.y), true);
      break;
  }
}

}  // namespace vdplot
