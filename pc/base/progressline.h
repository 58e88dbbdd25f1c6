// Long batch work told on the standard error when that is a terminal: one
// line saying what is being done, how far it is and the time left, shown
// once the work has lasted a second, redrawn at most four times a second and
// erased at its end, and before anything else is printed. When the standard
// error is not a terminal nothing at all is written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// `what` and `name` are CP866 ("checking", "house.vd"); `done` of `total`.
// Called for every command of a drawing: once the standard error is known
// not to be a terminal, a report costs one test and no call.
extern bool work_progress_unseen;
void ShowWorkProgressLine(std::string_view what, std::string_view name, int64_t total, int64_t done);
inline void ShowWorkProgress(std::string_view what, std::string_view name, int64_t total, int64_t done) {
  if (!work_progress_unseen) ShowWorkProgressLine(what, name, total, done);
}
void EndWorkProgress();
// Erases the line if it is shown; the next report draws it again.
void EraseWorkProgress();

// ---- The line's course, without a terminal or a clock ----

constexpr int64_t kProgressDelayMs = 1000;
constexpr int64_t kProgressRedrawMs = 250;

struct WorkProgress {
  bool working = false;
  int64_t started_ms = 0;
  int64_t drawn_ms = 0;
  int32_t permille = -1;  // of the last report looked at: a report redraws only when this changes
  int64_t total = 0;
  int64_t next_done = 0;  // the first `done` of the next permille
  bool shown = false;
};

// The bytes that bring the terminal's line up to date at `now_ms` (often none).
std::string UpdateWorkProgress(WorkProgress& p, int64_t now_ms, std::string_view what_utf8,
                               std::string_view name_utf8, int64_t total, int64_t done, int columns);
// What erases the line (nothing when it is not shown); the work goes on.
std::string EraseWorkProgressLine(WorkProgress& p);
// What ends the work: the line erased.
std::string EndWorkProgressLine(WorkProgress& p);

// The line itself, at most `columns` - 1 characters: "checking house.vd
// 42.5%  0:12 left" (the name cut from the left when it must be).
std::string WorkProgressText(std::string_view what, std::string_view name, int64_t total, int64_t done,
                             int64_t elapsed_ms, int columns);

}  // namespace pc
