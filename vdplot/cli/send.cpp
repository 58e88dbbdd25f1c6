// vdplot send: the plot to a plotter on a serial device, with a progress bar.
// HP-GL goes in small paced pieces, watching XOFF or asking the plotter's
// free buffer (ESC . B); G-code and EBB commands stream within the
// controller's input buffer, each answered. Space pauses after the stroke,
// Ctrl+C stops with the pen raised; a journal lets --resume go on.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/journal.h"
#include "vdplot/plotter/motion.h"
#include "vdplot/plotter/serial.h"
#include "vdplot/plotter/time.h"
#include "vdplot/write/exports.h"

namespace vdplot {

namespace {

double NowSeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// The bar on the standard error, redrawn at most ten times a second.
class ProgressBar {
 public:
  ProgressBar(bool shown, double total_s) : shown_(shown), total_s_(total_s) {
    start_ = last_ = NowSeconds();
  }
  // `done_s`: the model's time of what is done. Time paused is not counted.
  void Show(double done_s, bool force = false) {
    if (!shown_) return;
    double now = NowSeconds();
    if (!force && now - last_ < 0.1) return;
    last_ = now;
    double f = total_s_ > 0 ? done_s / total_s_ : 1;
    if (f > 1) f = 1;
    double elapsed = now - start_ - paused_s_;
    // The model's time left, corrected by how its time so far compared
    // with the time taken.
    double left = total_s_ - done_s;
    if (elapsed > 5 && done_s > 1) left *= elapsed / done_s;
    constexpr int kWidth = 30;
    int filled = static_cast<int>(f * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '-');
    // The same width every time, so a shorter time leaves nothing of a longer one.
    std::string time_left = FormatDuration(left) + " left";
    std::fprintf(stderr, "\r[%s] %3d%%  %-20s", bar.c_str(), static_cast<int>(f * 100),
                 time_left.c_str());
    std::fflush(stderr);
  }
  void Paused(double seconds) { paused_s_ += seconds; }
  void End() {
    if (shown_) std::fputc('\n', stderr);
  }

 private:
  bool shown_;
  double total_s_, start_, last_, paused_s_ = 0;
};

// The longest the last words of a stop wait for the plotter: long enough for
// one that works, short for one that is stuck. Answers still due get a part
// of it first.
constexpr double kStopGrace = 1.0;
constexpr double kDueAnswersGrace = 0.4;
// HP-GL goes in pieces this small: at most one follows an XOFF.
constexpr std::size_t kHpglPiece = 16;
// GRBL's input buffer holds 128 bytes; EBB's commands queue in less.
constexpr std::size_t kGrblBuffer = 127;
constexpr std::size_t kEbbBuffer = 64;
// How long an HP-GL plotter has to answer ESC . B before it is taken for one
// that does not.
constexpr double kHandshakeProbe = 0.3;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsGrblAnswer(const std::string& line) {
  return line == "ok" || StartsWith(line, "error:") || StartsWith(line, "ALARM:");
}

bool IsEbbAnswer(const std::string& line) { return line == "OK" || StartsWith(line, "!"); }

bool IsNumber(const std::string& line) {
  return !line.empty() && line.size() < 10 &&
         std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sends the plotter's instructions: HP-GL within the plotter's free buffer
// when it tells it; G-code and EBB commands while the controller's buffer
// has room for them, counting what is unanswered.
class Sender {
 public:
  Sender(SerialPort* port, Language language, Flow flow)
      : port_(port), language_(language), flow_(flow) {}

  // GRBL: an empty line answered by "ok" shows it listens; a banner after a
  // reset on opening asks for another. EBB: its version. HP-GL: whether the
  // plotter tells its free buffer.
  SerialPort::Result Wake() {
    if (language_ == Language::kHpgl) return Probe();
    if (language_ == Language::kEbb) {
      std::string version;
      SerialPort::Result r = WriteAll("V\r");
      if (r == SerialPort::kOk)
        r = port_->Await([](const std::string& l) { return !l.empty(); },
                         Deadline::In(port_->Timeout()), SerialPort::kStoppable, &version);
      if (r == SerialPort::kOk) version_ = Visible(version);
      return r;
    }
    Deadline deadline = Deadline::In(port_->Timeout());
    auto is_answer = [](const std::string& line) { return line == "ok" || StartsWith(line, "Grbl"); };
    for (;;) {
      SerialPort::Result r = WriteAll("\n");
      std::string line;
      if (r == SerialPort::kOk) r = port_->Await(is_answer, deadline, SerialPort::kStoppable, &line);
      if (r != SerialPort::kOk) return r;
      if (line == "ok") return r;
    }
  }

  // One whole instruction with its line end.
  SerialPort::Result Send(std::string_view text) {
    ++lines_;
    if (language_ == Language::kHpgl) {
      SerialPort::Result r = free_ > 0 || handshake_ ? SendCounted(text) : Write(text);
      if (r == SerialPort::kOk) done_lines_ = lines_;
      return r;
    }
    std::size_t room = language_ == Language::kGcode ? kGrblBuffer : kEbbBuffer;
    while (!due_.empty() && in_flight_ + text.size() > room) {
      SerialPort::Result r = AwaitOne(Deadline::In(port_->Timeout()), SerialPort::kStoppable);
      if (r != SerialPort::kOk) return r;
    }
    SerialPort::Result r = Write(text);
    if (unsent_.empty()) {
      due_.push_back(text.size());
      in_flight_ += text.size();
    }
    return r;
  }

  // Every answer due, and the line carried all.
  SerialPort::Result Finish(double timeout_s) {
    while (!due_.empty()) {
      SerialPort::Result r = AwaitOne(Deadline::In(port_->Timeout()), SerialPort::kStoppable);
      if (r != SerialPort::kOk) return r;
    }
    return port_->Drain(Deadline::In(timeout_s), SerialPort::kStoppable);
  }

  // The one way a send ends early: the piece cut off finished, the stroke
  // ended and the pen raised (and put away), within a short grace whatever
  // the signals. What the pen did, in words.
  std::string Stop(const PlotterWriter& writer) {
    Deadline deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
    // A device that took nothing when the stop came holds what follows unsent.
    bool stuck = port_->Blocked();
    SerialPort::Result r = SerialPort::kOk;
    if (!unsent_.empty()) r = WriteRest(unsent_, deadline);  // the instruction begun
    if (r == SerialPort::kOk && !due_.empty() && !alarm_) {
      // The answers still due first, if they come.
      Deadline due = Deadline::In(std::min(kDueAnswersGrace, port_->Timeout()));
      while (!due_.empty() && AwaitOne(due, SerialPort::kUnstoppable) == SerialPort::kOk) {
      }
      deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
    }
    if (r == SerialPort::kOk && alarm_) r = Unlock(deadline);
    bool inside = last_ != '\n' && last_ != '\r';
    due_.clear();
    // The stop's own lines confirm nothing of the plot.
    const uint64_t confirmed = done_lines_;
    std::string stop = writer.StopText(inside);
    if (r == SerialPort::kOk) r = WriteRest(stop, deadline);
    if (r != SerialPort::kOk || (stuck && language_ == Language::kHpgl))
      return "the pen could not be raised";
    if (language_ != Language::kHpgl) {
      for (char c : stop)
        if (c == '\n' || c == '\r') due_.push_back(0);
      while (!due_.empty() && r == SerialPort::kOk) r = AwaitOne(deadline, SerialPort::kUnstoppable);
    } else {
      r = port_->Drain(deadline, SerialPort::kUnstoppable);
    }
    done_lines_ = confirmed;
    return r == SerialPort::kOk ? "the pen is raised" : "the pen-up command was sent, unanswered";
  }

  const std::string& Refusal() const { return refusal_; }
  uint64_t RefusedLine() const { return refused_line_; }
  uint64_t Lines() const { return lines_; }
  // Lines the plotter has confirmed: answered, or (HP-GL) taken.
  uint64_t DoneLines() const { return done_lines_; }
  bool Handshake() const { return handshake_; }
  const std::string& Version() const { return version_; }

 private:
  // HP-GL's own handshake: ESC . B asks for the free buffer space.
  SerialPort::Result Probe() {
    if (flow_ == Flow::kRtsCts) return SerialPort::kOk;
    std::size_t free = 0;
    SerialPort::Result r = AskFree(Deadline::In(std::min(kHandshakeProbe, port_->Timeout())), &free);
    if (r == SerialPort::kTimeout) return SerialPort::kOk;  // a plotter that does not answer
    if (r == SerialPort::kOk) {
      handshake_ = true;
      free_ = free;
    }
    return r;
  }

  SerialPort::Result AskFree(Deadline deadline, std::size_t* free) {
    SerialPort::Result r = WriteAll("\x1b.B");
    std::string answer;
    if (r == SerialPort::kOk) r = port_->Await(IsNumber, deadline, SerialPort::kStoppable, &answer);
    if (r == SerialPort::kOk) *free = static_cast<std::size_t>(std::stoul(answer));
    return r;
  }

  // No more than the plotter said it has room for, then asked again.
  SerialPort::Result SendCounted(std::string_view text) {
    while (!text.empty()) {
      if (free_ < kHpglPiece && free_ < text.size()) {
        SerialPort::Result r = AskFree(Deadline::In(port_->Timeout()), &free_);
        if (r != SerialPort::kOk) return r;
        if (free_ < kHpglPiece && free_ < text.size()) {
          // Full: a moment for it to draw.
          pollfd none{-1, 0, 0};
          ::poll(&none, 0, 10);
          continue;
        }
      }
      std::size_t n = std::min(free_, text.size());
      SerialPort::Result r = Write(text.substr(0, n));
      if (r != SerialPort::kOk) {
        // The rest of the instruction is owed too.
        unsent_ += std::string(text.substr(n));
        return r;
      }
      free_ -= n;
      text.remove_prefix(n);
    }
    return SerialPort::kOk;
  }

  SerialPort::Result Write(std::string_view text) {
    std::size_t written = 0;
    SerialPort::Result r = port_->Write(text.data(), text.size(), &written);
    Took(text, written);
    return r;
  }

  SerialPort::Result WriteAll(const char* text) {
    std::size_t written = 0;
    return port_->Write(text, std::strlen(text), &written);
  }

  SerialPort::Result WriteRest(std::string text, Deadline deadline) {
    std::size_t written = 0;
    SerialPort::Result r = port_->WriteBy(text.data(), text.size(), deadline, &written);
    Took(text, written);
    return r;
  }

  // Keeps account of what the plotter took of `text`: a piece it took none
  // of is left out, one it took part of must be finished.
  void Took(std::string_view text, std::size_t written) {
    if (written > 0) last_ = text[written - 1];
    unsent_.assign(written > 0 ? text.substr(written) : std::string_view());
  }

  // The next answer: "ok" (EBB "OK") for the oldest line due; a refusal or
  // an alarm ends the send.
  SerialPort::Result AwaitOne(Deadline deadline, SerialPort::Stop stop) {
    std::string answer;
    auto is_answer = language_ == Language::kGcode ? IsGrblAnswer : IsEbbAnswer;
    SerialPort::Result r = port_->Await(is_answer, deadline, stop, &answer);
    if (r != SerialPort::kOk) return r;
    uint64_t line = done_lines_ + 1;
    if (StartsWith(answer, "ALARM:")) {
      alarm_ = true;
    } else {
      in_flight_ -= due_.front();
      due_.pop_front();
      ++done_lines_;
      if (answer == "ok" || answer == "OK") return SerialPort::kOk;
    }
    if (refusal_.empty()) {
      refusal_ = Visible(answer);
      refused_line_ = line;
    }
    return SerialPort::kGone;
  }

  // GRBL after an alarm takes no G-code: a soft reset, then $X.
  SerialPort::Result Unlock(Deadline deadline) {
    std::size_t written = 0;
    SerialPort::Result r = port_->WriteBy("\x18", 1, deadline, &written);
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

  SerialPort* port_;
  Language language_;
  Flow flow_;
  std::string refusal_, version_;
  uint64_t refused_line_ = 0;
  std::string unsent_;  // the rest of an instruction the plotter did not take
  char last_ = '\n';    // the last byte it took
  std::deque<std::size_t> due_;  // bytes of each line not yet answered
  std::size_t in_flight_ = 0;
  uint64_t lines_ = 0, done_lines_ = 0;
  bool alarm_ = false;
  bool handshake_ = false;  // HP-GL: the plotter tells its free buffer
  std::size_t free_ = 0;
};

// GRBL's real-time cycle start: it ends the hold of an M0.
constexpr char kCycleStart = '~';

// The terminal on the standard input, keys read one by one (Ctrl+C still a
// signal) while it lives.
class Keys {
 public:
  Keys() {
    terminal_ = ::isatty(0) == 1 && ::tcgetattr(0, &saved_) == 0;
    if (!terminal_) return;
    termios t = saved_;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &t);
  }
  ~Keys() {
    if (terminal_) ::tcsetattr(0, TCSANOW, &saved_);
  }
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;
  bool Terminal() const { return terminal_; }
  // A key pressed, or 0; waits up to `ms`.
  char Next(int ms) const {
    if (!terminal_) return 0;
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return 0;
    char c = 0;
    return ::read(0, &c, 1) == 1 ? c : 0;
  }
  // Waits for `key` (or Enter for '\n'); false at a stop signal.
  bool WaitFor(char key) const {
    for (;;) {
      if (StopSignals::Requested()) return false;
      char c = Next(50);
      if (c == key || (key == '\n' && c == '\r')) return true;
    }
  }

 private:
  bool terminal_ = false;
  termios saved_{};
};

bool IsPause(std::string_view instruction) {
  return instruction.size() >= 3 && instruction.compare(0, 2, "M0") == 0 &&
         (instruction[2] == ' ' || instruction[2] == '\n');
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "vdplot send: %s\n", message.c_str());
  return status;
}

std::string PenList(const std::vector<int32_t>& pens) {
  std::string list;
  for (int32_t p : pens) list += (list.empty() ? "" : " ") + std::to_string(p);
  return list;
}

// Where a send begins: the first command sent, and the pen and place
// before it.
struct Start {
  uint64_t command = 0;  // 0: from the beginning
  int32_t pen = -1;
  int32_t x = 0, y = 0;
  uint64_t stroke = 0;  // strokes before it
};

// The start of stroke `from` (1 the first).
Start StrokeStart(PlotReader* reader, uint64_t from) {
  Start start;
  PenState state;
  Figures f;
  PlotCommand c;
  uint64_t index = 0;
  while (reader->Next(&c) == 1) {
    if (c.op == PlotOp::kDraw && !state.drawing && f.strokes + 1 == from) {
      start = Start{index, state.pen, state.x, state.y, f.strokes};
      return start;
    }
    Track(c, &state, &f);
    ++index;
  }
  start.command = index;
  start.stroke = f.strokes;
  return start;
}

// The place after command `done` (counted from 1).
Start AfterCommand(PlotReader* reader, uint64_t done) {
  PenState state;
  Figures f;
  PlotCommand c;
  for (uint64_t index = 0; index < done && reader->Next(&c) == 1; ++index) Track(c, &state, &f);
  return Start{done, state.pen, state.x, state.y, f.strokes};
}

}  // namespace

int RunSend(const CommandLine& line) {
  if (line.files.empty() || line.files.size() > 2) {
    std::fprintf(stderr, "vdplot send: give the plot file and, if you like, the device\n");
    return 1;
  }
  PlotSettings settings;
  InputOptions input_options;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("send", line, settings, &input_options))
    return 1;
  std::string device = line.files.size() == 2 ? line.files[1] : settings.device;
  if (device.empty()) {
    std::fprintf(stderr,
                 "vdplot send: no plotter named: give its device or run vdplot setup\n");
    return 1;
  }
  const Language language = settings.language;
  const bool grbl = language == Language::kGcode;
  PenTable pens;
  std::string error;
  if (!(language == Language::kHpgl ? HpglPenTable(settings.pens, &pens, &error)
                                    : ParsePenTable(settings.pens, &pens, &error)))
    return Fail(error, 1);
  uint64_t from_stroke = 0;
  for (const auto& [name, value] : line.options)
    if (name == "--from") {
      char* end = nullptr;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 1 || value[0] == '-')
        return Fail("--from takes a stroke number, 1 for the first", 1);
      from_stroke = n;
    }
  bool resume = HasOption(line, "--resume");
  if (resume && from_stroke > 0) return Fail("--resume and --from exclude each other", 1);

  // The whole file is read once first: a bad line stops it before the pen moves.
  const std::string& input = line.files[0];
  if (input == "-") return Fail("send needs a plot file, not the standard input", 1);
  InputSource drawing;
  Figures total;
  uint64_t identity = 0;
  {
    PlotReader first;
    if (!drawing.Open(input, input_options, &error) || !drawing.OpenReader(&first, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    PlotIdentity id;
    PenState state;
    PlotCommand c;
    int r;
    while ((r = first.Next(&c)) == 1) {
      Measure(c, &state, &total);
      id.Add(c);
    }
    if (r < 0) {
      std::fprintf(stderr, "%s\n", first.Error().c_str());
      return 2;
    }
    identity = id.Value();
  }

  // Pens: an HP-GL plotter holds pen_count of them; beyond, a pause by hand
  // when asked for, else the plot is refused.
  bool explicit_policy = HasOption(line, "--pen-change");
  bool hand_changes = language != Language::kHpgl;
  if (language == Language::kHpgl) {
    std::vector<int32_t> beyond;
    for (int32_t p : total.pens)
      if (pens[static_cast<std::size_t>(p)] > settings.pen_count) beyond.push_back(pens[static_cast<std::size_t>(p)]);
    if (!beyond.empty() && !explicit_policy)
      return Fail("the plot uses plotter pens " + PenList(beyond) + ", the plotter holds " +
                      std::to_string(settings.pen_count) +
                      ": map them with --pens (such as " + std::to_string(beyond[0]) +
                      ":1) or ask for a pause at each pen change with --pen-change wait",
                  1);
    if (!beyond.empty()) {
      hand_changes = true;
      for (int32_t& p : pens)
        if (p > settings.pen_count) p = (p - 1) % settings.pen_count + 1;
    }
  }
  Keys keys;
  bool needs_hand = hand_changes && (grbl ? !total.pens.empty() : total.pens.size() > 1);
  if (needs_hand && settings.pen_change == PenChange::kWait && !keys.Terminal())
    return Fail("the plot changes pens by hand and no terminal can answer: give --pen-change "
                "continue (one pen for all) or stop (--resume goes on after each)",
                1);

  // Where it begins.
  std::string journal_path = JournalPath(identity);
  Start start;
  if (resume || from_stroke > 0) {
    PlotReader skip;
    if (!drawing.OpenReader(&skip, &error)) return Fail(error, 2);
    if (resume) {
      Journal journal;
      if (!ReadJournal(journal_path, &journal, &error)) return Fail(error, 1);
      if (journal.done) return Fail("this plot was sent to its end: nothing to resume", 1);
      start = AfterCommand(&skip, journal.command);
    } else {
      start = StrokeStart(&skip, from_stroke);
      if (start.stroke + 1 < from_stroke || start.command >= total.lines)
        return Fail("the plot has " + std::to_string(total.strokes) + " strokes", 1);
    }
    TextOut where;
    where.PutMm(start.x, true);
    where.PutChar(',');
    where.PutMm(start.y, true);
    std::fprintf(stderr, "vdplot send: going on from stroke %llu of %llu, the pen raised to %s mm\n",
                 static_cast<unsigned long long>(start.stroke + 1),
                 static_cast<unsigned long long>(total.strokes), std::string(where.View()).c_str());
  }

  // Readers one after the other: they share the file's place.
  double total_s = 0;
  {
    PlotReader timed;
    if (drawing.OpenReader(&timed, &error)) EstimatePlot(&timed, settings, pens, &total_s);
  }
  PlotReader reader;
  if (!drawing.OpenReader(&reader, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  StopSignals signals;
  SerialPort port;
  if (!port.Open(device, settings.baud, settings.flow, settings.timeout))
    return Fail(port.Error(), 3);
  if (language == Language::kHpgl) port.PaceWrites(kHpglPiece);

  std::unique_ptr<PlotterWriter> writer = MakeWriter(settings, pens);
  Sender sender(&port, language, settings.flow);
  ProgressBar bar(::isatty(2) == 1 || HasOption(line, "--progress"), total_s);
  PlotTimer timer(settings);
  Journal journal{identity, Visible(input), start.command, false};
  JournalKeeper keeper(journal_path);
  // Lines sent when each command's instructions were all out: the plotter's
  // confirmations tell how far the journal may go.
  std::deque<std::pair<uint64_t, uint64_t>> ends;  // lines, commands done
  auto note_done = [&](bool now) {
    while (!ends.empty() && ends.front().first <= sender.DoneLines()) {
      journal.command = ends.front().second;
      ends.pop_front();
    }
    keeper.Keep(journal, now);
  };

  // Sends what the writer has made, instruction by instruction.
  TextOut text;
  bool first_selection = true;
  auto flush = [&]() {
    std::string_view v = text.View();
    SerialPort::Result r = SerialPort::kOk;
    std::size_t at = 0;
    while (at < v.size() && r == SerialPort::kOk) {
      std::size_t end = v.find_first_of("\r\n", at);
      end = end == std::string_view::npos ? v.size() : end + 1;
      std::string_view instruction = v.substr(at, end - at);
      r = sender.Send(instruction);
      at = end;
      if (r == SerialPort::kOk && grbl && IsPause(instruction)) {
        // GRBL holds at the M0 once it gets there: everything before it answered.
        r = sender.Finish(settings.timeout);
        if (r == SerialPort::kOk && settings.pen_change == PenChange::kWait && keys.Terminal()) {
          std::size_t open = instruction.find('('), close = instruction.find(')');
          std::string what = open != std::string_view::npos && close > open
                                 ? std::string(instruction.substr(open + 1, close - open - 1))
                                 : "the next pen";
          std::fprintf(stderr, "\nvdplot send: put in %s, then press Enter (Ctrl+C stops)\n", what.c_str());
          double paused = NowSeconds();
          if (!keys.WaitFor('\n')) r = SerialPort::kStopped;
          bar.Paused(NowSeconds() - paused);
        }
        std::size_t written = 0;
        if (r == SerialPort::kOk) r = port.Write(&kCycleStart, 1, &written);
      }
    }
    text.Clear();
    return r;
  };
  // The pen up and every answer in: the plotter waits there.
  auto halt = [&]() {
    writer->Lift(&text);
    SerialPort::Result r = flush();
    if (r == SerialPort::kOk) r = sender.Finish(settings.timeout);
    note_done(true);
    return r;
  };

  SerialPort::Result result = sender.Wake();
  writer->Begin(&text);
  if (result == SerialPort::kOk) result = flush();
  PlotCommand c;
  int read = 1;
  uint64_t index = 0;
  bool pen_stop = false;
  int32_t held_pen = -1;  // the plotter pen in, by this send
  PenState state;
  if (start.command > 0 && result == SerialPort::kOk) {
    // Up to the place where it goes on, without drawing.
    while (index < start.command && (read = reader.Next(&c)) == 1) {
      Track(c, &state, &total);
      ++index;
    }
    if (start.pen >= 0) writer->Command(PlotCommand{PlotOp::kPen, start.pen, 0, 0}, &text);
    held_pen = start.pen >= 0 ? pens[static_cast<std::size_t>(start.pen)] : -1;
    first_selection = start.pen < 0;
    writer->Command(PlotCommand{PlotOp::kMove, 0, start.x, start.y}, &text);
    result = flush();
    ends.emplace_back(sender.Lines(), index);
  }
  while (result == SerialPort::kOk && !StopSignals::Requested() && (read = reader.Next(&c)) == 1) {
    bool stroke_ended = c.op != PlotOp::kDraw;
    if (c.op == PlotOp::kPen || (c.op == PlotOp::kDraw && held_pen < 0)) {
      int32_t next = pens[static_cast<std::size_t>(c.op == PlotOp::kPen ? c.pen : 1)];
      bool change = next != held_pen;
      if (change && hand_changes && !first_selection && settings.pen_change == PenChange::kStop) {
        result = halt();
        pen_stop = result == SerialPort::kOk;
        journal.command = index + 1;  // the change is done by hand: --resume starts with the new pen
        if (pen_stop) std::fprintf(stderr, "\nvdplot send: stopped for the change to pen %d\n", next);
        break;
      }
      if (change && hand_changes && !grbl && !first_selection &&
          settings.pen_change == PenChange::kWait) {
        result = halt();
        if (result != SerialPort::kOk) break;
        std::fprintf(stderr, "\nvdplot send: put in pen %d, then press Enter (Ctrl+C stops)\n", next);
        double paused = NowSeconds();
        if (!keys.WaitFor('\n')) result = SerialPort::kStopped;
        bar.Paused(NowSeconds() - paused);
        if (result != SerialPort::kOk) break;
      }
      if (change) first_selection = false;
      held_pen = next;
    }
    // Space: a pause once the stroke is done.
    if (stroke_ended && keys.Next(0) == ' ') {
      result = halt();
      if (result != SerialPort::kOk) break;
      std::fprintf(stderr, "\nvdplot send: paused with the pen up; Space goes on, Ctrl+C stops\n");
      double paused = NowSeconds();
      if (!keys.WaitFor(' ')) result = SerialPort::kStopped;
      bar.Paused(NowSeconds() - paused);
      if (result != SerialPort::kOk) break;
    }
    writer->Command(c, &text);
    timer.Add(c, text.Size());
    Track(c, &state, &total);
    result = flush();
    ++index;
    ends.emplace_back(sender.Lines(), index);
    note_done(false);
    bar.Show(timer.Seconds());
  }
  if (result == SerialPort::kOk && StopSignals::Requested()) result = SerialPort::kStopped;
  int status = 0;
  if (result == SerialPort::kOk && read < 0) {  // the file changed since the first reading
    std::fprintf(stderr, "%s\n", reader.Error().c_str());
    status = 2;
  }
  if (result == SerialPort::kOk && status == 0 && !pen_stop) {
    writer->End(&text);
    result = flush();
    // Done only once the device has sent it all and every answer came.
    if (result == SerialPort::kOk) result = sender.Finish(settings.timeout);
    if (result == SerialPort::kOk) bar.Show(total_s, true);
  }
  bar.End();
  if (!pen_stop) note_done(true);

  if (result != SerialPort::kOk || status != 0 || pen_stop) {
    std::string failure = port.Error();
    std::string pen = sender.Stop(*writer);
    if (!sender.Refusal().empty()) {
      status = Fail("the plotter refused line " + std::to_string(sender.RefusedLine()) + " (" +
                        sender.Refusal() + "); " + pen,
                    3);
    } else if (pen_stop) {
      std::fprintf(stderr, "vdplot send: %s; put the pen in, then vdplot send %s --resume\n",
                   pen.c_str(), Visible(input).c_str());
    } else if (result == SerialPort::kStopped) {
      status = Fail("stopped after " + std::to_string(sender.Lines()) + " lines (" +
                        StopSignals::Name() + "); " + pen + "; --resume goes on",
                    130);
    } else if (result != SerialPort::kOk) {
      status = Fail(failure + "; " + pen, 3);
    } else {
      std::fprintf(stderr, "vdplot send: %s\n", pen.c_str());
    }
    note_done(true);  // with the answers that came during the stop
  } else {
    journal.done = true;
    keeper.Keep(journal, true);
    std::fprintf(stderr, "vdplot send: %llu lines sent to %s\n",
                 static_cast<unsigned long long>(sender.Lines()), Visible(device).c_str());
  }
  port.Close();
  return status;
}

}  // namespace vdplot
