/*
 * Turns plot commands into EBB text and checks that the board is there. The writer tracks the
 * pen's place in whole steps from the start and whether it is down; moves are sent as differences,
 * so this state must match what was sent. The driver only recognises answers and leaves the
 * streaming to its base class.
 */
#include "vdplot/plotter/ebb.h"

#include <algorithm>
#include <cmath>

namespace vdplot {

namespace {

// "SM" with 25, 40 and -8 gives "SM,25,40,-8\r".
void PutCommand(TextOut* out, const char* name, std::initializer_list<int64_t> values) {
  out->Put(name);
  for (int64_t v : values) {
    out->PutChar(',');
    out->PutInt(v);
  }
  out->PutChar('\r');
}

}  // namespace

int64_t EbbWriter::Steps(int32_t micrometres, int sign) const {
  // 12500 micrometres at 80 steps per mm and sign -1 give -1000. Positions are rounded from the
  // start point, so errors do not add up over moves.
  return std::llround(static_cast<double>(micrometres) * sign * s_.steps_per_mm / 1000);
}

int EbbWriter::DelayMs() const { return static_cast<int>(std::lround(PenMoveSeconds(s_).up_s * 1000)); }

void EbbWriter::Begin(TextOut* out) {
  PutCommand(out, "EM", {1, 1});  // both motors on, 1/16 steps
  PutCommand(out, "SC", {4, s_.pen_up_height});
  PutCommand(out, "SC", {5, s_.pen_down_height});
  // Sent directly, since PenUp would skip it while down_ is false.
  PutCommand(out, "SP", {1, DelayMs()});
}

void EbbWriter::PenUp(TextOut* out) {
  if (!down_) return;
  PutCommand(out, "SP", {1, DelayMs()});
  down_ = false;
}

// The move as slices of its profile, each motor's steps rounded at every
// slice's end from the exact position, so that nothing is lost on the way.
void EbbWriter::MoveTo(int64_t sx, int64_t sy, double speed, TextOut* out) {
  int64_t dx = sx - x_, dy = sy - y_;
  // Also keeps length from being zero where it divides below.
  if (dx == 0 && dy == 0) return;
  double length = std::hypot(static_cast<double>(dx), static_cast<double>(dy)) / s_.steps_per_mm;
  MoveProfile m = PlanMove(length, speed, s_.acceleration);
  double seconds = m.Seconds();
  // A move of 0.11 s gives 4.4, so five slices of 22 ms.
  int slices = std::max(1, static_cast<int>(std::ceil(seconds / kEbbSliceSeconds)));
  int64_t m1_start = x_ + y_, m2_start = x_ - y_;
  int64_t m1_end = sx + sy, m2_end = sx - sy;
  int64_t m1 = m1_start, m2 = m2_start, ms_done = 0;
  for (int i = 1; i <= slices; ++i) {
    double t = seconds * i / slices;
    // The last slice lasts at least 1 ms, so even a move of 0.3 ms is sent.
    int64_t ms = i == slices ? std::max<int64_t>(ms_done + 1, std::llround(seconds * 1000)) : std::llround(t * 1000);
    if (ms <= ms_done && i < slices) continue;  // too short a slice: the next takes it
    double f = i == slices ? 1 : m.DistanceAt(t) / length;
    int64_t n1 = i == slices ? m1_end : m1_start + std::llround(f * static_cast<double>(m1_end - m1_start));
    int64_t n2 = i == slices ? m2_end : m2_start + std::llround(f * static_cast<double>(m2_end - m2_start));
    // Differences of rounded positions: 10 steps over three equal parts reach 3, 7 and 10, so 3, 4
    // and 3 are sent.
    PutCommand(out, "SM", {ms - ms_done, n1 - m1, n2 - m2});
    m1 = n1;
    m2 = n2;
    ms_done = ms;
  }
  x_ = sx;
  y_ = sy;
}

void EbbWriter::Command(const PlotCommand& c, TextOut* out) {
  switch (c.op) {
    case PlotOp::kScale:
    case PlotOp::kPen:
      return;
    case PlotOp::kMove:
      PenUp(out);
      MoveTo(Steps(c.x, s_.x_sign), Steps(c.y, s_.y_sign), s_.travel_speed, out);
      return;
    case PlotOp::kDraw: {
      int64_t sx = Steps(c.x, s_.x_sign), sy = Steps(c.y, s_.y_sign);
      // With the pen up, a draw to the same spot still goes on: the pen comes down and makes a
      // dot.
      if (down_ && sx == x_ && sy == y_) return;  // nothing to draw
      if (!down_) {
        PutCommand(out, "SP", {0, DelayMs()});
        down_ = true;
      }
      MoveTo(sx, sy, s_.draw_speed, out);
      return;
    }
  }
}

void EbbWriter::Lift(TextOut* out) { PenUp(out); }

void EbbWriter::Pen(bool down, TextOut* out) {
  // Sent whatever down_ says, unlike PenUp.
  PutCommand(out, "SP", {down ? 0 : 1, DelayMs()});
  down_ = down;
}

void EbbWriter::End(TextOut* out) {
  PenUp(out);
  // Goes before the motors are switched off, which would end controlled movement.
  MoveTo(0, 0, s_.travel_speed, out);
  PutCommand(out, "EM", {0, 0});
}

// Home at a step rate of the travel speed's.
void EbbWriter::PutHome(TextOut* out) const {
  // 100 mm/s at 80 steps per mm is a rate of 8000; 400 mm/s would be 32000 and is held to 25000.
  int64_t rate = std::clamp<int64_t>(std::llround(s_.travel_speed * s_.steps_per_mm), 2, 25000);
  PutCommand(out, "HM", {rate});
}

void EbbWriter::Home(TextOut* out) {
  Pen(false, out);
  PutHome(out);
  // The board is sent to its own zero, so the writer's count restarts there.
  x_ = y_ = 0;
}

std::string EbbWriter::StopText(bool inside_instruction) const {
  TextOut t;
  // Ends the command cut off, so that ES is not read as part of it.
  if (inside_instruction) t.PutChar('\r');
  t.Put("ES\r");  // the moves queued dropped: the board stops where it is
  PutCommand(&t, "SP", {1, DelayMs()});
  PutHome(&t);
  return std::string(t.View());
}

// Must run before lines are streamed: the first non-empty line is taken as the version, and the
// question is not in the queue of lines due.
PlotterDriver::Result EbbDriver::Wake() {
  std::string version;
  Result r = WriteAll("V\r");
  if (r == SerialPort::kOk)
    r = port_->Await([](const std::string& l) { return !l.empty(); }, Deadline::In(port_->Timeout()),
                     SerialPort::kStoppable, &version);
  return r;
}

// A line starting with "!" counts as an answer too; Answered then records it as a refusal.
bool EbbDriver::IsAnswer(const std::string& line) const { return line == "OK" || StartsWith(line, "!"); }

}  // namespace vdplot
