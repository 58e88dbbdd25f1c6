#include "pc/host/devices.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/base/codepage.h"
#include "pc/base/settings.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/frontend.h"
#include "pc/machine/memory.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

// With two devices open, each gets its turn this often while the program waits.
constexpr int kSliceMs = 10;
// A wait in the window, between two looks at a pending interrupt signal (a
// signal ends the terminal's wait itself).
constexpr int kLongestSliceMs = 250;

struct Routes {
  const Device* text = nullptr;
  const Device* graphics = nullptr;
  // Graphics go to a window unless the terminal shows them as images; decided
  // at the first graphics mode.
  bool window_unless_images = false;
  bool explicit_choice = false;
  bool none_chosen = false;  // VD_SCREEN=none
};

struct Opened {
  const Device* device;
  bool open = false;
  bool failed = false;
};

struct Frontends {
  Routes routes;
  std::string title;
  Opened devices[2] = {{&kTerminalDevice}, {&kWindowDevice}};
  bool handlers_installed = false;
  bool text_always = false;  // a text screen is shown while the program works
};
Frontends frontends;

// Set by SIGINT, taken by the main thread.
volatile std::sig_atomic_t interrupt_pending = 0;

bool HostHasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

Opened& Slot(const Device* d) { return d == &kTerminalDevice ? frontends.devices[0] : frontends.devices[1]; }

// Each device knows whether it has anything to put back.
void CloseAllFromSignal() {
  kTerminalDevice.close_from_signal();
  kWindowDevice.close_from_signal();
}

// Termination and fatal signals: the user's terminal first, then the signal's
// own effect (SA_RESETHAND has put the default back).
void OnFatalSignal(int sig) {
  CloseAllFromSignal();
  std::raise(sig);
}

// An interrupt from outside stands for Ctrl+Break; a second one before the
// program took the first ends it as a termination signal would.
void OnInterrupt(int sig) {
  if (interrupt_pending) {
    CloseAllFromSignal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  interrupt_pending = 1;
  RequestService();
}

void AtExit() { CloseFrontend(); }

void InstallInterruptHandler() {
  struct sigaction interrupt = {};
  interrupt.sa_handler = OnInterrupt;
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, nullptr);
}

void InstallHandlers() {
  if (frontends.handlers_installed) return;
  frontends.handlers_installed = true;
  struct sigaction fatal = {};
  fatal.sa_handler = OnFatalSignal;
  fatal.sa_flags = SA_RESETHAND;
  sigemptyset(&fatal.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    sigaction(sig, &fatal, nullptr);
  InstallInterruptHandler();
  std::atexit(AtExit);
}

// The name messages begin with: the program's, else the setting's.
std::string ProgramName() { return frontends.title.empty() ? std::string("VD_SCREEN") : frontends.title; }

bool EnsureOpen(const Device* d) {
  if (!d) return false;
  Opened& slot = Slot(d);
  if (slot.open) return true;
  if (slot.failed) return false;
  InstallHandlers();
  slot.open = d->open(frontends.title.c_str());
  slot.failed = !slot.open;
  if (slot.failed && frontends.routes.explicit_choice) {
    std::string why = d == &kWindowDevice ? WindowOpenFailure() : TerminalMissing();
    const char* device = d == &kWindowDevice ? "window" : "terminal";
    std::fprintf(stderr, "%s: VD_SCREEN=%s: the %s cannot be opened%s%s\n", ProgramName().c_str(), device, device,
                 why.empty() ? "" : ": ", why.c_str());
  }
  return slot.open;
}

// The device for graphics modes, opened. From a terminal session a picture
// the terminal cannot show as an image goes to a window where one opens.
const Device* GraphicsDevice() {
  Routes& r = frontends.routes;
  if (r.window_unless_images) {
    r.window_unless_images = false;
    if (!(EnsureOpen(&kTerminalDevice) && TerminalShowsImages()) && EnsureOpen(&kWindowDevice))
      r.graphics = &kWindowDevice;
  }
  EnsureOpen(r.graphics);
  return r.graphics && Slot(r.graphics).open ? r.graphics : nullptr;
}

// A window opened for pictures alone closes when the text screen is back in
// the terminal.
void CloseWindowAfterPictures() {
  Opened& window = Slot(&kWindowDevice);
  if (!window.open || IsGraphicsMode() || frontends.routes.text == &kWindowDevice) return;
  window.open = false;
  kWindowDevice.close();
  frontends.routes.graphics = &kTerminalDevice;
  frontends.routes.window_unless_images = true;
}

// What a program that waits for a key with no screen at all is told, before
// it ends with status 1. A script of keys (VD_KEYS) needs no screen: its end
// is the program's, with status 0, as before.
void EndWithoutScreen() {
  if (std::getenv("VD_KEYS")) EndProgram(0);
  if (!frontends.routes.explicit_choice) {
    std::string why = TerminalMissing();
    if (!HostHasDisplay()) {
      why += ", and no display is set (DISPLAY, WAYLAND_DISPLAY)";
    } else if (!WindowOpenFailure().empty()) {
      why += ", and the window cannot be opened: " + WindowOpenFailure();
    }
    std::fprintf(stderr, "%s: no screen to show: %s; VD_SCREEN=none runs without one\n", ProgramName().c_str(),
                 why.c_str());
  }
  EndProgram(1);
}

// The device that shows the screen now. A text screen opens its device only
// for a key wait (`for_input`), unless the program asked for it at once.
const Device* ShownDevice(bool for_input) {
  if (IsGraphicsMode()) return GraphicsDevice();
  const Device* text = frontends.routes.text;
  if (for_input || frontends.text_always) EnsureOpen(text);
  return text && Slot(text).open ? text : nullptr;
}

void TakeInterrupt() {
  if (!interrupt_pending) return;
  interrupt_pending = 0;
  CtrlBreak();
}

void ServiceAll() {
  TakeInterrupt();
  CloseWindowAfterPictures();
  const Device* shown = ShownDevice(false);
  for (Opened& o : frontends.devices)
    if (o.open) o.device->service(o.device == shown);
}

// How long one device may wait at a time (-1: no limit): with two open,
// each gets its turn; the window between looks at a pending interrupt
// signal; the terminal as long as asked, since a signal ends its wait.
int SliceMs(int devices_open, const Device* d, int left_ms) {
  const int most = devices_open > 1 ? kSliceMs : d == &kWindowDevice ? kLongestSliceMs : -1;
  if (most < 0) return left_ms;
  return left_ms < 0 ? most : std::min(left_ms, most);
}

bool WaitAll(int timeout_ms) {
  TakeInterrupt();
  CloseWindowAfterPictures();
  const Device* shown = ShownDevice(true);
  Opened* open[2];
  int n = 0;
  for (Opened& o : frontends.devices)
    if (o.open) open[n++] = &o;
  if (n == 0) EndWithoutScreen();
  auto start = Clock::now();
  for (;;) {
    int left = -1;
    if (timeout_ms >= 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      left = static_cast<int>(std::max<long long>(0, timeout_ms - spent));
    }
    bool alive = false;
    for (int i = 0; i < n; ++i) {
      WaitResult r = open[i]->device->wait(SliceMs(n, open[i]->device, left), open[i]->device == shown);
      if (r == WaitResult::kInput) return true;
      alive = alive || r != WaitResult::kClosed;
    }
    TakeInterrupt();
    if (!alive) return false;
    if (left == 0) return true;
  }
}

// A picture left on the screen at the end stays in the user's terminal, even
// when the program ended before the terminal showed it.
void CloseAll() {
  if (IsGraphicsMode() && frontends.routes.graphics == &kTerminalDevice && EnsureOpen(&kTerminalDevice))
    kTerminalDevice.service(true);
  for (Opened& o : frontends.devices)
    if (o.open) {
      o.open = false;
      o.device->close();
    }
}

const Frontend kHostFrontend = {"host", ServiceAll, WaitAll, CloseAll, true};

// Without a screen: nothing shown, no keys, a virtual clock; an interrupt
// signal is still Ctrl+Break.
void ServiceNone() { TakeInterrupt(); }
bool WaitNone(int) {
  TakeInterrupt();
  if (!frontends.routes.none_chosen) EndWithoutScreen();
  return false;
}
void CloseNone() {}
const Frontend kScreenlessFrontend = {"none", ServiceNone, WaitNone, CloseNone, false};

// A terminal when there is one (pictures in a window where it cannot show
// them as images), else a window when a display is reachable.
Routes ChooseRoutes(const char* choice) {
  Routes r;
  std::string screen = choice ? choice : "";
  if (SameLetters(screen, "none")) {
    r.none_chosen = true;
  } else if (SameLetters(screen, "terminal")) {
    r.text = r.graphics = &kTerminalDevice;
    r.explicit_choice = true;
  } else if (SameLetters(screen, "window")) {
    r.text = r.graphics = &kWindowDevice;
    r.explicit_choice = true;
  } else if (HostHasTerminal()) {
    r.text = r.graphics = &kTerminalDevice;
    r.window_unless_images = HostHasDisplay();
  } else if (HostHasDisplay()) {
    r.text = r.graphics = &kWindowDevice;
  }
  return r;
}

// What a program handed the console finds on it: the text screen up to the
// cursor as plain lines, a cell drawn in its own background colour blank.
std::string ConsoleLines() {
  int column = 0, row = 0;
  CursorPosition(&column, &row);
  row = std::min(row, kTextRows - 1);
  column = std::min(column, kTextColumns);
  const uint8_t* cells = TextMemory();
  std::string out;
  for (int y = 0; y <= row; ++y) {
    std::string line;
    const int end = y < row ? kTextColumns : column;
    for (int x = 0; x < end; ++x) {
      const uint8_t c = cells[(y * kTextColumns + x) * 2];
      const uint8_t a = cells[(y * kTextColumns + x) * 2 + 1];
      const bool hidden = (a & 0x0F) == ((a >> 4) & 0x07);
      AppendUtf8(line, hidden ? U' ' : Cp866ScreenCharacter(c));
    }
    if (y < row) {
      line.erase(line.find_last_not_of(' ') + 1);
      line += "\r\n";
    }
    out += line;
  }
  return out;
}

bool terminal_lent = false;

}  // namespace

void ShowTextScreenAlways() { frontends.text_always = true; }

void SuspendFrontends() {
  Opened& slot = Slot(&kTerminalDevice);
  if (!slot.open) return;
  const bool text = !IsGraphicsMode();
  slot.open = false;
  kTerminalDevice.close();
  terminal_lent = true;
  if (!text) return;
  const std::string console = "\x1B[H\x1B[2J" + ConsoleLines();
  std::fwrite(console.data(), 1, console.size(), stdout);
  std::fflush(stdout);
}

// A session a script of keys (VD_KEYS) drives has nobody to answer.
void KeyOnLentTerminal(std::string_view prompt) {
  if (!terminal_lent || std::getenv("VD_KEYS")) return;
  const std::string shown = Cp866ToStandardOutput(prompt);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
  WaitForKeyInTerminal();
}

void ResumeFrontends() {
  if (!terminal_lent) return;
  terminal_lent = false;
  EnsureOpen(&kTerminalDevice);
}

void StartFrontends(const char* program) {
  frontends.title = program ? program : "";
  std::size_t slash = frontends.title.find_last_of('/');
  if (slash != std::string::npos) frontends.title.erase(0, slash + 1);
  frontends.routes = ChooseRoutes(std::getenv("VD_SCREEN"));
  const Routes& r = frontends.routes;
  if (r.text || r.graphics) {
    SetFrontend(&kHostFrontend);
  } else {
    InstallInterruptHandler();
    SetFrontend(&kScreenlessFrontend);
  }
}

}  // namespace pc
