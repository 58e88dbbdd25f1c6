// The real GRBL 1.1h controller for the tests: its own source (found at
// ../shared/grbl beside the clone) built once as a host program in the
// test's build folder, run behind a pseudo-terminal with a pen plotter's
// settings. The test gives Device() to vdplot (or opens it itself); a relay
// carries the bytes both ways and keeps them, and GRBL's planned blocks
// (its -b report) tell what the machine would draw.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace grbl_host {

// A pen plotter's machine settings, written as $ settings at the start.
struct Machine {
  double steps_per_mm = 80;      // $100, $101, $102
  double xy_rate = 12000;        // $110, $111: mm/min
  double z_rate = 6000;          // $112
  double xy_acceleration = 2000; // $120, $121: mm/s^2
  double z_acceleration = 2000;  // $122
  double travel = 1000;          // $130..$132: mm
  int status_mask = 1;           // $10: 1 MPos; 3 also Bf: (the planner's and input buffer's room)
  // The simulator's clock against the real one (its -t); it runs at about
  // twice real time at most, as fast as it can beyond.
  double clock = 2;
  // Its step report (-s, -r): the machine's place at each block's end and
  // every `report_seconds` of its own clock, each line headed by that time.
  // Empty: none.
  std::string steps_file;
  double report_seconds = 0;
  // Its two threads on one processor (see OneProcessor in grbl_host.cpp):
  // holds, resets and the block report as on the board. Off, it runs about
  // twice as fast, for a plain stream.
  bool one_processor = true;
};

// One block GRBL planned: the target in mm.
struct Block {
  double x = 0, y = 0, z = 0;
};

class Grbl {
 public:
  Grbl() = default;
  ~Grbl() { Stop(); }
  Grbl(const Grbl&) = delete;
  Grbl& operator=(const Grbl&) = delete;

  // Builds GRBL if need be, starts it in `dir` (its EEPROM.DAT is kept
  // there), writes the settings and waits until it is idle. False with
  // Error(); Missing() when the source is not there at all (a user's clone).
  bool Start(const std::string& dir, const Machine& machine = {});
  void Stop();
  bool Missing() const { return missing_; }
  const std::string& Error() const { return error_; }

  // The device a sender opens (a pseudo-terminal), and GRBL's block report.
  const std::string& Device() const { return device_; }
  const std::string& BlocksFile() const { return blocks_file_; }
  std::vector<Block> Blocks() const;

  // Where the machine stands now, asked by the harness itself (only while
  // no sender talks to it). False when it does not say.
  bool Place(Block* at);
  // The block report is whole: its last block is where the machine stands.
  // The simulator looks at the planner between its clock ticks, and on a
  // loaded machine it can miss a short block GRBL planned and took for its
  // steps in between: a test then plots again rather than trust the report.
  bool ReportWhole();

  // Everything the sender wrote, everything GRBL answered, since Start.
  std::string Sent() const;
  std::string Answers() const;
  // Waits up to `ms` until `state()` holds, polling.
  bool WaitFor(const std::function<bool()>& state, int ms) const;
  // What broke GRBL's rules on the way: a line sent while the unanswered
  // bytes would pass its 127-byte input buffer (a real board loses them;
  // the simulator keeps them waiting, so it is counted here).
  std::vector<std::string> Faults() const;

 private:
  bool Build(std::string* program);
  bool Launch(const std::string& program, const std::string& dir, const Machine& machine);
  bool Configure(const Machine& machine);
  void Relay();
  void FromSender(const char* data, std::size_t n);
  void FromGrbl(const char* data, std::size_t n);

  bool missing_ = false;
  std::string error_;
  std::string device_, blocks_file_;
  double steps_per_mm_ = 80;
  int master_ = -1, slave_ = -1;   // the pseudo-terminal; the slave kept open so it stays up
  int to_grbl_ = -1, from_grbl_ = -1;
  pid_t pid_ = -1;
  std::thread relay_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> passing_{false};  // bytes go through between sender and GRBL

  mutable std::mutex mutex_;
  std::string sent_, answers_;
  std::string answer_line_;   // GRBL's line being received
  std::string own_answers_;   // answers to Configure, kept from the sender
  std::vector<std::size_t> unanswered_;  // bytes of each line sent, not yet answered
  std::size_t partial_ = 0;              // bytes of the line begun
  std::vector<std::string> faults_;
};

}  // namespace grbl_host

// Starts `grbl` in `dir`, skipping the test where GRBL's source is missing
// and failing it where GRBL does not start.
#define START_GRBL_OR_SKIP(grbl, ...)                                        \
  do {                                                                       \
    if (!(grbl).Start(__VA_ARGS__)) {                                        \
      if ((grbl).Missing()) GTEST_SKIP() << (grbl).Error();                  \
      FAIL() << (grbl).Error();                                              \
    }                                                                        \
  } while (0)
