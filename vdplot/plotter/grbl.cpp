#include "vdplot/plotter/grbl.h"

#include <algorithm>
#include <cstdlib>

namespace vdplot {

namespace {

// GRBL's input buffer holds 128 bytes; its planner 15 moves, Bf: telling
// the free ones.
constexpr std::size_t kGrblBuffer = 127;
constexpr int kPlannerBlocks = 15;
// Real-time bytes: feed hold, status report, soft reset.
constexpr char kFeedHold = '!';
constexpr char kStatus = '?';
constexpr char kReset = '\x18';
// A feed hold slows the machine down within this; the rest of the stop
// takes no longer.
constexpr double kHoldGrace = 5;
// A controller that reports no status at all is not waited for so long.
constexpr double kFirstStatusGrace = 0.3;
// While it slows down its status is asked this often, no faster: a
// controller answers each at once, and a flood of them keeps it busy.
constexpr double kHoldStatusInterval = 0.05;
// Its banner comes at once after a reset, and what it says of a lock.
constexpr double kResetGrace = 0.5;
constexpr double kLockWordsGrace = 0.3;

// The numbers after `key` ("MPos:") in a status report.
bool Field(const std::string& status, const char* key, double* x, double* y) {
  std::size_t at = status.find(key);
  if (at == std::string::npos) return false;
  const char* p = status.c_str() + at + std::string(key).size();
  char* end = nullptr;
  *x = std::strtod(p, &end);
  if (end == p || *end != ',') return false;
  p = end + 1;
  *y = std::strtod(p, &end);
  return end != p;
}

// The value of a "$N=V" line: a positive number, else not taken.
bool SettingValue(const std::string& line, double* value) {
  const char* p = line.c_str() + line.find('=') + 1;
  char* end = nullptr;
  *value = std::strtod(p, &end);
  return end != p && *value > 0 && *value < 1e7;
}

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
    if (line == "ok") return AskSettings(deadline);
  }
}

PlotterDriver::Result GrblDriver::AskSettings(Deadline deadline) {
  Result r = WriteAll("$$\n");
  std::string line;
  // X and Y as the slower of the two; rates in mm/min.
  auto slower = [](double* kept, double value) { *kept = *kept > 0 ? std::min(*kept, value) : value; };
  auto is_answer = [&](const std::string& l) {
    double value = 0;
    if (l.size() < 6 || l[0] != '$' || !SettingValue(l, &value)) return l == "ok" || StartsWith(l, "error:");
    if (StartsWith(l, "$110=") || StartsWith(l, "$111=")) slower(&limits_.xy_rate, value / 60);
    if (StartsWith(l, "$120=") || StartsWith(l, "$121=")) slower(&limits_.xy_accel, value);
    if (StartsWith(l, "$112=")) limits_.z_rate = value / 60;
    if (StartsWith(l, "$122=")) limits_.z_accel = value;
    return false;
  };
  if (r == SerialPort::kOk) r = port_->Await(is_answer, deadline, SerialPort::kStoppable, &line);
  return r;
}

PlotterDriver::Result GrblDriver::Finish(double timeout_s) {
  Result r = SendOwn("G4 P0\n");  // answered once the machine is still
  if (r == SerialPort::kOk) r = AnsweredLines::Finish(timeout_s);
  return r;
}

bool GrblDriver::IsAnswer(const std::string& line) const {
  return line == "ok" || StartsWith(line, "error:") || IsAlarm(line);
}

bool GrblDriver::IsAlarm(const std::string& line) const { return StartsWith(line, "ALARM:"); }

bool GrblDriver::SignOfLife(const std::string& line) {
  if (line.empty() || line[0] != '<') return false;
  status_ = line;
  statuses_ = true;
  Field(line, "WCO:", &wco_x_, &wco_y_);
  return StartsWith(line, "<Run") || StartsWith(line, "<Hold") || StartsWith(line, "<Jog") ||
         StartsWith(line, "<Home");
}

// Asked only of a controller that has reported its status before.
void GrblDriver::Poke() {
  if (statuses_) WriteAll("?");
}

bool GrblDriver::StoppedAt(double* x_mm, double* y_mm) const {
  *x_mm = stopped_x_;
  *y_mm = stopped_y_;
  return stopped_at_known_;
}

bool GrblDriver::PlannedAtStop(uint64_t* lines) const {
  if (planned_at_stop_ < 0) return false;
  *lines = static_cast<uint64_t>(planned_at_stop_);
  return true;
}

bool GrblDriver::HoldStill(Deadline deadline) {
  std::size_t written = 0;
  if (port_->WriteBy(&kFeedHold, 1, deadline, &written) != SerialPort::kOk) return false;
  Deadline first = Deadline::In(kFirstStatusGrace);
  bool heard = false;
  // The answers that come meanwhile still count: lines it has taken.
  auto take = [this](const std::string& l) {
    if (AnswersDue() && !Alarmed() && IsAnswer(l)) Answered(l);
    return !l.empty() && l[0] == '<';
  };
  while (deadline.LeftMs() > 0 && (heard || first.LeftMs() > 0)) {
    Deadline next_question = Deadline::In(kHoldStatusInterval);
    if (port_->WriteBy(&kStatus, 1, deadline, &written) != SerialPort::kOk) return false;
    std::string line;
    Result r = port_->Await(take, Deadline::In(0.25), SerialPort::kUnstoppable, &line);
    if (r == SerialPort::kGone) return false;
    if (r != SerialPort::kOk) continue;
    SignOfLife(line);
    heard = true;
    if (!StartsWith(line, "<Hold:0") && !StartsWith(line, "<Idle")) {
      std::string more;
      if (port_->Await([&](const std::string& l) { take(l); return false; }, next_question,
                       SerialPort::kUnstoppable, &more) == SerialPort::kGone)
        return false;
      continue;
    }
    double x = 0, y = 0;
    if (Field(line, "WPos:", &x, &y)) {
      stopped_at_known_ = true;
    } else if (Field(line, "MPos:", &x, &y)) {
      x -= wco_x_;
      y -= wco_y_;
      stopped_at_known_ = true;
    }
    stopped_x_ = x;
    stopped_y_ = y;
    double free_blocks = 0, free_bytes = 0;
    if (Field(line, "Bf:", &free_blocks, &free_bytes) && free_blocks >= 0 && free_blocks <= kPlannerBlocks)
      planned_at_stop_ = kPlannerBlocks - static_cast<int>(free_blocks);
    return true;
  }
  return false;
}

PlotterDriver::Result GrblDriver::Reset(Deadline deadline) {
  std::size_t written = 0;
  Result r = port_->WriteBy(&kReset, 1, deadline, &written);
  std::string line;
  if (r == SerialPort::kOk)
    r = port_->Await([](const std::string& l) { return StartsWith(l, "Grbl"); }, deadline,
                     SerialPort::kUnstoppable, &line);
  if (r != SerialPort::kOk) return r;
  // Its input and planner are empty now: nothing half sent, nothing due.
  ForgetDue();
  unsent_.clear();
  last_ = '\n';
  return r;
}

GrblDriver::Said GrblDriver::Say(const std::string& line, Deadline deadline, std::string* answer) {
  std::size_t written = 0;
  if (port_->WriteBy(line.data(), line.size(), deadline, &written) != SerialPort::kOk) return kNotSent;
  bool answered = port_->Await([this](const std::string& l) { return IsAnswer(l); }, deadline,
                               SerialPort::kUnstoppable, answer) == SerialPort::kOk;
  return answered ? kAnswered : kUnanswered;
}

std::string GrblDriver::Stop(const PlotterWriter& writer) {
  const bool alarmed = Alarmed();
  // An alarm has stopped the machine already; else the feed is held first,
  // so that the reset keeps the place.
  const bool still = alarmed || HoldStill(Deadline::In(kHoldGrace));
  const uint64_t confirmed = done_lines_;
  Deadline deadline = Deadline::In(std::min(kResetGrace, port_->Timeout()));
  std::string answer;
  if (Reset(deadline) == SerialPort::kOk) {
    // Locked by the alarm, or by a reset while it moved: $X, where it can.
    std::string words;
    Deadline lock = Deadline::In(kLockWordsGrace);
    bool locked = alarmed ||
                  port_->Await([](const std::string& l) { return l.find("'$X' to unlock") != std::string::npos; },
                               lock, SerialPort::kUnstoppable, &words) == SerialPort::kOk;
    if (locked && (Say("$X\n", deadline, &answer) != kAnswered || answer != "ok")) {
      done_lines_ = confirmed;
      return "the pen could not be raised: the controller stays locked (" +
             (alarmed ? AlarmText() : std::string("after the reset")) +
             "); clear the cause at the machine, unlock it ($X, or home it with $H), then "
             "vdplot pen up";
    }
  }
  if (!still) stopped_at_known_ = false;
  deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
  // Where no reset came through, the line begun is ended first.
  Said said = Say(writer.StopText(last_ != '\n' && last_ != '\r'), deadline, &answer);
  done_lines_ = confirmed;
  if (said == kNotSent) return "the pen could not be raised";
  if (said == kUnanswered) return "the pen-up command was sent, unanswered";
  if (answer != "ok") return "the pen could not be raised (" + answer + ")";
  return alarmed ? "unlocked with $X and the pen raised; home the machine before the next plot"
                 : "the pen is raised";
}

}  // namespace vdplot
