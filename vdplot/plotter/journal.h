// The send's journal: which plot, and how far the plotter has confirmed it,
// kept in $XDG_STATE_HOME/vd-tools/send (~/.local/state/vd-tools/send), one
// small file a plot, so that a stopped send can go on.
#pragma once

#include <cstdint>
#include <string>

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
  bool done = false;     // sent to its end
};

std::string JournalPath(uint64_t identity);
// False with *error: no journal, or one that cannot be read.
bool ReadJournal(const std::string& path, Journal* journal, std::string* error);

// Writes the journal now and then (and at once when asked); failures to
// write it are said once and do not stop the plot.
class JournalKeeper {
 public:
  explicit JournalKeeper(std::string path) : path_(std::move(path)) {}
  void Keep(const Journal& journal, bool now);

 private:
  std::string path_;
  double last_ = -1;
  bool warned_ = false;
};

}  // namespace vdplot
