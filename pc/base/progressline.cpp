/*
 * Keeps one line of progress up to date on the standard error. A report goes from
 * ShowWorkProgressLine to UpdateWorkProgress, which decides whether anything is to be drawn, and
 * on to WorkProgressText, which lays the line out. The update, erase and end functions change the
 * state they are given and return bytes, touching neither terminal nor clock; a single file-wide
 * state serves the real terminal.
 */
#include "pc/base/progressline.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "pc/base/codepage.h"

namespace pc {
namespace {

constexpr char kEraseLine[] = "\r\x1B[K";

int64_t NowMs() {
  // The steady clock does not jump when the system's time is set, so elapsed times cannot go
  // negative.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool StandardErrorIsTerminal() {
  static const bool terminal = isatty(STDERR_FILENO);
  return terminal;
}

int Columns() {
  winsize ws = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

std::string ToTerminal(std::string_view cp866) {
  const char* page = std::getenv("VD_CODEPAGE");
  return page && std::strcmp(page, "866") == 0 ? std::string(cp866) : Cp866ToUtf8(cp866);
}

void Send(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + at, bytes.size() - at);
    // An error drops the rest of the bytes: progress is not worth stopping the work for.
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

WorkProgress progress;

int32_t Permille(int64_t total, int64_t done) {
  // total must be above 0, as it divides; the caller returns earlier when it is not.
  return static_cast<int32_t>((done < 0 ? 0 : done > total ? total : done) * 1000 / total);
}

std::string Clock(int64_t seconds) {
  std::string s;
  // 75 seconds give "1:15" and 3725 give "1:02:05": minutes are padded only after hours.
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
  if (h > 0) s = std::to_string(h) + ':' + (m < 10 ? "0" : "");
  s += std::to_string(m) + ':' + (sec < 10 ? "0" : "") + std::to_string(sec);
  return s;
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
  for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// The last `keep` code points of a UTF-8 text.
std::string Tail(std::string_view utf8, std::size_t keep) {
  std::size_t n = CodePoints(utf8);
  std::size_t i = 0;
  while (n > keep && i < utf8.size()) {
    ++i;
    while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return std::string(utf8.substr(i));
}

}  // namespace

std::string WorkProgressText(std::string_view what, std::string_view name, int64_t total, int64_t done,
                             int64_t elapsed_ms, int columns) {
  if (total <= 0) total = 1;
  done = done < 0 ? 0 : done > total ? total : done;
  const int64_t permille = done * 1000 / total;
  std::string figures = "  " + std::to_string(permille / 10) + '.' + std::to_string(permille % 10) + '%';
  if (done > 0 && done < total) {
    // The rest is assumed to go at the average pace so far: 250 of 1000 done in 5000 ms leaves
    // 5000 * 750 / 250 = 15000 ms, "0:15 left".
    const int64_t left_ms = elapsed_ms * (total - done) / done;
    figures += "  " + Clock((left_ms + 999) / 1000) + " left";
  }
  std::string head = std::string(what) + ' ';
  // The last column stays free. In 40 columns "checking " takes 9 and "  42.5%  0:12 left" 18,
  // which leaves 12 for the name; a longer one becomes "..." and its last 9 characters.
  const int64_t room = columns - 1 - static_cast<int64_t>(CodePoints(head) + figures.size());
  // With no room for "..." and a character of the name, the whole line is cut from the left, so
  // the figures survive longest.
  if (room <= 3) return Tail(head + std::string(name) + figures, columns > 1 ? columns - 1 : 0);
  std::string shown(name);
  if (static_cast<int64_t>(CodePoints(shown)) > room) shown = "..." + Tail(shown, room - 3);
  return head + shown + figures;
}

std::string UpdateWorkProgress(WorkProgress& p, int64_t now_ms, std::string_view what_utf8,
                               std::string_view name_utf8, int64_t total, int64_t done, int columns) {
  if (!p.working) {
    p = WorkProgress{};
    p.working = true;
    p.started_ms = now_ms;
  }
  if (total <= 0) return "";
  const int32_t permille = Permille(total, done);
  if (permille == p.permille && total == p.total) return "";
  // Noted even when the line is held back below, so a held-back report is not drawn later by
  // itself: the next change of permille tries again.
  p.permille = permille;
  p.total = total;
  // Rounded up to the first whole step that reaches the next permille: at 42 of a total of 5000 it
  // is 43 * 5000 / 1000 = 215. ShowWorkProgressLine skips reports below it.
  p.next_done = ((permille + 1) * total + 999) / 1000;
  if (now_ms - p.started_ms < kProgressDelayMs) return "";
  if (p.shown && now_ms - p.drawn_ms < kProgressRedrawMs) return "";
  p.drawn_ms = now_ms;
  p.shown = true;
  return kEraseLine + WorkProgressText(what_utf8, name_utf8, total, done, now_ms - p.started_ms, columns);
}

std::string EraseWorkProgressLine(WorkProgress& p) {
  if (!p.shown) return "";
  // With shown cleared the redraw interval no longer holds back the next change of permille.
  p.shown = false;
  return kEraseLine;
}

std::string EndWorkProgressLine(WorkProgress& p) {
  std::string bytes = EraseWorkProgressLine(p);
  // Clearing working makes the next report start a new piece of work, with its own delay.
  p = WorkProgress{};
  return bytes;
}

bool work_progress_unseen = false;

void ShowWorkProgressLine(std::string_view what, std::string_view name, int64_t total, int64_t done) {
  if (!StandardErrorIsTerminal()) {
    work_progress_unseen = true;
    return;
  }
  // Most reports change nothing: they cost a comparison, not a look at the clock.
  if (progress.working && total == progress.total && done < progress.next_done && done >= 0) return;
  Send(UpdateWorkProgress(progress, NowMs(), ToTerminal(what), ToTerminal(name), total, done, Columns()));
}

void EndWorkProgress() {
  if (StandardErrorIsTerminal()) Send(EndWorkProgressLine(progress));
}

void EraseWorkProgress() {
  if (StandardErrorIsTerminal()) Send(EraseWorkProgressLine(progress));
}

}  // namespace pc
