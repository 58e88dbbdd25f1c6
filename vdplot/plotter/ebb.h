// Plotters with an EBB board (AxiDraw-type CoreXY machines): text commands
// ending in CR, each answered "OK". Moves go as SM commands, short slices of
// an acceleration-limited speed profile; motor 1 turns by x + y steps and
// motor 2 by x - y. The writer makes the commands, the driver streams them.
#pragma once

#include <string>

#include "vdplot/plotter/answered.h"
#include "vdplot/plotter/motion.h"
#include "vdplot/write/exports.h"

namespace vdplot {

// A slice of a move lasts about this long.
constexpr double kEbbSliceSeconds = 0.025;

class EbbWriter : public PlotterWriter {
 public:
  explicit EbbWriter(const PlotSettings& settings) : s_(settings) {}
  void Begin(TextOut* out) override;
  void Command(const PlotCommand& c, TextOut* out) override;
  // The pen up, back to where it started, the motors off.
  void End(TextOut* out) override;
  bool EndsAtOrigin() const override { return true; }
  // The queued moves stopped (ES), the pen up and home by the board's own
  // step count (HM).
  std::string StopText(bool inside_instruction) const override;
  void Lift(TextOut* out) override;
  void Pen(bool down, TextOut* out) override;
  // The pen up and home by the board's own step count (HM): it need not
  // be where the writer thinks.
  void Home(TextOut* out) override;

 private:
  void PenUp(TextOut* out);
  void PutHome(TextOut* out) const;
  void MoveTo(int64_t sx, int64_t sy, double speed, TextOut* out);
  int64_t Steps(int32_t micrometres, int sign) const;
  int DelayMs() const;
  const PlotSettings& s_;
  int64_t x_ = 0, y_ = 0;  // steps from the start, along x and y
  bool down_ = false;
};

// The board's commands queue in less than this.
constexpr std::size_t kEbbBuffer = 64;

class EbbDriver : public AnsweredLines {
 public:
  explicit EbbDriver(SerialPort* port) : AnsweredLines(port, kEbbBuffer) {}
  // It listens when it tells its version.
  Result Wake() override;

 protected:
  bool IsAnswer(const std::string& line) const override;
};

}  // namespace vdplot
