// vdplot send: the plot to a plotter on a serial device, with a progress bar.
// The command reads its line, settles the plan (plotter/plan.h), opens the
// drawing and the device, and hands the plot to the plotter's loop
// (plotter/stream.h).
#include <cstdio>
#include <cstdlib>

#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/model/figures.h"
#include "vdplot/plotter/console.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/journal.h"
#include "vdplot/plotter/plan.h"
#include "vdplot/plotter/serial.h"
#include "vdplot/plotter/stream.h"

namespace vdplot {

namespace {

// What the command line asks of a send.
struct SendRequest {
  CommandLine line;
  PlotSettings settings;
  InputOptions input_options;
  std::string input, device;
  PenTable pens;
  uint64_t from_stroke = 0;  // 0: none asked
  bool resume = false;
};

constexpr int kGoOn = -1;

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "vdplot send: %s\n", message.c_str());
  return status;
}

int StatusOf(SendFailure failure) {
  switch (failure) {
    case SendFailure::kNone: break;
    case SendFailure::kCommandLine: return 1;
    case SendFailure::kInput: return 2;
    case SendFailure::kPlotter: return 3;
  }
  return 0;
}

int StatusOf(SendEnd end) {
  switch (end) {
    case SendEnd::kDone:
    case SendEnd::kStoppedForPen: break;
    case SendEnd::kBadInput: return 2;
    case SendEnd::kStopped: return 130;
    case SendEnd::kFailed: return 3;
  }
  return 0;
}

// Reads the command line: kGoOn, or the status to end with.
int ParseSend(const CommandLine& given, SendRequest* r) {
  r->line = given;
  const CommandLine& line = r->line;
  if (line.files.empty() || line.files.size() > 2) return Usage("send", "give the plot file and, if you like, the device");
  if (!LoadSettingsFor(line, &r->settings) || !InputOptionsFrom("send", line, r->settings, &r->input_options))
    return 1;
  r->device = line.files.size() == 2 ? line.files[1] : r->settings.device;
  if (r->device.empty()) return Usage("send", "no plotter named: give its device or run vdplot setup");
  std::string error;
  if (!PlotterPenTable(r->settings, &r->pens, &error)) return Fail(error, 1);
  for (const auto& [name, value] : line.options)
    if (name == "--from") {
      char* end = nullptr;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 1 || value[0] == '-')
        return Fail("--from takes a stroke number, 1 for the first", 1);
      r->from_stroke = n;
    }
  r->resume = HasOption(line, "--resume");
  if (r->resume && r->from_stroke > 0) return Fail("--resume and --from exclude each other", 1);
  r->input = line.files[0];
  if (r->input == "-") return Fail("send needs a plot file, not the standard input", 1);
  return kGoOn;
}

// The whole plot read once, its pens planned, where it begins: kGoOn, or the
// status to end with.
int PlanSend(const SendRequest& r, const InputSource& drawing, const Keys& keys, SendJob* job) {
  Figures total;
  std::string error;
  if (ReadWholePlot(drawing, &total, &job->identity, &error) != SendFailure::kNone) return Refuse(error);
  job->pens.pens = r.pens;
  SendFailure failure = PlanPens(r.settings, total, HasOption(r.line, "--pen-change"), &job->pens, &error);
  if (failure != SendFailure::kNone) return Fail(error, StatusOf(failure));
  if (job->pens.needs_hand && r.settings.pen_change == PenChange::kWait && !keys.Terminal() &&
      !HasOption(r.line, "--dry-run"))
    return Fail("the plot changes pens by hand and no terminal can answer: give --pen-change "
                "continue (one pen for all) or stop (--resume goes on after each)",
                1);
  failure = FindStart(drawing, JournalPath(job->identity), r.resume, r.from_stroke, total,
                      &job->start, &error);
  if (failure != SendFailure::kNone) return Fail(error, StatusOf(failure));
  job->settings = &r.settings;
  job->file = r.input;
  job->device = r.device;
  job->progress = HasOption(r.line, "--progress");
  return kGoOn;
}

// The plot opened at its start and the device, and the plot sent.
int OpenAndSend(const SendRequest& r, const InputSource& drawing, const Keys& keys, SendJob* job) {
  std::string error;
  {
    PlotReader reader;
    if (!drawing.OpenReader(&reader, &error)) return Refuse(error);
    if (HasOption(r.line, "--dry-run")) return StatusOf(DryRun(&reader, *job));
  }
  job->open_plot = [&drawing](PlotReader* reader, std::string* why) { return drawing.OpenReader(reader, why); };
  StopSignals signals;
  SerialPort port;
  if (!port.Open(r.device, r.settings.baud, r.settings.flow, r.settings.timeout))
    return Fail(port.Error(), 3);
  int status = StatusOf(SendPlot(*job, keys, &port));
  port.Close();
  return status;
}

}  // namespace

int RunSend(const CommandLine& line) {
  SendRequest request;
  if (int status = ParseSend(line, &request); status != kGoOn) return status;
  InputSource drawing;
  std::string error;
  if (!drawing.Open(request.input, request.input_options, &error)) return Refuse(error);
  Keys keys;
  SendJob job;
  if (int status = PlanSend(request, drawing, keys, &job); status != kGoOn) return status;
  return OpenAndSend(request, drawing, keys, &job);
}

}  // namespace vdplot
