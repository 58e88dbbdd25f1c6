// vdplot pen up|down, home and move X,Y: the plotter's own commands, made
// by the settings' language's writer and sent as send sends (the port
// locked, each answer awaited).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "vdplot/cli/commands.h"
#include "vdplot/model/output.h"
#include "vdplot/model/figures.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/serial.h"

namespace vdplot {

namespace {

// The furthest a move goes from the origin, mm.
constexpr double kMaxMoveMm = 100000;

int Fail(const char* command, const std::string& message, int status) {
  std::fprintf(stderr, "vdplot %s: %s\n", command, message.c_str());
  return status;
}

// What a command sends: the writer's instructions appended to *out.
using Instructions = std::function<void(PlotterWriter* writer, TextOut* out)>;

// Sends the instructions `make` writes (whole ones) and waits until the
// plotter has done them. A stop, a refusal or a failure on the way ends as
// a send's does: the motion stopped and the pen raised, or the message says
// it could not be.
int SendInstructions(const char* command, const PlotSettings& settings, const std::string& device,
                     const Instructions& make) {
  PenTable pens;
  std::string error;
  if (!PlotterPenTable(settings, &pens, &error)) return Fail(command, error, 1);
  std::unique_ptr<PlotterWriter> writer = MakeWriter(settings, pens);
  TextOut out;
  make(writer.get(), &out);
  const std::string text(out.View());
  StopSignals signals;
  SerialPort port;
  if (!port.Open(device, settings.baud, settings.flow, settings.timeout)) return Fail(command, port.Error(), 3);
  std::unique_ptr<PlotterDriver> driver = MakeDriver(settings, &port);
  SerialPort::Result r = driver->Wake();
  for (std::size_t at = 0; at < text.size() && r == SerialPort::kOk;) {
    std::size_t end = text.find_first_of("\r\n", at);
    end = end == std::string::npos ? text.size() : end + 1;
    r = driver->Send(std::string_view(text).substr(at, end - at));
    at = end;
  }
  if (r == SerialPort::kOk) r = driver->Finish(settings.timeout);
  if (r == SerialPort::kOk && driver->Refusal().empty()) {
    port.Close();
    if (!driver->Confirms())
      Fail(command, "written to " + Visible(device) + ", none confirmed: the plotter tells nothing back "
                    "(--flow none, no answer to ESC . B)", 0);
    return 0;
  }
  std::string failure = !driver->Refusal().empty() ? "the plotter refused it (" + driver->Refusal() + ")"
                        : r == SerialPort::kStopped ? std::string("stopped (") + StopSignals::Name() + ")"
                                                    : port.Error();
  std::string pen = driver->Stop(*writer);
  port.Close();
  return Fail(command, failure + "; " + pen, r == SerialPort::kStopped ? 130 : 3);
}

// The settings and the device of a command that takes [DEVICE] after
// `words` words: 0 to go on, else the status to end with.
int Settle(const char* command, const CommandLine& line, std::size_t words, PlotSettings* settings,
           std::string* device) {
  if (line.files.size() < words || line.files.size() > words + 1)
    return Usage(command, words == 0 ? "give at most the device" : "give the arguments and, if you like, the device");
  if (!LoadSettingsFor(line, settings)) return 1;
  *device = line.files.size() > words ? line.files[words] : settings->device;
  if (device->empty()) return Usage(command, "no plotter named: give its device or run vdplot setup");
  return 0;
}

// The instructions that take the pen up to (x, y) mm, or home. An EBB
// board does not tell where it stands: it goes home first.
Instructions Place(const PlotSettings& settings, double x_mm, double y_mm, bool home) {
  const bool by_home = home || settings.language == Language::kEbb;
  return [=](PlotterWriter* writer, TextOut* out) {
    writer->Begin(out);  // the pen raised
    if (by_home) writer->Home(out);
    if (!home)
      writer->Command(PlotCommand{PlotOp::kMove, 0, static_cast<int32_t>(std::lround(x_mm * 1000)),
                                  static_cast<int32_t>(std::lround(y_mm * 1000))},
                      out);
  };
}

int RunPen(const CommandLine& line) {
  if (line.files.empty() || (line.files[0] != "up" && line.files[0] != "down"))
    return Usage("pen", "give up or down");
  PlotSettings settings;
  std::string device;
  if (int status = Settle("pen", line, 1, &settings, &device); status != 0) return status;
  const bool down = line.files[0] == "down";
  return SendInstructions("pen", settings, device,
                          [down](PlotterWriter* writer, TextOut* out) { writer->Pen(down, out); });
}

int RunHome(const CommandLine& line) {
  PlotSettings settings;
  std::string device;
  if (int status = Settle("home", line, 0, &settings, &device); status != 0) return status;
  return SendInstructions("home", settings, device, Place(settings, 0, 0, true));
}

// "X,Y" in millimetres.
bool ParsePlace(const std::string& text, double* x, double* y) {
  const char* s = text.c_str();
  char* end = nullptr;
  *x = std::strtod(s, &end);
  if (end == s || *end != ',') return false;
  s = end + 1;
  *y = std::strtod(s, &end);
  return end != s && *end == '\0' && std::isfinite(*x) && std::isfinite(*y) &&
         std::fabs(*x) <= kMaxMoveMm && std::fabs(*y) <= kMaxMoveMm;
}

int RunMove(const CommandLine& line) {
  double x = 0, y = 0;
  if (line.files.empty() || !ParsePlace(line.files[0], &x, &y))
    return Usage("move", "give the place as X,Y in millimetres, such as 100,50");
  PlotSettings settings;
  std::string device;
  if (int status = Settle("move", line, 1, &settings, &device); status != 0) return status;
  Sheet travel;  // micrometres
  if (!settings.travel.empty() && ParseSheet(settings.travel, &travel) &&
      (x < 0 || y < 0 || x * 1000 > travel.width || y * 1000 > travel.height))
    return Fail("move", "the place " + line.files[0] + " is beyond the plotter's travel (" + settings.travel +
                            " mm from the origin, setting travel)",
                1);
  return SendInstructions("move", settings, device, Place(settings, x, y, false));
}

// The settings a plotter's own command reads.
std::vector<const char*> PlotterSettingKeys() {
  return {"language",     "baud",   "flow",   "timeout",       "pen_up",         "pen_down",
          "travel_speed", "steps_per_mm", "x_sign", "y_sign", "pen_up_height", "pen_down_height",
          "travel"};
}

}  // namespace

const CommandEntry kPenCommand = {
    .name = "pen",
    .arguments = "up|down [DEVICE]",
    .summary = "raise or lower the plotter's pen",
    .text = "Raises or lowers the pen where it stands (HP-GL PU or PD, the settings'\n"
            "pen_up or pen_down line for G-code, SP for EBB) and waits until the\n"
            "plotter has done it. The device is the settings' where none is given.\n",
    .reads_drawing = false,
    .settings = PlotterSettingKeys(),
    .run = RunPen,
};

const CommandEntry kHomeCommand = {
    .name = "home",
    .arguments = "[DEVICE]",
    .summary = "the pen up and back to the origin",
    .text = "Raises the pen and takes it back to the origin (after a stop, say), and\n"
            "waits until the plotter is there. HP-GL PU0,0, G-code G0 X0 Y0, EBB HM.\n",
    .reads_drawing = false,
    .settings = PlotterSettingKeys(),
    .run = RunHome,
};

const CommandEntry kMoveCommand = {
    .name = "move",
    .arguments = "X,Y [DEVICE]",
    .summary = "the pen up to a place, in mm",
    .text = "Raises the pen and takes it to X,Y millimetres from the origin, and waits\n"
            "until the plotter is there. An EBB board, which does not tell where it\n"
            "stands, goes there by way of the origin (HM).\n",
    .reads_drawing = false,
    .settings = PlotterSettingKeys(),
    .run = RunMove,
};

}  // namespace vdplot
