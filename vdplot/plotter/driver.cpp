/*
 * Holds what the drivers share: the account of which bytes the port took, and the one sequence
 * that ends a send early. Each plot write passes through Took, which records the last byte taken
 * and the rest of a piece cut off. Stop relies on that record to finish the broken instruction
 * before its own text.
 */
#include "vdplot/plotter/driver.h"

#include <algorithm>
#include <cstring>

#include "vdplot/model/output.h"

namespace vdplot {

bool StartsWith(const std::string& s, const char* prefix) {
  // A string shorter than the prefix compares unequal, so it needs no length check.
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool PlotterDriver::StoppedAt(double*, double*) const { return false; }

PlotterDriver::Result PlotterDriver::BeforeStop(Deadline*) { return SerialPort::kOk; }

std::string PlotterDriver::Stop(const PlotterWriter& writer) {
  Deadline deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
  // A device that took nothing when the stop came holds what follows unsent.
  bool stuck = port_->Blocked();
  Result r = SerialPort::kOk;
  // First, or the stop's text would run into the half-sent instruction.
  if (!unsent_.empty()) r = WriteRest(unsent_, deadline);  // the instruction begun
  if (r == SerialPort::kOk) r = BeforeStop(&deadline);
  // Read only now, as the writes above may have moved last_ to a line end.
  bool inside = last_ != '\n' && last_ != '\r';
  // The stop's own lines confirm nothing of the plot.
  const uint64_t confirmed = done_lines_;
  std::string stop = writer.StopText(inside);
  if (r == SerialPort::kOk) r = WriteRest(stop, deadline);
  if (r != SerialPort::kOk || (stuck && StuckHoldsTheStop())) return "the pen could not be raised";
  r = AfterStop(stop, deadline);
  // AfterStop may raise the count, so the plot's figure is put back.
  done_lines_ = confirmed;
  return r == SerialPort::kOk ? "the pen is raised" : "the pen-up command was sent, unanswered";
}

PlotterDriver::Result PlotterDriver::Write(std::string_view text) {
  std::size_t written = 0;
  Result r = port_->Write(text.data(), text.size(), &written);
  Took(text, written);
  return r;
}

// Takes a copy, because Stop passes unsent_ itself and Took overwrites it.
PlotterDriver::Result PlotterDriver::WriteRest(std::string text, Deadline deadline) {
  std::size_t written = 0;
  Result r = port_->WriteBy(text.data(), text.size(), deadline, &written);
  Took(text, written);
  return r;
}

PlotterDriver::Result PlotterDriver::WriteAll(const char* text) {
  std::size_t written = 0;
  return port_->Write(text, std::strlen(text), &written);
}

void PlotterDriver::Took(std::string_view text, std::size_t written) {
  // If "G1 X5\n" is taken up to the X, last_ is 'X' and unsent_ is "5\n". If nothing is taken,
  // last_ stays and unsent_ is emptied.
  if (written > 0) last_ = text[written - 1];
  unsent_.assign(written > 0 ? text.substr(written) : std::string_view());
}

void PlotterDriver::Refused(const std::string& answer, uint64_t line) {
  // The first refusal is kept, so later ones, such as those during a stop, do not hide it.
  if (!refusal_.empty()) return;
  refusal_ = Visible(answer);
  refused_line_ = line;
}

}  // namespace vdplot
