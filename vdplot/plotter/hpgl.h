// HP-GL plotters: the plot goes in small paced pieces, watching XOFF (by
// the serial line) or, where the plotter tells it, within the free buffer
// it answers to ESC . B.
#pragma once

#include <cstddef>

#include "vdplot/plotter/driver.h"

namespace vdplot {

// HP-GL goes in pieces this small: at most one follows an XOFF.
constexpr std::size_t kHpglPiece = 16;

class HpglDriver : public PlotterDriver {
 public:
  // The port's writes are paced from here on.
  HpglDriver(SerialPort* port, Flow flow);
  ~HpglDriver() override { port_->OnHeld(nullptr); }
  // Whether the plotter tells its free buffer.
  Result Wake() override;
  Result Send(std::string_view instruction) override;
  Result Finish(double timeout_s) override;
  bool Confirms() const override { return handshake_ || flow_ != Flow::kNone; }

 protected:
  // A plotter that tells its buffer has it cleared (ESC . K) first: what
  // it holds is not drawn.
  Result BeforeStop(Deadline* deadline) override;
  Result AfterStop(const std::string& stop, Deadline deadline) override;
  bool StuckHoldsTheStop() const override { return true; }

 private:
  Result AskFree(Deadline deadline, std::size_t* free);
  // A paused plotter asked its state (ESC . O): one that answers, or says
  // XOFF again meanwhile, is there; one that does neither within the
  // timeout is gone.
  Result AskState();
  // No more than the plotter said it has room for, then asked again.
  Result SendCounted(std::string_view text);
  Flow flow_;
  bool handshake_ = false;  // the plotter tells its free buffer
  std::size_t free_ = 0;
  double asked_at_ = -1;  // when ESC . B was last asked
};

}  // namespace vdplot
