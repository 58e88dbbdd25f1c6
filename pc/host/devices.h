// The frontends that present the PC to a person, and the choice among them.
//
// VD_SCREEN picks one: `terminal` (everything in the user's terminal),
// `window` (everything in a window) or `none`. Without it, the screen goes to
// the terminal when stdin and stdout are terminals (and TERM is not dumb),
// graphics modes there too where it shows them as images, else to a window
// when a display server is reachable (DISPLAY or WAYLAND_DISPLAY, and the
// window opens), which closes again when the text screen is back. Without a
// terminal everything goes to a window. With neither nothing is shown, and a
// program that waits for a key is told so and ends with status 1 (with
// VD_KEYS, status 0 as with `none`).
//
// Nothing is opened at the start: the terminal is taken over or the window
// opened only when the program first shows a graphics mode or waits for a
// key, so batch work never touches either.
//
// Once one is open, the user's terminal is put back at every end: PcExit,
// exit(), abort and the termination and fatal signals. An interrupt signal
// (SIGINT; in the terminal Ctrl+C is a key) stands for Ctrl+Break and is
// taken at the next service or wait (pc/ctrlbreak.h), also when nothing is
// shown; a second one before that ends the program as the signal would.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Chooses and installs the frontend; `program` names the window.
void StartFrontends(const char* program);

// From now on a text screen opens its device at once, not at the first key
// wait (pc::PcShowScreen).
void ShowTextScreenAlways();

// Hands the user's terminal to another program and takes it back. Suspend
// puts the terminal as it was found (raw mode off, the normal screen, the
// cursor shown) and shows there the text screen up to the cursor, as that
// program's console; Resume takes raw mode and the alternate screen again
// and redraws every cell. Without an open terminal they do nothing.
void SuspendFrontends();
void ResumeFrontends();
// While the terminal is lent: `prompt` (CP866) on it, under what the other
// program left there, then a key. Nothing when no terminal was lent, nor
// under a script of keys (VD_KEYS).
void KeyOnLentTerminal(std::string_view prompt);

// ---- The devices behind the frontend ----

// A key from the user's terminal as it was found, the terminal in raw mode
// only meanwhile; nothing when none can come.
void WaitForKeyInTerminal();

enum class WaitResult { kInput, kTimeout, kClosed };

// A place the screen is shown and keys come from.
struct Device {
  // False when it cannot be had (no terminal, no display).
  bool (*open)(const char* title);
  // Shows the screen when `showing`, else keeps out of the way; delivers
  // the keys that have come (pc::PressKey). Does not wait.
  void (*service)(bool showing);
  // The same, waiting up to timeout_ms for keys. kClosed: none can ever come.
  WaitResult (*wait)(int timeout_ms, bool showing);
  // Puts everything back as it was found.
  void (*close)();
  // The same from a fatal signal, with async-signal-safe calls only.
  void (*close_from_signal)();
};

extern const Device kTerminalDevice;
extern const Device kWindowDevice;

// stdin and stdout are terminals that can show the screen (TERM is not dumb).
bool HostHasTerminal();
// What keeps the terminal from showing the screen; empty when nothing does.
std::string TerminalMissing();
// The open terminal shows graphics modes as images (sixel, kitty), asking it
// the first time.
bool TerminalShowsImages();

// Why the window could not be opened last (empty when it could).
const std::string& WindowOpenFailure();

// The window's picture as the renderer holds it (RGB rows), after drawing
// the current screen into it; false when no window is open. For tests.
bool ReadWindowPixels(std::vector<uint8_t>& rgb, int* width, int* height);

// Types `utf8` into the open window as text input comes, a character an
// event, as a person types it or a tool pastes it; false when no window is
// open. For tests.
bool TypeIntoWindow(const std::string& utf8);

// Gives the open window another inner size, as its user would; false when
// no window is open. For tests.
bool ResizeWindow(int width, int height);

}  // namespace pc
