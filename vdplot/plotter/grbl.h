// GRBL controllers: G-code lines streamed within the controller's 128-byte
// input buffer, each answered "ok" (or "error:N", or an "ALARM:N" that ends
// the send). The plot holds at each M0 until the cycle start.
#pragma once

#include "vdplot/plotter/answered.h"

namespace vdplot {

class GrblDriver : public AnsweredLines {
 public:
  explicit GrblDriver(SerialPort* port);
  // An empty line answered by "ok" shows it listens; a banner after a reset
  // on opening asks for another.
  Result Wake() override;
  bool HoldsItselfForPens() const override { return true; }
  // GRBL holds at an M0 once it gets there: everything before it answered.
  bool HoldsAfter(std::string_view instruction, std::string* pen) const override;
  // The cycle start.
  Result Release() override;

 protected:
  bool IsAnswer(const std::string& line) const override;
  bool IsAlarm(const std::string& line) const override;
  // After an alarm it takes no G-code: a soft reset, then $X.
  Result Unlock(Deadline deadline) override;
};

}  // namespace vdplot
