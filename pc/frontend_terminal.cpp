// The user's terminal as a frontend: raw mode for the keys, and graphics
// modes drawn in half blocks on the alternate screen. A text mode leaves the
// normal screen in view (what the program printed stays readable).
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "pc/frontends.h"
#include "pc/keyboard.h"
#include "pc/terminal_keys.h"
#include "pc/terminal_screen.h"
#include "pc/video.h"

namespace pc {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameMs = 33;   // at most about 30 flushes a second
constexpr int kDrainMs = 200;  // the longest wait for the answer to a status request

// The alternate screen, with the cursor hidden and no automatic wrap; and
// back. Leaving it also restores the cursor, so it is sent only from there.
const char kEnterAlternate[] = "\x1B[?1049h\x1B[?25l\x1B[?7l\x1B[0m\x1B[2J";
const char kLeaveAlternate[] = "\x1B[0m\x1B[?7h\x1B[?25h\x1B[?1049l";

struct Terminal {
  bool open = false;
  int columns = 80, rows = 24, cell_width = 1, cell_height = 2;
  std::vector<TermCell> shown;  // the alternate screen as last sent
  bool picture_current = false;
  uint64_t picture_changes = 0;  // pc::ScreenChanges() when the picture was sent
  Clock::time_point last_flush;
  std::string input;  // bytes of a key still coming
  Clock::time_point input_since;
  bool input_closed = false;
  std::vector<uint8_t> colours;
};
Terminal terminal;

// What a signal handler needs: plain data only.
struct termios saved_modes;
volatile std::sig_atomic_t modes_taken = 0;
volatile std::sig_atomic_t on_alternate = 0;
volatile std::sig_atomic_t resized = 0;

void OnResize(int) { resized = 1; }

// Async-signal-safe.
void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void WriteAll(const std::string& s) { WriteAll(s.data(), s.size()); }

int MsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

void ReadSize() {
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  terminal.columns = ws.ws_col;
  terminal.rows = ws.ws_row;
  bool pixels_known = ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
  terminal.cell_width = pixels_known ? ws.ws_xpixel / ws.ws_col : 1;
  terminal.cell_height = pixels_known ? ws.ws_ypixel / ws.ws_row : 2;
}

// ---- Screen ----

// The picture of the current graphics mode on a terminal of columns x rows.
void GraphicsCells(int columns, int rows, const CellArea& area, std::vector<TermCell>& cells) {
  int width = 0, height = 0;
  if (!RenderColours(terminal.colours, &width, &height)) {
    cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{' ', 0, 0});
    return;
  }
  PictureCells(terminal.colours, width, height, columns, rows, area, cells);
}

// A new size redraws every cell.
void DrawGraphics() {
  if (resized) {
    resized = 0;
    ReadSize();
    terminal.shown.clear();
    terminal.picture_current = false;
  }
  uint64_t changes = ScreenChanges();
  if (terminal.picture_current && changes == terminal.picture_changes) return;
  if (MsSince(terminal.last_flush) < kFrameMs) return;
  std::vector<TermCell> wanted;
  std::string out;
  CellArea area = FitScreen(terminal.columns, terminal.rows, terminal.cell_width, terminal.cell_height);
  GraphicsCells(terminal.columns, terminal.rows, area, wanted);
  DrawChangedCells(wanted, terminal.shown, terminal.columns, out);
  WriteAll(out);
  terminal.last_flush = Clock::now();
  terminal.picture_changes = changes;
  terminal.picture_current = true;
}

// Milliseconds until a picture waiting for its frame may be sent; -1: none waits.
int FrameDueInMs() {
  if (!on_alternate) return -1;
  if (terminal.picture_current && ScreenChanges() == terminal.picture_changes && !resized) return -1;
  return std::max(0, kFrameMs - MsSince(terminal.last_flush));
}

void Present(bool showing) {
  bool graphics = showing && IsGraphicsMode();
  if (graphics && !on_alternate) {
    WriteAll(kEnterAlternate, sizeof kEnterAlternate - 1);
    on_alternate = 1;
    terminal.shown.clear();
    terminal.picture_current = false;
  } else if (!graphics && on_alternate) {
    WriteAll(kLeaveAlternate, sizeof kLeaveAlternate - 1);
    on_alternate = 0;
  }
  if (graphics) DrawGraphics();
}

// ---- Keys ----

bool Readable(int timeout_ms) {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

// Reads what has come and presses its keys; returns how many.
int TakeInput() {
  char buffer[256];
  while (!terminal.input_closed && Readable(0)) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) {
      terminal.input_closed = true;
      break;
    }
    terminal.input.append(buffer, static_cast<std::size_t>(n));
    terminal.input_since = Clock::now();
  }
  if (terminal.input.empty()) return 0;
  bool complete = terminal.input_closed || MsSince(terminal.input_since) >= kEscapeWaitMs;
  std::vector<KeyStroke> keys;
  terminal.input.erase(0, DecodeTerminalKeys(terminal.input, complete, keys));
  for (const KeyStroke& key : keys) PressKey(key);
  return static_cast<int>(keys.size());
}

// Waits for the answer to a cursor position request, so that nothing the
// terminal still sends reaches the shell; then drops what came.
void DrainInput() {
  const char request[] = "\x1B[6n";
  WriteAll(request, sizeof request - 1);
  auto start = Clock::now();
  char c;
  for (int left = kDrainMs; left > 0 && Readable(left); left = kDrainMs - MsSince(start))
    if (::read(STDIN_FILENO, &c, 1) != 1 || c == 'R') break;
  tcflush(STDIN_FILENO, TCIFLUSH);
}

// ---- The device ----

bool Open(const char*) {
  if (!HostHasTerminal() || tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  modes_taken = 1;
  struct sigaction resize = {};
  resize.sa_handler = OnResize;  // no SA_RESTART: a resize ends a poll
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  terminal = Terminal{};
  terminal.open = true;
  ReadSize();
  return true;
}

void Service(bool showing) {
  TakeInput();
  Present(showing);
}

WaitResult Wait(int timeout_ms, bool showing) {
  auto start = Clock::now();
  for (;;) {
    Present(showing);
    if (TakeInput() > 0) return WaitResult::kInput;
    if (terminal.input_closed) return WaitResult::kClosed;
    int left = timeout_ms < 0 ? -1 : std::max(0, timeout_ms - MsSince(start));
    if (left == 0) return WaitResult::kTimeout;
    int wait = left;
    auto sooner = [&wait](int ms) {
      if (ms >= 0 && (wait < 0 || ms < wait)) wait = ms;
    };
    if (!terminal.input.empty()) sooner(std::max(0, kEscapeWaitMs - MsSince(terminal.input_since)));
    sooner(FrameDueInMs());
    if (wait != 0) Readable(wait);
  }
}

// A graphics picture still on the screen at the end is printed into the
// normal screen, where it stays.
void Close() {
  if (!terminal.open) return;
  bool picture = on_alternate && IsGraphicsMode();
  std::string out = on_alternate ? kLeaveAlternate : "";
  on_alternate = 0;
  if (picture) {
    ReadSize();
    CellArea area = FitScreen(terminal.columns, std::max(1, terminal.rows - 1), terminal.cell_width,
                              terminal.cell_height);
    std::vector<TermCell> cells;
    GraphicsCells(area.columns, area.rows, CellArea{0, 0, area.columns, area.rows}, cells);
    PrintCells(cells, area.columns, out);
  }
  WriteAll(out);
  DrainInput();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  modes_taken = 0;
  signal(SIGWINCH, SIG_DFL);
  terminal.open = false;
}

void CloseFromSignal() {
  if (!modes_taken) return;
  if (on_alternate) WriteAll(kLeaveAlternate, sizeof kLeaveAlternate - 1);
  on_alternate = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  tcflush(STDIN_FILENO, TCIFLUSH);
  modes_taken = 0;
}

}  // namespace

bool HostHasTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

const Device kTerminalDevice = {Open, Service, Wait, Close, CloseFromSignal};

}  // namespace pc
