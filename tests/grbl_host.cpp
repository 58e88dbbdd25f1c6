/*
 * Builds GRBL, runs it as a child process behind a pseudo-terminal, and passes and records the
 * bytes between it and whatever opens the device. Start goes through Build, Launch and Configure
 * in that order, each needing what the one before left: the program's path, then the open pipes
 * and the relay thread. That thread hands what it reads to FromSender or FromGrbl, which keep the
 * records under mutex_. While passing_ is false the line belongs to the harness: GRBL's answers
 * collect in own_answers_ and the sender sees none of them.
 */
#include "tests/grbl_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace grbl_host {

namespace {

// GRBL's serial input buffer holds 128 bytes, one kept free.
constexpr std::size_t kInputBuffer = 127;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `argv` to its end with the standard output in `out_file`; its status.
int RunTo(const std::vector<std::string>& argv, const std::string& out_file) {
  // The pointers borrow the characters of `argv`, which has to outlive the spawn; the null pointer
  // ends the list.
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Added after descriptor 1 is opened, since the actions run in order: errors then land in the
  // same file as the output, in the order they were written.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  int r = posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns its error instead of setting errno. A child that could not start and one
  // ended by a signal both come back as -1.
  if (r != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRealTime(char c) {
  // The cast matters where char is signed: there a byte such as 0x85 is negative and would fail
  // the comparison with 0x80.
  return c == '?' || c == '!' || c == '~' || c == '\x18' || static_cast<unsigned char>(c) >= 0x80;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// The simulator runs GRBL's main program and its interrupts as two threads
// that share its flags unguarded, as a board's interrupts would; on two
// processors at once an update of one overwrites the other's (a feed hold
// that never completes, a block planned unseen). On one processor they take
// turns, as on the board. Simulators side by side take the processors in
// turn (`turn`), so that no two share one while there are enough.
class OneProcessor {
 public:
  // Pins the calling thread, whose mask a child spawned meanwhile inherits. Each early return
  // leaves set_ false, so the destructor then has nothing to restore.
  OneProcessor(bool wanted, unsigned turn) {
    if (!wanted || ::sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    int count = CPU_COUNT(&before_);
    if (count <= 1) return;
    // Counts among the processors this thread may use, not from 0 up. With 2, 3, 6 and 7 allowed
    // and turn 5, pick is 5 % 4 = 1: processor 2 uses up the 1, and 3 is taken.
    int pick = static_cast<int>(turn % static_cast<unsigned>(count));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &before_) && pick-- == 0) {
        CPU_SET(cpu, &one);
        break;
      }
    set_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (set_) ::sched_setaffinity(0, sizeof before_, &before_);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t before_{};
  bool set_ = false;
};

// The next of the turns counted in `file`, across the test programs.
unsigned NextTurn(const std::string& file) {
  // The file holds one decimal number, read and raised by one under an exclusive lock, so that two
  // programs do not draw the same turn. A new, empty file gives turn 0 and then holds 1. Where it
  // cannot be opened or rewritten, the process id serves as a turn.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return static_cast<unsigned>(::getpid());
  unsigned turn = 0;
  if (::flock(fd, LOCK_EX) == 0) {
    // Zeroed and read one byte short, so strtoul finds an end to the digits.
    char buf[16] = {};
    if (::pread(fd, buf, sizeof buf - 1, 0) > 0) turn = static_cast<unsigned>(std::strtoul(buf, nullptr, 10));
    std::string next = std::to_string(turn + 1) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, next.data(), next.size(), 0) < 0) turn = static_cast<unsigned>(::getpid());
  }
  ::close(fd);  // the flock goes with it
  return turn;
}

}  // namespace

// Gets the program's path from the build script itself: it is the last line the script prints.
bool Grbl::Build(std::string* program) {
  // VD_GRBL_SOURCE names another place, for a clone that stands elsewhere.
  const char* elsewhere = std::getenv("VD_GRBL_SOURCE");
  // A variable that is set but empty counts as not set.
  const std::string source = elsewhere != nullptr && *elsewhere != '\0'
                                 ? std::string(elsewhere)
                                 : std::string(VD_SOURCE_DIR) + "/../shared/grbl";
  // This failure alone sets missing_, by which START_GRBL_OR_SKIP skips the test; the later ones
  // make it fail.
  if (!Exists(source + "/build.sh")) {
    missing_ = true;
    error_ = "no GRBL source at " + source +
             " (the tests against the real controller need ../shared/grbl beside the clone, or VD_GRBL_SOURCE)";
    return false;
  }
  const std::string out = std::string(VD_BINARY_DIR) + "/tests/grbl";
  ::mkdir(out.c_str(), 0755);
  // Test programs run side by side: one builds, the others wait for it.
  int lock = ::open((out + "/.build-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // The lock is held until the log has been read, because every test program writes the same
  // build.log. O_CLOEXEC keeps the script's processes from inheriting the descriptor, and with it
  // the lock.
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    error_ = "cannot lock " + out + "/.build-lock: " + std::strerror(errno);
    if (lock >= 0) ::close(lock);
    return false;
  }
  const std::string log = out + "/build.log";
  int status = RunTo({"bash", source + "/build.sh", out}, log);
  std::string said = ReadAll(log);  // before the next one writes it
  ::close(lock);  // the flock goes with it
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  *program = said.substr(said.find_last_of('\n') + 1);
  // An exit status of 0 is not enough: the last line must also name something executable, so a
  // script that ends with another message is reported here.
  if (status != 0 || ::access(program->c_str(), X_OK) != 0) {
    error_ = "GRBL did not build (status " + std::to_string(status) + "): " + said;
    return false;
  }
  return true;
}

// Leaves whatever it has opened in the members when it fails; Start then calls Stop, which closes
// them.
bool Grbl::Launch(const std::string& program, const std::string& dir, const Machine& machine) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave side can be opened only after grantpt and unlockpt have succeeded.
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  device_ = ::ptsname(master_);
  slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) {
    error_ = device_ + ": " + std::strerror(errno);
    return false;
  }
  ::cfmakeraw(&t);  // nothing echoed before a sender sets the line up
  ::tcsetattr(slave_, TCSANOW, &t);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // GRBL's side: pipes, read unbuffered (stdio would keep bytes back until
  // more come, and the stream would stall).
  int in[2], out[2];
  // Close-on-exec leaves the child just the copies made below as its descriptors 0 and 1. If it
  // also inherited the write end of its own input, it would not see that input end when this side
  // closes.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  blocks_file_ = dir + "/blocks.out";
  // stdbuf replaces itself with the program it starts, so pid_ is the simulator's own and Stop's
  // signal reaches it.
  std::vector<std::string> argv = {"stdbuf", "-i0", "-o0", program, "-n", "-t", Number(machine.clock),
                                   "-b", blocks_file_};
  if (machine.steps_file.empty()) {
    argv.insert(argv.end(), {"-s", "/dev/null"});
  } else {
    argv.insert(argv.end(), {"-s", machine.steps_file, "-r", Number(machine.report_seconds)});
  }
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, (dir + "/grbl.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after grbl.err is opened, as the actions run in order. Files the simulator names without
  // a folder then land in `dir`.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  int r = 0;
  {
    // The child's threads inherit it.
    OneProcessor one(machine.one_processor, NextTurn(std::string(VD_BINARY_DIR) + "/tests/grbl/turns"));
    // Spawned while the pinning is in force. It ends with this block, so the relay thread started
    // further down is free to run on the other processors.
    r = posix_spawnp(&pid_, cargv[0], &fa, nullptr, cargv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  // Stored before the result is looked at, so that Stop closes them after a failed spawn too.
  to_grbl_ = in[1];
  from_grbl_ = out[0];
  if (r != 0) {
    // Keeps Stop from signalling or waiting for a process that does not exist.
    pid_ = -1;
    error_ = std::string("cannot start GRBL: ") + std::strerror(r);
    return false;
  }
  ::fcntl(to_grbl_, F_SETFL, ::fcntl(to_grbl_, F_GETFL) | O_NONBLOCK);
  // Started last, when all the descriptors it polls are in place. passing_ is still false, so the
  // banner goes to own_answers_ for Configure.
  relay_ = std::thread([this] { Relay(); });
  return true;
}

bool Grbl::Start(const std::string& dir, const Machine& machine) {
  // Set before anything runs, because Blocks and ReportWhole divide by it to turn steps into mm.
  steps_per_mm_ = machine.steps_per_mm;
  std::string program;
  if (!Build(&program) || !Launch(program, dir, machine) || !Configure(machine)) {
    Stop();
    return false;
  }
  return true;
}

// The settings, each answered, then idle: only then is the line the sender's.
bool Grbl::Configure(const Machine& m) {
  // Looks for `what` anywhere in the text gathered since own_answers_ was last cleared, for up to
  // 20 seconds. The text is not consumed by a match, so it has to be cleared before each question.
  auto answered = [&](const char* what) {
    return WaitFor([&] {
      std::lock_guard<std::mutex> hold(mutex_);
      return own_answers_.find(what) != std::string::npos;
    }, 20000);
  };
  if (!answered("Grbl 1.1h")) {
    error_ = "GRBL gave no banner: " + own_answers_;
    return false;
  }
  const std::pair<int, double> settings[] = {
      {10, m.status_mask},      {100, m.steps_per_mm},    {101, m.steps_per_mm},
      {102, m.steps_per_mm},    {110, m.xy_rate},         {111, m.xy_rate},
      {112, m.z_rate},          {120, m.xy_acceleration}, {121, m.xy_acceleration},
      {122, m.z_acceleration},  {130, m.travel},          {131, m.travel},
      {132, m.travel},
  };
  for (const auto& [number, value] : settings) {
    {
      // Without this the "ok" of the setting before would pass for the answer to this one.
      std::lock_guard<std::mutex> hold(mutex_);
      own_answers_.clear();
    }
    // With 80 steps per mm, setting 100 goes out as "$100=80.000".
    std::string line = "$" + std::to_string(number) + "=" + Number(value) + "\n";
    // Written straight to the pipe, past the relay, which forwards nothing from the sender yet. A
    // partial write counts as a failure.
    if (::write(to_grbl_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        !answered("ok\r\n")) {
      error_ = "GRBL did not take " + line + own_answers_;
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    own_answers_.clear();
  }
  // Asked again now and then: a question can go unanswered while it writes
  // its settings.
  bool idle = false;
  // Forty questions of half a second each give it about 20 seconds to become idle.
  for (int ask = 0; ask < 40 && !idle; ++ask)
    idle = ::write(to_grbl_, "?", 1) == 1 && WaitFor([&] {
      std::lock_guard<std::mutex> hold(mutex_);
      return own_answers_.find("<Idle") != std::string::npos;
    }, 500);
  if (!idle) {
    error_ = "GRBL is not idle: " + own_answers_;
    return false;
  }
  // The rest of the status line, then the line is the sender's.
  answered(">\r\n");
  // Set after the end of the status line, or the rest of it would reach the sender as an answer to
  // nothing it asked.
  passing_ = true;
  return true;
}

bool Grbl::Place(Block* at) {
  // A sender's bytes arriving from here until passing_ is set again are read by the relay and
  // dropped.
  passing_ = false;  // its answer stays here
  {
    std::lock_guard<std::mutex> hold(mutex_);
    own_answers_.clear();
  }
  std::string said;
  bool told = ::write(to_grbl_, "?", 1) == 1 && WaitFor([&] {
    std::lock_guard<std::mutex> hold(mutex_);
    // Copied under the lock, since the relay may still be appending while the position is parsed
    // below.
    said = own_answers_;
    return said.find(">\r\n") != std::string::npos;
  }, 5000);
  // Given back to the sender whether or not GRBL answered.
  passing_ = true;
  // From "MPos:10.000,5.000,0.000" the three numbers become x, y and z; a status line without that
  // field makes the call fail.
  std::size_t mpos = said.find("MPos:");
  return told && mpos != std::string::npos &&
         std::sscanf(said.c_str() + mpos, "MPos:%lf,%lf,%lf", &at->x, &at->y, &at->z) == 3;
}

bool Grbl::ReportWhole() {
  Block at;
  std::vector<Block> blocks = Blocks();
  // With no block planned, the machine should still stand where it started, at 0, 0, 0.
  Block last = blocks.empty() ? Block{} : blocks.back();
  // Half a step, plus half of the last digit in a position given to three decimals. At 80 steps
  // per mm that is 0.00625 + 0.0005 = 0.00675 mm, so a difference of one whole step, 0.0125 mm, is
  // told apart.
  double half_step = 0.5 / steps_per_mm_ + 0.0005;
  return Place(&at) && std::abs(at.x - last.x) <= half_step && std::abs(at.y - last.y) <= half_step &&
         std::abs(at.z - last.z) <= half_step;
}

// The relay is joined before the descriptors are closed, as it polls them; it notices stop_ within
// about one 20 ms poll. Calling this again does no harm, since pid_ and the descriptors are then
// -1. stop_ stays set, so one object serves one run.
void Grbl::Stop() {
  stop_ = true;
  if (relay_.joinable()) relay_.join();
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  for (int* fd : {&master_, &slave_, &to_grbl_, &from_grbl_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Keeps count of the bytes GRBL may still hold: each finished line waits in unanswered_ until
// FromGrbl sees its answer, and partial_ is the line being sent.
void Grbl::FromSender(const char* data, std::size_t n) {
  std::lock_guard<std::mutex> hold(mutex_);
  sent_.append(data, n);
  for (std::size_t i = 0; i < n; ++i) {
    char c = data[i];
    if (c == '\x18') {  // a soft reset empties its input buffer
      unanswered_.clear();
      partial_ = 0;
      continue;
    }
    // GRBL acts on these as they arrive, without putting them into the input buffer, so they take
    // no room.
    if (IsRealTime(c)) continue;
    ++partial_;
    std::size_t waiting = partial_;
    for (std::size_t b : unanswered_) waiting += b;
    // With lines of 60 and 50 bytes unanswered, the 18th byte of the next makes 128 and is one too
    // many. The first overrun alone is recorded: once the last fault starts with "past", the bytes
    // after it add none.
    if (waiting > kInputBuffer && (faults_.empty() || faults_.back().rfind("past", 0) != 0))
      faults_.push_back("past its input buffer: " + std::to_string(waiting) +
                        " bytes unanswered at byte " + std::to_string(sent_.size() - n + i));
    // Either character ends a line, so "\r\n" leaves two entries, the second one byte long.
    if (c == '\n' || c == '\r') {
      unanswered_.push_back(partial_);
      partial_ = 0;
    }
  }
}

void Grbl::FromGrbl(const char* data, std::size_t n) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (passing_) answers_.append(data, n);
  else own_answers_.append(data, n);
  for (std::size_t i = 0; i < n; ++i) {
    char c = data[i];
    if (c != '\n' && c != '\r') {
      // Kept between calls, because a read can end in the middle of a line: "o" now and "k\r\n"
      // with the next.
      answer_line_ += c;
      continue;
    }
    // Status reports, messages and the empty line between '\r' and '\n' are no answers and free
    // nothing.
    bool answer = answer_line_ == "ok" || answer_line_.rfind("error:", 0) == 0;
    // Answers come in the order of the lines, so the oldest entry goes. Those to the harness's own
    // settings must not take a sender's line off the list.
    if (answer && passing_ && !unanswered_.empty()) unanswered_.erase(unanswered_.begin());
    answer_line_.clear();
  }
}

void Grbl::Relay() {
  std::string to_grbl, to_sender;  // bytes on their way
  char buf[4096];
  while (!stop_) {
    pollfd p[3] = {{master_, POLLIN, 0}, {from_grbl_, POLLIN, 0}, {to_grbl_, 0, 0}};
    // Room to write is asked about just while bytes are waiting; otherwise poll would return at
    // once each time and the loop would spin.
    if (!to_sender.empty()) p[0].events |= POLLOUT;
    if (!to_grbl.empty()) p[2].events = POLLOUT;
    if (::poll(p, 3, 20) < 0 && errno != EINTR) return;
    if (p[0].revents & POLLIN) {
      // Read even when the bytes are not passed on, or poll would keep reporting them.
      ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0 && passing_) {
        // Counted before the bytes are sent on, so that an answer cannot arrive ahead of its
        // line's entry.
        FromSender(buf, static_cast<std::size_t>(r));
        to_grbl.append(buf, static_cast<std::size_t>(r));
      }
    }
    // A hangup is followed by a read as well: what GRBL wrote last still comes through, and then a
    // read of nothing ends the thread.
    if (p[1].revents & (POLLIN | POLLHUP)) {
      ssize_t r = ::read(from_grbl_, buf, sizeof buf);
      if (r <= 0) return;  // GRBL ended
      FromGrbl(buf, static_cast<std::size_t>(r));
      if (passing_) to_sender.append(buf, static_cast<std::size_t>(r));
    }
    if (!to_sender.empty() && (p[0].revents & POLLOUT)) {
      // May take fewer bytes than offered, or none; the rest stays in front for the next round.
      ssize_t w = ::write(master_, to_sender.data(), to_sender.size());
      if (w > 0) to_sender.erase(0, static_cast<std::size_t>(w));
    }
    if (!to_grbl.empty() && (p[2].revents & POLLOUT)) {
      ssize_t w = ::write(to_grbl_, to_grbl.data(), to_grbl.size());
      if (w > 0) to_grbl.erase(0, static_cast<std::size_t>(w));
    }
  }
}

std::string Grbl::Sent() const {
  // The copy is made under the lock, as the relay may be appending to the text at that moment.
  std::lock_guard<std::mutex> hold(mutex_);
  return sent_;
}

std::string Grbl::Answers() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return answers_;
}

std::vector<std::string> Grbl::Faults() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return faults_;
}

bool Grbl::WaitFor(const std::function<bool()>& state, int ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Tested before the clock is, so even a wait of 0 ms looks once. mutex_ is not held here, which
  // lets `state` lock it itself.
  while (!state()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Each line of the report: "X, Y, Z, entry speed squared", in steps from
// where it started.
std::vector<Block> Grbl::Blocks() const {
  std::vector<Block> blocks;
  std::istringstream in(ReadAll(blocks_file_));
  for (std::string line; std::getline(in, line);) {
    double x = 0, y = 0, z = 0, speed = 0;
    // At 80 steps per mm "800, 400, 0, 0" becomes the point 10, 5, 0. A line without four numbers,
    // such as one just begun, is passed over.
    if (std::sscanf(line.c_str(), "%lf, %lf, %lf, %lf", &x, &y, &z, &speed) == 4)
      blocks.push_back(Block{x / steps_per_mm_, y / steps_per_mm_, z / steps_per_mm_});
  }
  return blocks;
}

}  // namespace grbl_host
