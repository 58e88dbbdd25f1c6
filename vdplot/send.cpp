// vdplot send: the plot to a plotter on a serial device, instruction by
// instruction, with a progress bar; Ctrl+C stops between instructions with
// the pen raised. GRBL holds at each M0 (a pen change) until a cycle start:
// vdplot asks for the pen and sends it when Enter is pressed.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "vdplot/commands.h"
#include "vdplot/input_options.h"
#include "vdplot/exports.h"
#include "vdplot/figures.h"
#include "vdplot/output.h"
#include "vdplot/serial.h"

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
  void Show(double done_s, bool force = false) {
    if (!shown_) return;
    double now = NowSeconds();
    if (!force && now - last_ < 0.1) return;
    last_ = now;
    double f = total_s_ > 0 ? done_s / total_s_ : 1;
    if (f > 1) f = 1;
    double elapsed = now - start_;
    // The estimate at first, then what the plotter's pace so far says.
    double left = elapsed > 5 && f > 0.02 ? elapsed * (1 - f) / f : total_s_ - done_s;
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
  void End() {
    if (shown_) std::fputc('\n', stderr);
  }

 private:
  bool shown_;
  double total_s_, start_, last_;
};

// The longest the last words of a stop wait for the plotter: long enough for
// one that works, short for one that is stuck. GRBL's answers still due get
// a part of it first.
constexpr double kStopGrace = 1.0;
constexpr double kDueAnswersGrace = 0.4;

bool IsGrblAnswer(const std::string& line) {
  return line == "ok" || line.compare(0, 6, "error:") == 0 || line.compare(0, 6, "ALARM:") == 0;
}

// Sends the plotter's instructions and, for GRBL, waits for each "ok".
class Sender {
 public:
  Sender(SerialPort* port, bool grbl) : port_(port), grbl_(grbl) {}

  // GRBL: an empty line answered by "ok" shows it listens; a banner after a
  // reset on opening asks for another.
  SerialPort::Result Wake() {
    if (!grbl_) return SerialPort::kOk;
    Deadline deadline = Deadline::In(port_->Timeout());
    auto is_answer = [](const std::string& line) { return line == "ok" || line.compare(0, 4, "Grbl") == 0; };
    for (;;) {
      std::size_t written = 0;
      SerialPort::Result r = port_->Write("\n", 1, &written);
      Took("\n", written);
      std::string line;
      if (r == SerialPort::kOk) r = port_->Await(is_answer, deadline, SerialPort::kStoppable, &line);
      if (r != SerialPort::kOk) return r;
      if (line == "ok") {
        unanswered_ = 0;  // a line lost in the reset has no answer to come
        return r;
      }
    }
  }

  // A piece of an instruction, or a whole one with its line end; GRBL's
  // answer awaited after each line.
  SerialPort::Result Send(std::string_view text) {
    std::size_t written = 0;
    SerialPort::Result r = port_->Write(text.data(), text.size(), &written);
    Took(text, written);
    if (r != SerialPort::kOk || !grbl_) return r;
    return AwaitAnswers(Deadline::In(port_->Timeout()), SerialPort::kStoppable);
  }

  // The one way a send ends early: the piece cut off finished, the stroke
  // ended and the pen raised (and put away), within a short grace whatever
  // the signals. What the pen did, in words.
  std::string Stop(const PlotterWriter& writer) {
    Deadline deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
    SerialPort::Result r = SerialPort::kOk;
    if (!unsent_.empty()) r = WriteRest(unsent_, deadline);  // the piece begun
    // GRBL takes one line after another: the answers still due first, if they come.
    if (r == SerialPort::kOk && grbl_) {
      AwaitAnswers(Deadline::In(std::min(kDueAnswersGrace, port_->Timeout())), SerialPort::kUnstoppable);
      deadline = Deadline::In(std::min(kStopGrace, port_->Timeout()));
    }
    if (r == SerialPort::kOk) r = WriteRest(writer.StopText(last_ != '\n'), deadline);
    if (r != SerialPort::kOk) return "the pen could not be raised";
    r = grbl_ ? AwaitAnswers(deadline, SerialPort::kUnstoppable)
              : port_->Drain(deadline, SerialPort::kUnstoppable);
    return r == SerialPort::kOk ? "the pen is raised" : "the pen-up command was sent, unanswered";
  }

  const std::string& Refusal() const { return refusal_; }

 private:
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
    if (grbl_) unanswered_ += static_cast<int>(std::count(text.begin(), text.begin() + written, '\n'));
  }

  // GRBL: an answer for each line taken, all by the deadline; a refusal
  // ends the send.
  SerialPort::Result AwaitAnswers(Deadline deadline, SerialPort::Stop stop) {
    while (unanswered_ > 0) {
      std::string answer;
      SerialPort::Result r = port_->Await(IsGrblAnswer, deadline, stop, &answer);
      if (r != SerialPort::kOk) return r;
      --unanswered_;
      if (answer != "ok") {
        if (refusal_.empty()) refusal_ = Visible(answer);
        return SerialPort::kGone;
      }
    }
    return SerialPort::kOk;
  }

  SerialPort* port_;
  bool grbl_;
  std::string refusal_;
  std::string unsent_;  // the rest of a piece the plotter did not take
  char last_ = '\n';    // the last byte it took
  int unanswered_ = 0;  // GRBL: lines taken, not yet answered
};

// GRBL's real-time cycle start: it ends the hold of an M0.
constexpr char kCycleStart = '~';

// An M0 line of the G-code: the plotter holds for a pen change. Waits for a
// line on the standard input (at once at its end, when nobody can answer;
// a stop signal ends the wait too), then lets the plotter go on.
SerialPort::Result PenChange(SerialPort* port, std::string_view instruction) {
  std::size_t open = instruction.find('('), close = instruction.find(')');
  std::string what = open != std::string_view::npos && close > open
                         ? std::string(instruction.substr(open + 1, close - open - 1))
                         : "the next pen";
  std::fprintf(stderr, "\nvdplot send: put in %s, then press Enter (Ctrl+C stops)\n", what.c_str());
  for (char c = 0; c != '\n';) {
    if (StopSignals::Requested()) return SerialPort::kStopped;
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;  // a signal or a slice without a key
    ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) std::fprintf(stderr, "vdplot send: no answer can come on the standard input; going on\n");
    if (n <= 0) break;
  }
  std::size_t written = 0;
  return port->Write(&kCycleStart, 1, &written);
}

bool IsPause(std::string_view instruction) {
  return instruction.size() >= 3 && instruction.compare(0, 2, "M0") == 0 &&
         (instruction[2] == ' ' || instruction[2] == '\n');
}

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "vdplot send: %s\n", message.c_str());
  return status;
}

}  // namespace

int RunSend(const Args& args) {
  CommandLine line;
  if (!ParseCommandLine("send", args, InputValueOptions(), WithInputFlags({"--progress"}), &line)) return 1;
  if (line.help) {
    PrintHelp("send");
    return 0;
  }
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
  bool grbl = settings.language == Language::kGcode;
  PenTable pens;
  std::string error;
  if (!(grbl ? ParsePenTable(settings.pens, &pens, &error)
             : HpglPenTable(settings.pens, &pens, &error)))
    return Fail(error, 1);

  // The whole file is read once first: a bad line stops it before the pen moves.
  const std::string& input = line.files[0];
  if (input == "-") return Fail("send needs a plot file, not the standard input", 1);
  InputSource drawing;
  Figures total;
  {
    PlotReader first;
    if (!drawing.Open(input, input_options, &error) || !drawing.OpenReader(&first, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    if (!MeasurePlot(&first, &total)) {
      std::fprintf(stderr, "%s\n", first.Error().c_str());
      return 2;
    }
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

  HpglWriter hpgl(pens);
  GcodeWriter gcode(settings, pens);
  PlotterWriter* writer = grbl ? static_cast<PlotterWriter*>(&gcode) : &hpgl;
  Sender sender(&port, grbl);
  ProgressBar bar(::isatty(2) == 1 || HasOption(line, "--progress"),
                  EstimatedSeconds(total, settings));
  Figures done;
  PenState state;
  uint64_t sent_lines = 0;

  // Sends what the writer has made, line by line.
  TextOut text;
  auto flush = [&]() {
    std::string_view v = text.View();
    SerialPort::Result r = SerialPort::kOk;
    std::size_t at = 0;
    while (at < v.size() && r == SerialPort::kOk) {
      std::size_t end = v.find('\n', at);
      end = end == std::string_view::npos ? v.size() : end + 1;
      std::string_view instruction = v.substr(at, end - at);
      r = sender.Send(instruction);
      at = end;
      ++sent_lines;
      if (r == SerialPort::kOk && grbl && IsPause(instruction)) r = PenChange(&port, instruction);
    }
    text.Clear();
    return r;
  };

  SerialPort::Result result = sender.Wake();
  writer->Begin(&text);
  if (result == SerialPort::kOk) result = flush();
  PlotCommand c;
  int read = 1;
  while (result == SerialPort::kOk && !StopSignals::Requested() && (read = reader.Next(&c)) == 1) {
    writer->Command(c, &text);
    Measure(c, &state, &done);
    result = flush();
    bar.Show(EstimatedSeconds(done, settings));
  }
  if (result == SerialPort::kOk && StopSignals::Requested()) result = SerialPort::kStopped;
  int status = 0;
  if (result == SerialPort::kOk && read < 0) {  // the file changed since the first reading
    std::fprintf(stderr, "%s\n", reader.Error().c_str());
    status = 2;
  }
  if (result == SerialPort::kOk && status == 0) {
    writer->End(&text);
    result = flush();
    // Done only once the device has sent it all (GRBL's answers came with it).
    if (result == SerialPort::kOk) result = port.Drain(Deadline::In(settings.timeout), SerialPort::kStoppable);
    if (result == SerialPort::kOk) bar.Show(EstimatedSeconds(total, settings), true);
  }
  bar.End();

  if (result != SerialPort::kOk || status != 0) {
    std::string failure = port.Error();
    std::string pen = sender.Stop(*writer);
    if (!sender.Refusal().empty()) {
      status = Fail("the plotter refused line " + std::to_string(sent_lines) + " (" +
                        sender.Refusal() + "); " + pen,
                    3);
    } else if (result == SerialPort::kStopped) {
      status = Fail("stopped after " + std::to_string(sent_lines) + " lines (" +
                        StopSignals::Name() + "); " + pen,
                    130);
    } else if (result != SerialPort::kOk) {
      status = Fail(failure + "; " + pen, 3);
    } else {
      std::fprintf(stderr, "vdplot send: %s\n", pen.c_str());
    }
  } else {
    std::fprintf(stderr, "vdplot send: %llu lines sent to %s\n",
                 static_cast<unsigned long long>(sent_lines), Visible(device).c_str());
  }
  port.Close();
  return status;
}

}  // namespace vdplot
