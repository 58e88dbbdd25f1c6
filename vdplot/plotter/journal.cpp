/*
 * Gives each plot an identity hashed from its commands and keeps, in a file named by it, how far
 * the plotter got. Confirmed turns counts of confirmed lines into a command count, using the pairs
 * queued by Sent; StoppedAt sets the place directly. Both, like Done, end in Keep, which writes
 * the text that ReadJournal parses.
 */
#include "vdplot/plotter/journal.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "vdplot/model/output.h"

namespace vdplot {

// Takes the bytes lowest first by shifting, so the hash does not depend on the machine's byte
// order.
void PlotIdentity::Mix(uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    hash_ ^= (v >> (8 * i)) & 0xFF;
    hash_ *= 1099511628211ull;
  }
}

void PlotIdentity::Add(const PlotCommand& c) {
  Mix(static_cast<uint64_t>(c.op));
  // Through uint32_t a negative value is not sign-extended: -1 goes in as 0xFFFFFFFF with four
  // zero bytes above. Another width or order would change the names of journals already kept.
  Mix(static_cast<uint64_t>(static_cast<uint32_t>(c.pen)));
  Mix(static_cast<uint64_t>(static_cast<uint32_t>(c.x)));
  Mix(static_cast<uint64_t>(static_cast<uint32_t>(c.y)));
}

namespace {

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vd-tools/send";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.local/state/vd-tools/send";
}

// Starts at 1 to pass over a leading slash. Results are ignored, as a folder usually exists
// already; a real failure shows when the file is opened.
void MakeFolders(const std::string& path) {
  for (std::size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
    ::mkdir(path.substr(0, at).c_str(), 0700);
  ::mkdir(path.c_str(), 0700);
}

double Now() {
  using namespace std::chrono;
  return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string JournalPath(uint64_t identity) {
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(identity));
  return StateFolder() + name;
}

bool ReadJournal(const std::string& path, Journal* journal, std::string* error) {
  std::string text;
  switch (ReadOwnFile(path, 1 << 16, &text, error)) {
    case OwnFile::kMissing:
      *error = "no journal of this plot (" + Visible(path) + "): it was not sent from here";
      return false;
    case OwnFile::kRefused: return false;
    case OwnFile::kRead: break;
  }
  std::istringstream in(text);
  std::string key;
  bool has_command = false;
  // A number that does not parse fails the stream and ends the loop, so later keys keep their
  // earlier values.
  while (in >> key) {
    if (key == "plot") {
      in >> std::hex >> journal->identity >> std::dec;
    } else if (key == "command") {
      has_command = static_cast<bool>(in >> journal->command);
    } else if (key == "cut") {
      journal->cut = static_cast<bool>(in >> journal->cut_x >> journal->cut_y);
    } else if (key == "done") {
      int done = 0;
      in >> done;
      journal->done = done != 0;
    } else if (key == "file") {
      // Takes the rest of the line, since a name may hold spaces.
      std::getline(in >> std::ws, journal->file);
    }
  }
  if (!has_command) {
    *error = Visible(path) + ": a journal without its place";
    return false;
  }
  return true;
}

void JournalKeeper::Confirmed(uint64_t done_lines, bool now) {
  if (placed_) return;
  // With (10, 3), (14, 4), (20, 5) queued and 15 lines done, command becomes 4 and (20, 5) stays.
  // Pairs must be queued by rising lines.
  while (!ends_.empty() && ends_.front().first <= done_lines) {
    journal_.command = ends_.front().second;
    ends_.pop_front();
  }
  Keep(now);
}

void JournalKeeper::StoppedAt(uint64_t command, bool cut, int32_t x, int32_t y) {
  journal_.command = command;
  journal_.cut = cut;
  journal_.cut_x = x;
  journal_.cut_y = y;
  placed_ = true;
  Keep(true);
}

void JournalKeeper::Done() {
  journal_.done = true;
  Keep(true);
}

void JournalKeeper::Keep(bool now) {
  const Journal& journal = journal_;
  double t = Now();
  // Unforced writes come at least a second apart; last_ below 0 lets the first through.
  if (!now && last_ >= 0 && t - last_ < 1) return;
  last_ = t;
  std::size_t slash = path_.rfind('/');
  MakeFolders(path_.substr(0, slash));
  TextOut text;
  char id[32];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(journal.identity));
  text.Put("plot ");
  text.Put(id);
  text.Put("\nfile ");
  text.Put(journal.file);
  text.Put("\ncommand ");
  text.PutInt(static_cast<int64_t>(journal.command));
  if (journal.cut) {
    text.Put("\ncut ");
    text.PutInt(journal.cut_x);
    text.PutChar(' ');
    text.PutInt(journal.cut_y);
  }
  text.Put(journal.done ? "\ndone 1\n" : "\ndone 0\n");
  // Written beside and renamed, by hand: an OutputFile's signal handling
  // would take the send's own stop signals.
  std::string temp = path_ + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  bool ok = f != nullptr && std::fwrite(text.View().data(), 1, text.Size(), f) == text.Size();
  // Closed even after a short write; buffered text may fail only here, and then the old journal is
  // not replaced.
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok && !warned_) {
    warned_ = true;
    std::fprintf(stderr, "\nvdplot send: the journal cannot be kept in %s\n", Visible(path_).c_str());
  }
}

}  // namespace vdplot
