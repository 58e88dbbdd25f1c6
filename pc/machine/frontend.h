// The seam between the emulated PC and whatever presents it to a person. The
// machine calls the frontend; the programs never do.
//
// A frontend shows the screen (the mode, text memory, the planes: pc/video.h)
// and feeds the keyboard (pc/keyboard.h's PressKey). It is a table of three
// operations and one property, so a new one is a file of its own that fills
// a Frontend and hands it to SetFrontend.
#pragma once
#include <string_view>

namespace pc {

struct Frontend {
  const char* name;
  // Shows what has changed and takes the input that has arrived, without
  // waiting. Called often: at least every few milliseconds while the program
  // runs (from memory accesses, key tests and waits).
  void (*service)();
  // Waits until input arrives or `timeout_ms` have passed (-1: no limit),
  // showing what changes meanwhile. Returns false at once when no input can
  // ever come; the machine then ends the program (status 0) where it waits for
  // a key, as a person closing it would.
  bool (*wait_for_input)(int timeout_ms);
  // Puts the user's screen and terminal back as they were; called once at the end.
  void (*close)();
  // Waits take real time. False: a virtual clock advances instead, nothing sleeps.
  bool real_time;
};

// Nothing shown, no input, a virtual clock: for scripts and tests. The default.
extern const Frontend kNoFrontend;

void SetFrontend(const Frontend* frontend);  // nullptr: kNoFrontend
const Frontend& CurrentFrontend();

// service(), at most once every few milliseconds of real time, and never from
// inside itself (a key it presses may run handlers that touch the machine).
// On a virtual clock only when asked for by RequestService.
void ServiceFrontend();
// The same while a program works without touching the machine otherwise
// (reading and writing files): at most about 60 times a second, so that
// what it shows stays current and costs the work next to nothing. Nothing
// on a virtual clock.
void ServiceFrontendWhileWorking();
// The next ServiceFrontend calls service() even on a virtual clock. Safe in a
// signal handler.
void RequestService();
// wait_for_input(timeout_ms) of the current frontend.
bool WaitForInput(int timeout_ms);
// close() of the current frontend, once; then kNoFrontend takes over.
void CloseFrontend();

// The host's part beyond the screen: how a program ends, and the user's
// screen lent to another program while it runs. Installed once by the host
// (pc/host/program.h); the bare machine's own ends with the status after
// flushing the output, and has no screen to lend.
struct HostLink {
  void (*end_program)(int status);  // does not return
  void (*lend_screen)();
  void (*take_screen_back)();
  // While the screen is lent: `prompt` (CP866) under what is on it, then a key.
  void (*key_on_lent_screen)(std::string_view prompt);
};

void SetHostLink(const HostLink* link);  // nullptr: the bare machine's
[[noreturn]] void EndProgram(int status);
void LendScreen();
void TakeScreenBack();
void KeyOnLentScreen(std::string_view prompt);

}  // namespace pc
