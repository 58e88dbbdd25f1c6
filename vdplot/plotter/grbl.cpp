#include "vdplot/plotter/grbl.h"

namespace vdplot {

namespace {

// GRBL's input buffer holds 128 bytes.
constexpr std::size_t kGrblBuffer = 127;
// Its real-time cycle start: it ends the hold of an M0.
constexpr char kCycleStart = '~';

}  // namespace

GrblDriver::GrblDriver(SerialPort* port) : AnsweredLines(port, kGrblBuffer) {}

PlotterDriver::Result GrblDriver::Wake() {
  Deadline deadline = Deadline::In(port_->Timeout());
  auto is_answer = [](const std::string& line) { return line == "ok" || StartsWith(line, "Grbl"); };
  for (;;) {
    Result r = WriteAll("\n");
    std::string line;
    if (r == SerialPort::kOk) r = port_->Await(is_answer, deadline, SerialPort::kStoppable, &line);
    if (r != SerialPort::kOk) return r;
    if (line == "ok") return r;
  }
}

bool GrblDriver::HoldsAfter(std::string_view instruction, std::string* pen) const {
  bool pause = instruction.size() >= 3 && instruction.compare(0, 2, "M0") == 0 &&
               (instruction[2] == ' ' || instruction[2] == '\n');
  if (!pause) return false;
  // "M0 (pen 3)": the pen its comment names.
  std::size_t open = instruction.find('('), close = instruction.find(')');
  *pen = open != std::string_view::npos && close > open
             ? std::string(instruction.substr(open + 1, close - open - 1))
             : "the next pen";
  return true;
}

PlotterDriver::Result GrblDriver::Release() {
  std::size_t written = 0;
  return port_->Write(&kCycleStart, 1, &written);
}

bool GrblDriver::IsAnswer(const std::string& line) const {
  return line == "ok" || StartsWith(line, "error:") || IsAlarm(line);
}

bool GrblDriver::IsAlarm(const std::string& line) const { return StartsWith(line, "ALARM:"); }

PlotterDriver::Result GrblDriver::Unlock(Deadline deadline) {
  std::size_t written = 0;
  Result r = port_->WriteBy("\x18", 1, deadline, &written);
  std::string line;
  if (r == SerialPort::kOk)
    r = port_->Await([](const std::string& l) { return StartsWith(l, "Grbl"); }, deadline,
                     SerialPort::kUnstoppable, &line);
  if (r == SerialPort::kOk) r = port_->WriteBy("$X\n", 3, deadline, &written);
  if (r == SerialPort::kOk)
    r = port_->Await([](const std::string& l) { return l == "ok"; }, deadline,
                     SerialPort::kUnstoppable, &line);
  last_ = '\n';
  return r;
}

}  // namespace vdplot
