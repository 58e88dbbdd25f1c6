// The operator's side of a send: the keys of the terminal on the standard
// input, the progress bar on the standard error, and the holds that wait
// for a key.
#pragma once

#include <termios.h>

#include <string>

namespace vdplot {

// Seconds on the monotonic clock.
double NowSeconds();

// The bar on the standard error, redrawn at most ten times a second.
class ProgressBar {
 public:
  ProgressBar(bool shown, double total_s);
  // `done_s`: the model's time of what is done. Time paused is not counted.
  void Show(double done_s, bool force = false);
  void Paused(double seconds) { paused_s_ += seconds; }
  void SetTotal(double total_s) { total_s_ = total_s; }
  void End();

 private:
  bool shown_;
  double total_s_, start_, last_, paused_s_ = 0;
};

// The terminal on the standard input, keys read one by one (Ctrl+C still a
// signal) while it lives.
class Keys {
 public:
  Keys();
  ~Keys();
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;
  bool Terminal() const { return terminal_; }
  // A key pressed, or 0; waits up to `ms`.
  char Next(int ms) const;
  // Waits for `key` (or Enter for '\n'); false at a stop signal.
  bool WaitFor(char key) const;

 private:
  bool terminal_ = false;
  termios saved_{};
};

// A pause of the plotter's own (XOFF, no room), said on a line of its own
// that counts the seconds; the time kept out of the bar's.
class PauseNotice {
 public:
  explicit PauseNotice(ProgressBar* bar) : bar_(bar) {}
  // `seconds` so far; -1 once the plotter goes on.
  void Show(const char* why, double seconds);

 private:
  ProgressBar* bar_;
  int shown_s_ = -1;  // the whole seconds said; -1: no pause said
  double last_s_ = 0;
};

// Says "vdplot send: `what`" on a line of its own and waits for `key`, the
// time waited kept out of the bar's. False at a stop signal.
bool HoldForKey(const Keys& keys, ProgressBar* bar, const std::string& what, char key);

}  // namespace vdplot
