/*
 * Talks to the operator through standard error and reads single keys from standard input. Holds
 * and announced pauses report their length to the progress bar, which takes it off the elapsed
 * time so that waiting does not spoil the estimate. Waiting for a key is done in short polls, with
 * the stop signals checked between them.
 */
#include "vdplot/plotter/console.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "vdplot/model/figures.h"
#include "vdplot/plotter/serial.h"

namespace vdplot {

double NowSeconds() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

ProgressBar::ProgressBar(bool shown, double total_s) : shown_(shown), total_s_(total_s) {
  // Since last_ starts at now, an unforced Show in the first tenth of a second draws nothing.
  start_ = last_ = NowSeconds();
}

void ProgressBar::Show(double done_s, bool force) {
  if (!shown_) return;
  double now = NowSeconds();
  if (!force && now - last_ < 0.1) return;
  last_ = now;
  double f = total_s_ > 0 ? done_s / total_s_ : 1;
  if (f > 1) f = 1;
  double elapsed = now - start_ - paused_s_;
  // The model's time left, corrected by how its time so far compared with
  // the time taken.
  double left = total_s_ - done_s;
  // With 100 s in total, 20 s done and 30 s elapsed, the 80 s left become 120 s. The first seconds
  // are too few to judge by.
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

void ProgressBar::End() {
  if (shown_) std::fputc('\n', stderr);
}

Keys::Keys() {
  // saved_ is put back by the destructor only if this succeeded.
  terminal_ = ::isatty(0) == 1 && ::tcgetattr(0, &saved_) == 0;
  if (!terminal_) return;
  termios t = saved_;
  // ICANON off gives keys without Enter, ECHO off keeps them from being printed into the bar; ISIG
  // stays, so Ctrl+C still signals.
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both at 0, read returns at once; the waiting is left to poll in Next.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(0, TCSANOW, &t);
}

Keys::~Keys() {
  if (terminal_) ::tcsetattr(0, TCSANOW, &saved_);
}

char Keys::Next(int ms) const {
  if (!terminal_) return 0;
  pollfd p{0, POLLIN, 0};
  // A signal interrupting poll also ends here as no key, so WaitFor soon sees a stop.
  if (::poll(&p, 1, ms) <= 0) return 0;
  char c = 0;
  return ::read(0, &c, 1) == 1 ? c : 0;
}

bool Keys::WaitFor(char key) const {
  for (;;) {
    if (StopSignals::Requested()) return false;
    char c = Next(50);
    // Enter can arrive as a carriage return, depending on the terminal's input settings.
    if (c == key || (key == '\n' && c == '\r')) return true;
  }
}

// Said once it lasts half a second, how long then each second.
void PauseNotice::Show(const char* why, double seconds) {
  // A pause too short to be said gets no closing line and adds nothing to the bar's paused time.
  if (seconds < 0) {
    if (shown_s_ >= 0) {
      std::fprintf(stderr, "\nvdplot send: the plotter goes on\n");
      bar_->Paused(last_s_);
    }
    shown_s_ = -1;
    last_s_ = 0;
    return;
  }
  last_s_ = seconds;
  // At 0.6 s the notice appears and 0 is kept, at 1.2 s it is rewritten, and at 1.7 s the second
  // is the same and nothing is printed.
  if (seconds < 0.5 || static_cast<int>(seconds) == shown_s_) return;
  if (seconds < 1)
    std::fprintf(stderr, "\nvdplot send: the plotter is paused (%s); Ctrl+C stops", why);
  else
    std::fprintf(stderr, "%svdplot send: the plotter is paused (%s) for %d s; Ctrl+C stops",
                 shown_s_ < 0 ? "\n" : "\r", why, static_cast<int>(seconds));
  std::fflush(stderr);
  shown_s_ = static_cast<int>(seconds);
}

bool HoldForKey(const Keys& keys, ProgressBar* bar, const std::string& what, char key) {
  std::fprintf(stderr, "\nvdplot send: %s\n", what.c_str());
  double began = NowSeconds();
  bool going_on = keys.WaitFor(key);
  bar->Paused(NowSeconds() - began);
  return going_on;
}

}  // namespace vdplot
