#include "vdplot/plotter/stream.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "vdplot/model/output.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/journal.h"
#include "vdplot/plotter/time.h"

namespace vdplot {

namespace {

using Result = SerialPort::Result;
constexpr Result kOk = SerialPort::kOk;

void Say(const std::string& what) { std::fprintf(stderr, "vdplot send: %s\n", what.c_str()); }

// Whether `c` takes a pen (a pen selection, or a line drawn before any):
// *pen the plotter pen.
bool TakesPen(const PlotCommand& c, int32_t held, const PenPlan& plan, int32_t* pen) {
  if (c.op != PlotOp::kPen && !(c.op == PlotOp::kDraw && held < 0)) return false;
  *pen = plan.pens[static_cast<std::size_t>(c.op == PlotOp::kPen ? c.pen : 1)];
  return true;
}

class Stream {
 public:
  Stream(const SendJob& job, const Keys& keys, SerialPort* port)
      : job_(job),
        s_(*job.settings),
        keys_(keys),
        port_(port),
        driver_(MakeDriver(s_, port)),
        clock_(s_, job.pens.pens),
        bar_(::isatty(2) == 1 || job.progress, 0),
        pause_(&bar_),
        keeper_(JournalPath(job.identity),
                Journal{job.identity, Visible(job.file), job.start.command, false}) {}

  SendEnd Run();

 private:
  Result Begin();
  // The plot's time, on the axes the controller told where it did.
  void Time(MachineLimits told);
  Result ChangePen(const PlotCommand& c, bool* stopped);
  Result PauseIfAsked();
  Result SendCommand(const PlotCommand& c);
  Result Finish();
  SendEnd Conclude(Result result, bool bad_input, bool pen_stop);
  Result Flush();
  void Record(const PlotCommand& c);
  Result Pace(double before_s, std::size_t bytes);
  void JournalTheStop();
  Result Halt();
  Result Hold(const std::string& what, char key);
  Result AwaitPen(const std::string& pen);

  const SendJob& job_;
  const PlotSettings& s_;
  const Keys& keys_;
  SerialPort* port_;
  std::unique_ptr<PlotterDriver> driver_;
  PlotClock clock_;  // its writer makes what is sent
  PlotReader reader_;  // opened once the plot is timed
  ProgressBar bar_;
  PauseNotice pause_;
  JournalKeeper keeper_;
  TextOut text_;  // instructions made, not yet sent
  // The commands sent lately, with where each began: where the plotter
  // says it stopped tells which of them it drew.
  struct SentCommand {
    PlotCommand c;
    int32_t from_x, from_y;
    uint64_t index;  // counted from 1
    uint64_t lines;  // the lines sent once its own were out
  };
  std::deque<SentCommand> recent_;
  // Paced by the time model: the bytes of the commands the plotter may not
  // have drawn yet, with the model's time at the end of each.
  std::deque<std::pair<double, std::size_t>> paced_;
  std::size_t paced_bytes_ = 0;
  double pace_origin_ = 0;  // the real time the model's 0 stands for
  int32_t x_ = 0, y_ = 0;  // where the last command sent leaves the pen
  uint64_t index_ = 0;  // commands sent, or passed over to the start
  int32_t held_pen_ = -1;  // the plotter pen in, by this send
  bool first_selection_ = true;
  double total_s_ = 0;  // the plot's time, as shown
};

SendEnd Stream::Run() {
  // Changed by hand, the first pen is put in before the start.
  const SendStart& start = job_.start;
  int32_t first = start.pen >= 0 ? job_.pens.pens[static_cast<std::size_t>(start.pen)] : job_.pens.first;
  if (job_.pens.by_hand && first >= 0) Say("pen " + std::to_string(first) + " goes in before the start");
  port_->OnPause([this](const char* why, double seconds) { pause_.Show(why, seconds); });
  Result result = Begin();
  PlotCommand c;
  int read = 1;
  bool pen_stop = false;
  while (result == kOk && !StopSignals::Requested() && (read = reader_.Next(&c)) == 1) {
    result = ChangePen(c, &pen_stop);
    if (result != kOk || pen_stop) break;
    // Space: a pause once the stroke is done.
    if (c.op != PlotOp::kDraw) result = PauseIfAsked();
    if (result != kOk) break;
    result = SendCommand(c);
  }
  if (result == kOk && StopSignals::Requested()) result = SerialPort::kStopped;
  bool bad_input = result == kOk && read < 0;  // the file changed since the first reading
  if (bad_input) std::fprintf(stderr, "%s\n", reader_.Error().c_str());
  if (result == kOk && !bad_input && !pen_stop) result = Finish();
  pause_.Show("", -1);
  port_->OnPause(nullptr);
  bar_.End();
  if (!pen_stop) keeper_.Confirmed(driver_->DoneLines(), true);
  return Conclude(result, bad_input, pen_stop);
}

void Stream::Time(MachineLimits told) {
  clock_.UseLimits(told);
  PlotReader timed;  // closed before the plot's own reader opens: they share the file's place
  std::string error;
  double seconds = 0;
  if (!job_.open_plot(&timed, &error)) return;
  // A bad line ends the send there: the time is up to it.
  EstimatePlot(&timed, s_, job_.pens.pens, &seconds, told);
  total_s_ = seconds;
  bar_.SetTotal(total_s_);
}

// The plotter woken and started, the plot opened; a send that goes on
// comes to its place with the pen up, the pen it left in.
Result Stream::Begin() {
  const SendStart& start = job_.start;
  Result r = driver_->Wake();
  Time(driver_->ControllerLimits());  // the moves as the controller makes them
  std::string error;
  job_.open_plot(&reader_, &error);  // a failure is the reader's, said at its first command
  bar_.Show(0, true);
  if (r == kOk && !driver_->Confirms())
    Say("the plotter answers no ESC . B and --flow none has no handshake: sent at the pace of the "
        "time model, slower by a tenth; give --flow xonxoff or rtscts if it has one");
  clock_.Begin(&text_);
  if (r == kOk) r = Flush();
  if (start.command == 0 || r != kOk) return r;
  PlotCommand c;
  while (index_ < start.command && reader_.Next(&c) == 1) ++index_;
  if (start.pen >= 0) clock_.Add(PlotCommand{PlotOp::kPen, start.pen, 0, 0}, &text_);
  held_pen_ = start.pen >= 0 ? job_.pens.pens[static_cast<std::size_t>(start.pen)] : -1;
  first_selection_ = start.pen < 0;
  clock_.Add(PlotCommand{PlotOp::kMove, 0, start.x, start.y}, &text_);
  x_ = start.x;
  y_ = start.y;
  r = Flush();
  keeper_.Sent(driver_->Lines(), index_);
  return r;
}

// Before a command that takes a pen: a change by hand ends the send there
// (stop: *stopped), or waits with the pen up and the plotter still for
// Enter (wait).
Result Stream::ChangePen(const PlotCommand& c, bool* stopped) {
  int32_t next = 0;
  if (!TakesPen(c, held_pen_, job_.pens, &next)) return kOk;
  bool change = next != held_pen_;
  bool by_hand = change && job_.pens.by_hand && !first_selection_;
  if (by_hand && s_.pen_change == PenChange::kStop) {
    Result r = Halt();
    *stopped = r == kOk;
    keeper_.GoOnAt(index_ + 1);  // the change is done by hand: --resume starts with the new pen
    if (*stopped) std::fprintf(stderr, "\nvdplot send: stopped for the change to pen %d\n", next);
    return r;
  }
  if (by_hand && s_.pen_change == PenChange::kWait) {
    Result r = Halt();
    if (r == kOk) r = AwaitPen("pen " + std::to_string(next));
    if (r != kOk) return r;
  }
  if (change) first_selection_ = false;
  held_pen_ = next;
  return kOk;
}

Result Stream::PauseIfAsked() {
  if (keys_.Next(0) != ' ') return kOk;
  Result r = Halt();
  if (r == kOk) r = Hold("paused with the pen up; Space goes on, Ctrl+C stops", ' ');
  return r;
}

Result Stream::SendCommand(const PlotCommand& c) {
  double before = clock_.Seconds();
  clock_.Add(c, &text_);
  const std::size_t bytes = text_.Size();
  Result r = driver_->Confirms() ? kOk : Pace(before, bytes);
  if (r == kOk) r = Flush();
  if (!driver_->Confirms()) {
    paced_.emplace_back(clock_.Seconds(), bytes);
    paced_bytes_ += bytes;
  }
  ++index_;
  Record(c);
  keeper_.Sent(driver_->Lines(), index_);
  keeper_.Confirmed(driver_->DoneLines(), false);
  bar_.Show(clock_.Seconds());
  return r;
}

// The plot's end; done only once the device has sent it all and every
// answer came.
Result Stream::Finish() {
  clock_.End(&text_);
  Result r = Flush();
  if (r == kOk) r = driver_->Finish(s_.timeout);
  if (r == kOk) bar_.Show(total_s_, true);
  return r;
}

SendEnd Stream::Conclude(Result result, bool bad_input, bool pen_stop) {
  if (result == kOk && !bad_input && !pen_stop) {
    keeper_.Done();
    if (driver_->Confirms())
      std::fprintf(stderr, "vdplot send: %llu lines sent to %s\n",
                   static_cast<unsigned long long>(driver_->Lines()), Visible(job_.device).c_str());
    else
      std::fprintf(stderr,
                   "vdplot send: %llu lines written to %s, none confirmed: the plotter tells nothing "
                   "back (--flow none, no answer to ESC . B), so they went at the pace of the time model\n",
                   static_cast<unsigned long long>(driver_->Lines()), Visible(job_.device).c_str());
    return SendEnd::kDone;
  }
  std::string failure = port_->Error();
  std::string pen = driver_->Stop(clock_.Writer());
  SendEnd end = bad_input ? SendEnd::kBadInput : SendEnd::kStoppedForPen;
  if (!driver_->Refusal().empty()) {
    Say("the plotter refused line " + std::to_string(driver_->RefusedLine()) + " (" +
        driver_->Refusal() + "); " + pen);
    end = SendEnd::kFailed;
  } else if (pen_stop) {
    Say(pen + "; put the pen in, then vdplot send " + Visible(job_.file) + " --resume");
  } else if (result == SerialPort::kStopped) {
    Say("stopped after " + std::to_string(driver_->Lines()) + " lines (" + StopSignals::Name() +
        "); " + pen + "; --resume goes on");
    end = SendEnd::kStopped;
  } else if (result != kOk) {
    Say(failure + "; " + pen);
    end = SendEnd::kFailed;
  } else {
    Say(pen);
  }
  keeper_.Confirmed(driver_->DoneLines(), true);  // with the answers that came during the stop
  if (!pen_stop) JournalTheStop();
  return end;
}

// A plotter that tells nothing is sent no more than this many bytes it may
// not have drawn yet, by the time model made this much slower.
constexpr std::size_t kPacedRoom = 128;
constexpr double kPaceMargin = 1.1;

// Waits until the bytes the model says the plotter may still hold leave
// room for `bytes` more. After a pause nothing is held: the model's clock
// starts again from now.
Result Stream::Pace(double before_s, std::size_t bytes) {
  for (;;) {
    double now = NowSeconds();
    while (!paced_.empty() && pace_origin_ + paced_.front().first * kPaceMargin <= now) {
      paced_bytes_ -= paced_.front().second;
      paced_.pop_front();
    }
    if (paced_.empty()) pace_origin_ = std::max(pace_origin_, now - before_s * kPaceMargin);
    if (paced_.empty() || paced_bytes_ + bytes <= kPacedRoom) return kOk;
    if (StopSignals::Requested()) return SerialPort::kStopped;
    double wait_s = pace_origin_ + paced_.front().first * kPaceMargin - now;
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, static_cast<int>(std::min(wait_s, 0.05) * 1000) + 1);
  }
}

// Lines the controller may have answered without drawing them yet: its
// planner's moves and a few more.
constexpr uint64_t kAnsweredNotDrawn = 24;
// How far a reported place may lie off the line it is on (steps, rounding).
constexpr double kPlaceTolerance = 30;  // micrometres

void Stream::Record(const PlotCommand& c) {
  recent_.push_back(SentCommand{c, x_, y_, index_, driver_->Lines()});
  if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) {
    x_ = c.x;
    y_ = c.y;
  }
  uint64_t done = driver_->DoneLines();
  while (recent_.size() > 1 && recent_.front().lines + kAnsweredNotDrawn < done) recent_.pop_front();
}

// The first recent move on whose line the plotter stopped is where --resume
// goes on: a stroke cut there from the place it reached. Where the plotter
// tells what was still planned, the moves before are passed over: drawn
// whole, though the place may lie on them too.
void Stream::JournalTheStop() {
  double x_mm = 0, y_mm = 0;
  if (!driver_->StoppedAt(&x_mm, &y_mm)) return;
  const double px = x_mm * 1000, py = y_mm * 1000;
  uint64_t planned = 0, drawn = 0;
  if (driver_->PlannedAtStop(&planned) && driver_->DoneLines() > planned) drawn = driver_->DoneLines() - planned;
  for (const SentCommand& s : recent_) {
    if (s.lines <= drawn) continue;
    if (s.c.op != PlotOp::kMove && s.c.op != PlotOp::kDraw) continue;
    double ax = s.from_x, ay = s.from_y, dx = s.c.x - ax, dy = s.c.y - ay;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    if (std::hypot(ax + t * dx - px, ay + t * dy - py) > kPlaceTolerance) continue;
    // At its end it is done; on the way, a line drawn goes on from there.
    bool done = std::hypot(s.c.x - px, s.c.y - py) <= kPlaceTolerance;
    bool cut = !done && s.c.op == PlotOp::kDraw && t > 0;
    keeper_.StoppedAt(done ? s.index : s.index - 1, cut, static_cast<int32_t>(std::lround(px)),
                      static_cast<int32_t>(std::lround(py)));
    return;
  }
}

// Sends what the writer has made, instruction by instruction.
Result Stream::Flush() {
  std::string_view v = text_.View();
  Result r = kOk;
  std::size_t at = 0;
  while (at < v.size() && r == kOk) {
    std::size_t end = v.find_first_of("\r\n", at);
    end = end == std::string_view::npos ? v.size() : end + 1;
    std::string_view instruction = v.substr(at, end - at);
    r = driver_->Send(instruction);
    at = end;
  }
  text_.Clear();
  return r;
}

// The pen up and every answer in: the plotter waits there.
Result Stream::Halt() {
  clock_.Writer().Lift(&text_);
  Result r = Flush();
  if (r == kOk) r = driver_->Finish(s_.timeout);
  keeper_.Confirmed(driver_->DoneLines(), true);
  return r;
}

Result Stream::Hold(const std::string& what, char key) {
  return HoldForKey(keys_, &bar_, what, key) ? kOk : SerialPort::kStopped;
}

Result Stream::AwaitPen(const std::string& pen) {
  return Hold("put in " + pen + ", then press Enter (Ctrl+C stops)", '\n');
}

}  // namespace

SendEnd DryRun(PlotReader* reader, const SendJob& job) {
  const PlotSettings& s = *job.settings;
  PlotClock clock(s, job.pens.pens);
  TextOut text;
  clock.Begin(&text);
  PlotCommand c;
  uint64_t changes = 0;
  int32_t held = -1;
  // Going on: to the place, the pen up, with the pen left in.
  for (uint64_t index = 0; index < job.start.command && reader->Next(&c) == 1; ++index) {
  }
  if (job.start.command > 0) {
    if (job.start.pen >= 0) {
      clock.Add(PlotCommand{PlotOp::kPen, job.start.pen, 0, 0}, &text);
      held = job.pens.pens[static_cast<std::size_t>(job.start.pen)];
    }
    clock.Add(PlotCommand{PlotOp::kMove, 0, job.start.x, job.start.y}, &text);
  }
  int read;
  while ((read = reader->Next(&c)) == 1) {
    int32_t next = 0;
    if (TakesPen(c, held, job.pens, &next)) {
      if (next != held && held >= 0 && job.pens.by_hand) {
        ++changes;
        std::fprintf(stderr, "vdplot send: --dry-run: a change by hand to pen %d (%s)\n", next,
                     PenChangeName(s.pen_change));
      }
      held = next;
    }
    clock.Add(c, &text);
    std::fwrite(text.View().data(), 1, text.Size(), stdout);
    text.Clear();
  }
  if (read < 0) {
    std::fprintf(stderr, "%s\n", reader->Error().c_str());
    return SendEnd::kBadInput;
  }
  clock.End(&text);
  std::fwrite(text.View().data(), 1, text.Size(), stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "vdplot send: --dry-run: %llu pen changes by hand, %s; nothing sent to %s\n",
               static_cast<unsigned long long>(changes), FormatDuration(clock.Seconds()).c_str(),
               Visible(job.device).c_str());
  return SendEnd::kDone;
}

SendEnd SendPlot(const SendJob& job, const Keys& keys, SerialPort* port) {
  Stream stream(job, keys, port);
  return stream.Run();
}

}  // namespace vdplot
