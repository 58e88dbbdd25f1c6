// The send's journal: which plot, and how far the plotter has confirmed it,
// kept in $XDG_STATE_HOME/vd-tools/send (~/.local/state/vd-tools/send), one
// small file a plot, so that a stopped send can go on.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "vdplot/model/plotfile.h"

namespace vdplot {

// A plot's identity: a 64-bit FNV-1a hash of its commands.
class PlotIdentity {
 public:
  void Add(const PlotCommand& c);
  uint64_t Value() const { return hash_; }

 private:
  void Mix(uint64_t v);
  uint64_t hash_ = 14695981039346656037ull;
};

struct Journal {
  uint64_t identity = 0;
  std::string file;      // as it was named, for the reader
  uint64_t command = 0;  // commands the plotter has confirmed
  bool cut = false;      // the next command, a line drawn, was cut at cut_x, cut_y
  int32_t cut_x = 0, cut_y = 0;
  bool done = false;     // sent to its end
};

std::string JournalPath(uint64_t identity);
// False with *error: no journal, or one that cannot be read.
bool ReadJournal(const std::string& path, Journal* journal, std::string* error);

// Keeps the journal of one send as the plotter confirms it: the lines sent
// when each command's instructions were all out tell how far it may go. It
// is written now and then (and at once when asked); failures to write it are
// said once and do not stop the plot.
class JournalKeeper {
 public:
  JournalKeeper(std::string path, Journal journal)
      : path_(std::move(path)), journal_(std::move(journal)) {}
  // The commands up to `commands` are all out once `lines` lines are.
  void Sent(uint64_t lines, uint64_t commands) { ends_.emplace_back(lines, commands); }
  // The plotter has confirmed `done_lines` lines.
  void Confirmed(uint64_t done_lines, bool now);
  // Where the next send goes on, set by the send itself (after a pen change
  // by hand it starts with the new pen).
  void GoOnAt(uint64_t command) { journal_.command = command; }
  // Stopped where the plotter said: `command` commands drawn, and the next
  // drawn as far as x, y where `cut`. What is confirmed after this counts no more.
  void StoppedAt(uint64_t command, bool cut, int32_t x, int32_t y);
  // Sent to its end.
  void Done();

 private:
  void Keep(bool now);
  std::string path_;
  Journal journal_;
  std::deque<std::pair<uint64_t, uint64_t>> ends_;  // lines, commands done
  double last_ = -1;
  bool warned_ = false;
  bool placed_ = false;  // by StoppedAt
};

}  // namespace vdplot
