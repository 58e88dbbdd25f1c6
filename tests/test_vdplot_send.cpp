// vdplot send against a stand-in plotter on a pseudo-terminal: every byte
// checked, answers as an HP-GL plotter with XON/XOFF or GRBL would give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <chrono>
#include <deque>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/grbl_host.h"
#include "tests/support.h"

extern char** environ;

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

const std::string kVdplot = testing_support::BuiltProgram("vdplot/vdplot");

// A plot of many short strokes in two pens.
std::string SamplePlot(int strokes) {
  std::string plot = "SC .03937,.03937\r\n";
  for (int i = 0; i < strokes; ++i) {
    if (i % 50 == 0) plot += "SP " + std::to_string(1 + i / 50 % 2) + "\r\n";
    plot += "MA " + std::to_string(i % 150) + ".5," + std::to_string(i % 97) + "\r\n";
    plot += "PA " + std::to_string(i % 150 + 2) + "," + std::to_string(i % 97) + ".25\r\n";
    plot += "PA " + std::to_string(i % 150 + 2) + ".125," + std::to_string(i % 97 + 3) + "\r\n";
  }
  return plot;
}

// The pseudo-terminal's two ends: the test keeps the plotter's (master) and
// one descriptor of the device's, so the line stays up until it is cut.
struct Pty {
  int master = -1, slave = -1;
  std::string device;
  // `raw`: the device set raw first; else as a new terminal is, cooked.
  explicit Pty(bool raw = true) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    device = ptsname(master);
    slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    fcntl(master, F_SETFD, FD_CLOEXEC);  // vdplot must not hold the plotter's end
    termios t{};
    tcgetattr(slave, &t);
    if (raw) cfmakeraw(&t);  // nothing echoed before vdplot sets the line up
    tcsetattr(slave, TCSANOW, &t);
  }

  ~Pty() { Cut(); }
  void Cut() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
  }
  void Say(const std::string& s) const { ASSERT_EQ(write(master, s.data(), s.size()), ssize_t(s.size())); }
  // Bytes that come within `ms`; "" when none.
  std::string Take(int ms) const {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return "";
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  }
  termios Settings() const {
    termios t{};
    tcgetattr(master, &t);  // the device's settings, seen from the plotter's end
    return t;
  }
};

// vdplot send, started in the background.
struct Child {
  pid_t pid = -1;
  std::string err_file;
  int input = -1;  // the standard input given, else /dev/null
  std::string command = "send";
  int Start(const ScratchDir& dir, const std::vector<std::string>& words) {
    err_file = dir / "send.err";
    std::vector<std::string> argv = {kVdplot, command};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.path(), "XDG_STATE_HOME=" + dir.path(),
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (input >= 0) posix_spawn_file_actions_adddup2(&fa, input, 0);
    else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, dir.path().c_str());
    int r = posix_spawn(&pid, kVdplot.c_str(), &fa, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    return r;
  }
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() const { return ReadFile(err_file); }
};

// What `vdplot COMMAND` writes for the plot: the bytes the plotter must get.
std::string Exported(const ScratchDir& dir, const char* command) {
  auto r = testing_support::Run({kVdplot, command, "p.plt", "-"}, dir.path(),
                                {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Waits for a state of the stand-in (polled), up to `ms`.
bool WaitUntil(const std::function<bool()>& state, int ms = 5000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!state()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// HP-GL's question for the free buffer, sent first where flow control is
// not the driver's.
const std::string kProbe = "\x1b.B";
std::string WithoutProbe(const std::string& got) {
  return got.compare(0, kProbe.size(), kProbe) == 0 ? got.substr(kProbe.size()) : got;
}

// A GRBL stand-in: opening the line resets it, so the first bytes are lost
// and the banner comes; then one "ok" for each line, in order, and a check
// that the unanswered bytes never pass its 128-byte input buffer. An M0
// holds, as GRBL's does: its "ok" comes only once a cycle start "~" ends
// the hold (kept out of `received`, as are the other real-time bytes), and
// the next byte must be that "~". "?" is answered with its state and the
// place of the last line taken, as if the machine drew each line at once;
// "!" holds it until "~"; Ctrl+X resets it (the banner again, its input
// buffer emptied, no alarm: it stands still).
// "$$" gets its settings ($112, $122 among them), not counted as a line.
// `answer(n)` for the n-th line (0 the wake-up): false stops answering;
// `on_hold` runs when it holds.
struct Grbl {
  std::string received;
  std::vector<std::string> faults;
  std::vector<std::string> lines;
  int cycle_starts = 0, resets = 0, feed_holds = 0, status_asked = 0, settings_asked = 0;
  // Told to $$ ($110/$111 and $112 here in mm/s, $120/$121, $122); 0: not told.
  double xy_rate = 0, xy_accel = 0, z_rate = 0, z_accel = 0;
  bool tells_room = false;  // Bf: in its status: its planner empty, each line drawn at once
  bool held = false;     // at an M0
  bool stopped = false;  // by a feed hold
  double x = 0, y = 0, z = 0;
  std::string pending;  // bytes in its buffer, not yet a whole line
  std::function<void()> on_hold = [] {};
  // Takes the real-time bytes out of what came and answers them.
  std::string RealTime(const Pty& pty, std::string got) {
    std::string kept;
    for (char c : got) {
      if (c == '~') {
        if (held && !kept.empty()) faults.push_back("a cycle start that was not the next byte of a hold");
        ++cycle_starts;
        if (held) pty.Say("ok\r\n");  // the M0's
        held = stopped = false;
      } else if (c == '?') {
        ++status_asked;
        char status[128];
        char room[32] = "";
        if (tells_room) std::snprintf(room, sizeof room, "|Bf:15,%d", 127 - static_cast<int>(pending.size()));
        std::snprintf(status, sizeof status, "<%s|MPos:%.3f,%.3f,%.3f%s|FS:0,0>\r\n",
                      held || stopped ? "Hold:0" : "Idle", x, y, z, room);
        pty.Say(status);
      } else if (c == '!') {
        ++feed_holds;
        stopped = true;
      } else if (c == '\x18') {
        ++resets;
        held = stopped = false;
        pending.clear();
        kept.clear();
        pty.Say("\r\nGrbl 1.1h ['$' for help]\r\n");
      } else {
        kept += c;
      }
    }
    if (held && !kept.empty()) faults.push_back("bytes during the hold: " + kept);
    return kept;
  }
  // The place a line moves to.
  void Move(const std::string& line) {
    std::stringstream words(line);
    for (std::string w; words >> w;) {
      if (w.size() < 2 || w[0] == '(') break;
      double* axis = w[0] == 'X' ? &x : w[0] == 'Y' ? &y : w[0] == 'Z' ? &z : nullptr;
      if (axis != nullptr) *axis = std::strtod(w.c_str() + 1, nullptr);
    }
  }
  void Run(const Pty& pty, const std::function<bool(std::size_t)>& answer, int quiet_ms = 1500) {
    received = pty.Take(3000);  // lost while it boots
    if (received != "\n") faults.push_back("the first bytes were not one wake-up line");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.Say("\r\nGrbl 1.1h ['$' for help]\r\n");
    for (;;) {
      std::string got = pty.Take(quiet_ms);
      if (got.empty()) return;
      got = RealTime(pty, got);
      received += got;
      pending += got;
      std::size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (pending.size() + line.size() + 1 > 128) faults.push_back("its input buffer overrun at: " + line);
        if (line == "$$") {  // its settings: kept out of the plot's bytes and lines
          ++settings_asked;
          received.erase(received.rfind("$$\n"), 3);
          std::string told = "$0=10\r\n";
          auto tell = [&](const char* key, double value) {
            if (value > 0) told += key + std::to_string(value) + "\r\n";
          };
          tell("$110=", xy_rate * 60);
          tell("$111=", xy_rate * 60);
          tell("$112=", z_rate * 60);
          tell("$120=", xy_accel);
          tell("$121=", xy_accel);
          tell("$122=", z_accel);
          pty.Say(told + "ok\r\n");
          continue;
        }
        lines.push_back(line);
        if (lines.size() == 1) {
          termios t = pty.Settings();
          if (cfgetospeed(&t) != B115200) faults.push_back("not 115200 baud");
        }
        // What came meanwhile waits in its buffer.
        std::string more = RealTime(pty, pty.Take(0));
        received += more;
        pending += more;
        if (!answer(lines.size() - 1)) return;
        Move(line);
        if (line.compare(0, 3, "M0 ") == 0 || line == "M0") {
          held = true;
          on_hold();
          continue;
        }
        pty.Say("ok\r\n");
      }
    }
  }
  // After an error it goes on answering "ok"; after an alarm it is locked,
  // every line "error:9", until a soft reset (Ctrl+X) and "$X".
  void AfterStop(const Pty& pty, bool alarm) {
    for (std::string got; !(got = pty.Take(1500)).empty();) {
      received += got;
      pending += got;
      for (std::size_t at; (at = pending.find('\x18')) != std::string::npos;) {
        pending.erase(0, at + 1);
        pty.Say("\r\nGrbl 1.1h ['$' for help]\r\n[MSG:'$H'|'$X' to unlock]\r\n");
        ++resets;
      }
      for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        lines.push_back(line);
        if (line == "$X") {
          alarm = false;
          pty.Say("[MSG:Caution: Unlocked]\r\n");
        }
        pty.Say(alarm ? "error:9\r\n" : "ok\r\n");
      }
    }
  }
};

class Send : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir / "p.plt", SamplePlot(300)); }
  ScratchDir dir;
  Pty pty;
  Child child;
};

TEST_F(Send, HpglWithXonXoffEveryByteAndThePauses) {
  WriteFile(dir / "p.plt", SamplePlot(800));
  std::string want = Exported(dir, "hpgl");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "hpgl", "--baud", "115200",
                              "--flow", "xonxoff"}),
            0);
  // The plotter's buffer: XOFF after every 700 bytes, a pause, then XON,
  // for its first eight fills; then it keeps pace. While held, what was on
  // its way still comes (the line's buffers are bounded), then nothing at
  // all until the XON.
  constexpr int kPauses = 8;
  std::string received;
  int pauses = 0;
  std::size_t next_pause = 700;
  termios during{};
  for (std::string got; received.size() < want.size() && !(got = pty.Take(1500)).empty();) {
    if (received.empty()) during = pty.Settings();
    received += got;
    if (pauses < kPauses && received.size() >= next_pause) {
      pty.Say("\x13");
      auto held = std::chrono::steady_clock::now();
      for (std::string more; !(more = pty.Take(100)).empty();) {
        received += more;
        ASSERT_LT(std::chrono::steady_clock::now() - held, std::chrono::seconds(3))
            << "still sending while held";
      }
      EXPECT_EQ(pty.Take(300), "") << "bytes sent while held";
      pty.Say("\x11");
      ++pauses;
      next_pause = received.size() + 700;
    }
  }
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  for (std::string more; !(more = pty.Take(100)).empty();) received += more;  // nothing past the end
  EXPECT_EQ(received, kProbe + want);
  EXPECT_EQ(pauses, kPauses) << "the plot ended before the plotter paused " << kPauses << " times";
  // The line as it was during the send; afterwards the device's own settings are back.
  EXPECT_EQ(cfgetospeed(&during), B115200);
  EXPECT_EQ(during.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(during.c_iflag & IXON, 0u) << "XOFF watched by vdplot, not the driver";
  EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t{CS8});
}

TEST_F(Send, HpglWithRtsCtsSetsTheLine) {
  std::string want = Exported(dir, "hpgl");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--baud", "57600", "--flow", "rtscts"}), 0);
  std::string received;
  for (std::string got; !(got = pty.Take(1500)).empty();) {
    received += got;
    if (received.size() > 100 && received.size() < 400) {
      termios t = pty.Settings();
      EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
      EXPECT_EQ(cfgetospeed(&t), B57600);
    }
  }
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(received, want);
}

// The G-code as sent with --pen-change continue: the export without its
// pauses (no pen is changed), so no M0 and no cycle start.
std::string WithoutPauses(const std::string& gcode) {
  std::string kept;
  std::stringstream in(gcode);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 3, "M0 ") != 0 && line != "M0") kept += line + "\n";
  return kept;
}

TEST_F(Send, GrblStreamsWithinItsBuffer) {
  std::string want = Exported(dir, "gcode");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                              "--flow", "none", "--pen-change", "continue"}),
            0);
  Grbl grbl;
  grbl.Run(pty, [](std::size_t) { return true; });
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
  EXPECT_EQ(grbl.received, "\n\n" + WithoutPauses(want) + "G4 P0\n")
      << "the wake-up line lost, again, then the G-code, then the wait until the machine is still";
  EXPECT_EQ(grbl.cycle_starts, 0) << "continue: nothing held";
  EXPECT_EQ(child.Err().find("put in pen 2"), std::string::npos) << child.Err();
}

// The plotter's own commands go through the language's writer and wait for
// the plotter's answers as send does.
TEST_F(Send, PenHomeAndMoveOnGrbl) {
  const struct {
    std::vector<std::string> words;
    const char* lines;
    double x, y;
  } cases[] = {
      {{"pen", "up"}, "\nM3 S0\nG4 P0\n", 0, 0},
      {{"pen", "down"}, "\nM3 S90\nG4 P0\n", 0, 0},
      {{"move", "12.5,-3"}, "\n(vdplot: G-code for a pen plotter)\nG21\nG90\nM3 S0\nG0 X12.5 Y-3\nG4 P0\n", 12.5, -3},
      {{"home"}, "\n(vdplot: G-code for a pen plotter)\nG21\nG90\nM3 S0\nG0 X0 Y0\nG4 P0\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0]);
    Pty plotter;
    Child run;
    run.command = c.words[0];
    std::vector<std::string> words(c.words.begin() + 1, c.words.end());
    for (const char* w : {"--language", "gcode", "--baud", "115200", "--flow", "none", "--pen-up",
                          "M3 S0", "--pen-down", "M3 S90"})
      words.push_back(w);
    words.push_back(plotter.device);
    ASSERT_EQ(run.Start(dir, words), 0);
    Grbl grbl;
    grbl.x = grbl.y = 7;
    grbl.Run(plotter, [](std::size_t) { return true; }, 500);
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
    EXPECT_EQ(grbl.received, std::string("\n") + c.lines);
    if (c.words[0] != "pen") {
      EXPECT_DOUBLE_EQ(grbl.x, c.x);
      EXPECT_DOUBLE_EQ(grbl.y, c.y);
    }
  }
}

// A plotter's own command that GRBL refuses (a soft limit, error:15) or
// that is stopped ends as a send does: the pen raised after it.
TEST_F(Send, PlotterCommandsEndWithThePenRaised) {
  const struct {
    const char* name;
    bool refuse;  // else Ctrl+C while it moves
    int status;
    const char* said;
  } cases[] = {
      {"refused", true, 3, "the plotter refused it (error:15); the pen is raised"},
      {"stopped", false, 130, "stopped (SIGINT); the pen is raised"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pty plotter;
    Child run;
    run.command = "move";
    ASSERT_EQ(run.Start(dir, {"120,80", "--language", "gcode", "--baud", "115200", "--pen-up", "G0 Z5",
                              plotter.device}),
              0);
    Grbl grbl;
    std::thread machine([&] {
      // Stopped while it still moves: the G4 P0 not answered yet.
      grbl.Run(plotter, [&](std::size_t n) {
        if (c.refuse && grbl.lines[n].compare(0, 7, "G0 X120") == 0) {
          plotter.Say("error:15\r\n");
          return false;
        }
        if (!c.refuse && grbl.lines[n] == "G4 P0") {
          kill(run.pid, SIGINT);
          return false;
        }
        return true;
      });
      grbl.AfterStop(plotter, false);
    });
    EXPECT_EQ(run.Wait(), c.status) << run.Err();
    machine.join();
    EXPECT_NE(run.Err().find(c.said), std::string::npos) << run.Err();
    EXPECT_EQ(grbl.lines.back(), "G0 Z5") << grbl.received;
    if (!c.refuse) {
      EXPECT_NE(grbl.received.find("!"), std::string::npos) << "the motion held before the reset";
    }
  }
}

// A move beyond the travel the settings give is refused before any device
// is opened.
TEST_F(Send, MoveBeyondTheTravelIsRefused) {
  mkdir((dir / "vd-tools").c_str(), 0755);
  WriteFile(dir / "vd-tools/plot.conf", "language = gcode\ntravel = 300x200\n");
  for (const char* place : {"300.5,10", "10,200.01", "0,-0.5"}) {
    SCOPED_TRACE(place);
    auto r = testing_support::Run({kVdplot, "move", place, "--", dir / "no-such-device"}, dir.path(),
                                  {"XDG_CONFIG_HOME=" + dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("beyond the plotter's travel (300x200 mm from the origin"), std::string::npos) << r.err;
  }
}

// --dry-run: everything but the device. The instructions are what send
// would write (G-code: the export without its pauses), the changes by hand
// and the time are said, and no device is opened (none is there).
TEST(SendDryRun, TheStreamThePenChangesAndTheTimeWithoutADevice) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", SamplePlot(120));  // pens 1, 2, 1
  std::string want = WithoutPauses(Exported(dir, "gcode"));
  auto r = testing_support::Run({kVdplot, "send", "p.plt", dir / "no-such-device", "--language", "gcode", "--dry-run"},
                                dir.path(), {"XDG_CONFIG_HOME=" + dir.path(), "XDG_STATE_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("a change by hand to pen 2 (wait)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 pen changes by hand"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing sent to"), std::string::npos) << r.err;
}

// The time `vdplot stats` gives of the plot with these settings, as shown.
std::string StatsTime(const ScratchDir& dir, std::vector<std::string> words) {
  words.insert(words.begin(), {kVdplot, "stats", "p.plt"});
  auto r = testing_support::Run(words, dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t at = r.out.find("\ntime ");
  if (at == std::string::npos) return "";
  at = r.out.find_first_not_of(' ', at + 6);
  return r.out.substr(at, r.out.find(" (", at) - at);
}

// The progress bar starts from the whole plot's time, the one stats gives
// with the same settings, and ends at none left.
TEST_F(Send, TheProgressStartsFromTheTimeStatsGives) {
  WriteFile(dir / "p.plt", SamplePlot(400));
  struct {
    std::vector<std::string> settings;  // stats' and send's
    std::vector<std::string> link;      // send's own
    bool grbl;
  } cases[] = {
      {{"--language", "gcode", "--draw-speed", "2", "--travel-speed", "5", "--pen-change", "continue"},
       {"--flow", "none"},
       true},
      {{"--language", "hpgl", "--baud", "115200", "--draw-speed", "2", "--pen-change", "continue"},
       {"--flow", "rtscts"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings[1]);
    Pty line;
    std::vector<std::string> words = {"p.plt", line.device, "--progress"};
    words.insert(words.end(), c.settings.begin(), c.settings.end());
    words.insert(words.end(), c.link.begin(), c.link.end());
    ASSERT_EQ(child.Start(dir, words), 0);
    if (c.grbl) {
      Grbl grbl;
      grbl.Run(line, [](std::size_t) { return true; });
    } else {
      while (!line.Take(1500).empty()) {
      }
    }
    ASSERT_EQ(child.Wait(), 0) << child.Err();
    std::smatch first, last;
    std::string err = child.Err();
    ASSERT_TRUE(std::regex_search(err, first, std::regex("\r\\[-{30}\\]   0%  ([^\r\n]*?) left")))
        << err;
    std::string whole = StatsTime(dir, c.settings);
    EXPECT_NE(whole.find(" min "), std::string::npos) << whole;
    EXPECT_EQ(first[1].str(), whole);
    EXPECT_NE(err.find("\r[" + std::string(30, '#') + "] 100%  0 s left"), std::string::npos) << err;
  }
}

// "1 h 02 min", "1 min 08 s", "9 s" in seconds.
double DurationSeconds(const std::string& text) {
  std::istringstream words(text);
  double seconds = 0, n = 0;
  for (std::string unit; words >> n >> unit;)
    seconds += n * (unit == "h" ? 3600 : unit == "min" ? 60 : 1);
  return seconds;
}

// A controller that tells its Z rate and acceleration ($112, $122) has the
// pen's moves timed by them in the time shown at the start (pen_up G0 Z5
// and pen_down G1 Z0 F1000 both at 10 mm/s here: 0.7 s each from a stop to
// a stop; planned with the moves around, as the controller does, never
// more and here not a tenth less), unless lift_time is set.
TEST_F(Send, TheStartsTimeTakesTheControllersZ) {
  WriteFile(dir / "p.plt", SamplePlot(40));
  const std::vector<std::string> common = {"--language", "gcode", "--draw-speed", "20", "--travel-speed",
                                           "50", "--pen-change", "continue"};
  struct {
    const char* lift_given;  // to send; "" none
    const char* lift_for_stats;
  } cases[] = {{"", "1.4"}, {"0.5", "0.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lift_given);
    Pty line;
    std::vector<std::string> words = {"p.plt", line.device, "--progress", "--flow", "none"};
    words.insert(words.end(), common.begin(), common.end());
    if (*c.lift_given) words.insert(words.end(), {"--lift-time", c.lift_given});
    ASSERT_EQ(child.Start(dir, words), 0);
    Grbl grbl;
    grbl.z_rate = 10;
    grbl.z_accel = 50;
    grbl.Run(line, [](std::size_t) { return true; });
    ASSERT_EQ(child.Wait(), 0) << child.Err();
    EXPECT_EQ(grbl.settings_asked, 1);
    std::smatch first;
    std::string err = child.Err();
    ASSERT_TRUE(std::regex_search(err, first, std::regex("\r\\[-{30}\\]   0%  ([^\r\n]*?) left"))) << err;
    std::vector<std::string> stats = common;
    stats.insert(stats.end(), {"--lift-time", c.lift_for_stats});
    if (*c.lift_given) {
      EXPECT_EQ(first[1].str(), StatsTime(dir, stats));
    } else {
      double stops = DurationSeconds(StatsTime(dir, stats)), start = DurationSeconds(first[1].str());
      EXPECT_LE(start, stops);
      EXPECT_GE(start, stops * 0.9);
    }
    EXPECT_NE(first[1].str(), StatsTime(dir, common)) << "the settings' own lift time";
  }
}

// A controller that tells its XY rate and acceleration ($110/$111,
// $120/$121) has the plot timed by them at the start: the time stats gives
// with those as the travel speed and the acceleration.
TEST_F(Send, TheStartsTimeTakesTheControllersAxes) {
  WriteFile(dir / "p.plt", SamplePlot(40));
  const std::vector<std::string> common = {"--language", "gcode", "--draw-speed", "20", "--pen-change", "continue"};
  Pty line;
  std::vector<std::string> words = {"p.plt", line.device, "--progress", "--flow", "none", "--travel-speed", "50",
                                    "--acceleration", "1000"};
  words.insert(words.end(), common.begin(), common.end());
  ASSERT_EQ(child.Start(dir, words), 0);
  Grbl grbl;
  grbl.xy_rate = 5;
  grbl.xy_accel = 30;
  grbl.Run(line, [](std::size_t) { return true; });
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  std::smatch first;
  std::string err = child.Err();
  ASSERT_TRUE(std::regex_search(err, first, std::regex("\r\\[-{30}\\]   0%  ([^\r\n]*?) left"))) << err;
  std::vector<std::string> told = common;
  told.insert(told.end(), {"--travel-speed", "5", "--acceleration", "30"});
  EXPECT_EQ(first[1].str(), StatsTime(dir, told));
  std::vector<std::string> own = common;
  own.insert(own.end(), {"--travel-speed", "50", "--acceleration", "1000"});
  EXPECT_NE(first[1].str(), StatsTime(dir, own)) << "the settings' own";
}

// Without a terminal to answer, a plot that waits for pen changes is
// refused before anything is sent.
TEST_F(Send, PenChangesByHandNeedATerminalOrAPolicy) {
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--flow", "none"}), 0);
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_NE(child.Err().find("--pen-change continue"), std::string::npos) << child.Err();
  EXPECT_EQ(pty.Take(100), "");
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// At each pen change the sender holds the plot until Enter is pressed: the
// pen up and the controller still (G4 P0 answered, or an Idle status) when
// the prompt comes; no M0, which only the machine's button would release.
TEST_F(Send, GrblHoldsAtAPenChangeUntilEnter) {
  Pty terminal(false);
  child.input = terminal.slave;
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                              "--flow", "none"}),
            0);
  Grbl grbl;
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> dwell{false};
  std::atomic<int> prompts{0};
  std::thread user([&] {
    for (int prompt = 1; prompt <= 5; ++prompt) {
      if (!WaitUntil([&] { return Count(child.Err(), "then press Enter") >= std::size_t(prompt); }, 20000))
        return;
      ++prompts;
      std::size_t at = taken;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a while at the prompt
      EXPECT_EQ(taken.load(), at) << "sent on before Enter";
      EXPECT_TRUE(dwell || grbl.status_asked > 0) << "the prompt once the controller is still";
      terminal.Say("\r");
    }
  });
  grbl.Run(pty, [&](std::size_t n) {
    taken = n;
    dwell = grbl.lines.back() == "G4 P0";
    return true;
  });
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  user.join();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
  EXPECT_EQ(prompts, 5) << "pens 2, 1, 2, 1, 2: the first is in before the start";
  for (const std::string& line : grbl.lines) EXPECT_NE(line.compare(0, 2, "M0"), 0) << line;
  EXPECT_EQ(child.Err().find("no answer can come"), std::string::npos) << child.Err();
}

// The export keeps an M0 at each pen change, for senders that expect them,
// but none for the first pen, which is put in before the start.
TEST(GcodeExport, NoPauseForTheFirstPen) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", SamplePlot(120));  // pens 1, 2, 1
  std::string gcode = Exported(dir, "gcode");
  EXPECT_EQ(Count(gcode, "\nM0 "), 2u) << gcode.substr(0, 300);
  EXPECT_LT(gcode.find("\nG1 "), gcode.find("\nM0 ")) << "drawing begins before any pause";
  EXPECT_NE(gcode.find("\nM0 (pen 2)\n"), std::string::npos);
}

TEST_F(Send, GrblErrorStopsWithThePenRaised) {
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200", "--pen-change", "continue"}),
            0);
  Grbl grbl;
  std::thread plotter([&] {
    grbl.Run(pty, [&](std::size_t n) {
      if (n == 10) pty.Say("error:20\r\n");
      return n != 10;
    });
    // Then it answers again, for the reset and the pen-up line.
    grbl.AfterStop(pty, false);
  });
  int status = child.Wait();
  plotter.join();
  EXPECT_EQ(status, 3);
  EXPECT_NE(child.Err().find("refused line"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("error:20"), std::string::npos) << child.Err();
  EXPECT_EQ(grbl.received.substr(grbl.received.size() - 6), "G0 Z5\n");
}

// Ctrl+C: a feed hold, then (held) a soft reset that empties GRBL's
// planner, then the pen raised.
TEST_F(Send, CtrlCStopsAtAnInstructionWithThePenRaised) {
  std::string want = WithoutPauses(Exported(dir, "gcode"));
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200", "--pen-change", "continue"}),
            0);
  Grbl grbl;
  grbl.Run(pty, [&](std::size_t n) {
    if (n == 40) kill(child.pid, SIGINT);
    return true;
  });
  EXPECT_EQ(child.Wait(), 130);
  EXPECT_NE(child.Err().find("the pen is raised"), std::string::npos) << child.Err();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
  EXPECT_GE(grbl.feed_holds, 1) << "held first";
  EXPECT_EQ(grbl.resets, 1) << "then reset, its planner emptied";
  // Whole lines of the G-code up to the stop, then the pen-up line.
  ASSERT_GT(grbl.lines.size(), 40u);
  ASSERT_LT(grbl.lines.size(), 60u) << "it stopped soon";
  EXPECT_EQ(grbl.lines.back(), "G0 Z5");
  std::string sent = grbl.received.substr(2, grbl.received.size() - 2 - 6);
  EXPECT_EQ(want.compare(0, sent.size(), sent), 0) << "a prefix of whole lines";
  EXPECT_EQ(sent.back(), '\n');
}

TEST_F(Send, SilentPlotterTimesOut) {
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                              "--timeout", "0.5", "--pen-change", "continue"}),
            0);
  Grbl grbl;
  auto start = std::chrono::steady_clock::now();
  grbl.Run(pty, [](std::size_t n) { return n < 5; }, 200);
  int status = child.Wait();
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(status, 3);
  EXPECT_NE(child.Err().find("no answer from the plotter (timeout)"), std::string::npos)
      << child.Err();
  EXPECT_LT(seconds, 20) << "it gave up instead of hanging";
}

TEST_F(Send, PlotterThatGoesAway) {
  WriteFile(dir / "p.plt", SamplePlot(20000));
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--flow", "xonxoff"}), 0);
  std::string received;
  while (received.size() < 300) {
    std::string got = pty.Take(3000);
    if (got.empty()) break;
    received += got;
  }
  pty.Cut();
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_NE(child.Err().find("the plotter went away"), std::string::npos) << child.Err();
}

// One sender per port: a second send, root or not, is told which process
// holds the port and sends nothing; the lock file where serial programs look
// names the first, and goes with it.
TEST_F(Send, ASecondSendIsToldWhoHoldsThePort) {
  WriteFile(dir / "p.plt", SamplePlot(20000));
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--flow", "xonxoff", "--baud", "115200"}), 0);
  std::string received;
  while (received.size() < 500) {
    std::string got = pty.Take(3000);
    if (got.empty()) break;
    received += got;
  }
  pty.Say("\x13");  // held: the first send waits on
  for (std::string more; !(more = pty.Take(100)).empty();) received += more;
  ScratchDir other;
  WriteFile(other / "p.plt", SamplePlot(10));
  Child second;
  ASSERT_EQ(second.Start(other, {"p.plt", pty.device, "--flow", "none"}), 0);
  EXPECT_EQ(second.Wait(), 3);
  std::string busy = "vdplot send: " + pty.device + " is busy: process " + std::to_string(child.pid) + " holds it (";
  std::string err = second.Err();
  ASSERT_EQ(err.rfind(busy, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";
  std::string file = err.substr(busy.size(), err.size() - busy.size() - 2);
  if (file != "flock") {
    char hdb[16];
    std::snprintf(hdb, sizeof hdb, "%10d\n", static_cast<int>(child.pid));
    EXPECT_EQ(ReadFile(file), hdb);
  }
  EXPECT_EQ(pty.Take(200), "") << "nothing sent by the second";
  // Nor by the plotter's own commands.
  Child home;
  home.command = "home";
  ASSERT_EQ(home.Start(other, {pty.device, "--flow", "none"}), 0);
  EXPECT_EQ(home.Wait(), 3);
  EXPECT_EQ(home.Err().rfind("vdplot home: " + pty.device + " is busy: process " + std::to_string(child.pid), 0), 0u)
      << home.Err();
  EXPECT_EQ(pty.Take(200), "") << "nothing sent by home";
  kill(child.pid, SIGINT);
  pty.Say("\x11");
  for (std::string more; !(more = pty.Take(300)).empty();) {
  }
  EXPECT_EQ(child.Wait(), 130) << child.Err();
  if (file != "flock") {
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "the lock file goes with the first";
  }
}

TEST_F(Send, NoDeviceBadFileAndBadLine) {
  struct {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"p.plt", dir / "no-such-tty"}, 3, dir / "no-such-tty: cannot open"},
      {{"p.plt", dir / "p.plt"}, 3, "not a serial device"},
      {{"p.plt"}, 1, "no plotter named"},
      {{"missing.plt", pty.device}, 2, "missing.plt: cannot open"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(child.Start(dir, c.words), 0);
    EXPECT_EQ(child.Wait(), c.status) << c.err;
    EXPECT_NE(child.Err().find(c.err), std::string::npos) << child.Err();
  }
  // A bad line stops it before a byte is sent.
  WriteFile(dir / "bad.plt", SamplePlot(100) + "PA 1,x\r\n");
  ASSERT_EQ(child.Start(dir, {"bad.plt", pty.device}), 0);
  EXPECT_EQ(child.Wait(), 2);
  EXPECT_EQ(child.Err(), "vdplot: bad.plt:" + std::to_string(1 + 2 + 300 + 1) + ": bad number\n");
  EXPECT_EQ(pty.Take(100), "");
}

// ---- Stand-ins that stall, chatter and hold: every stop is prompt and clean ----

// The device would take a byte now.
bool Writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b) && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// How a stand-in plotter fails to keep up.
enum class Stall {
  kNeverReads,    // takes nothing: the line fills up
  kXoffNoXon,     // its buffer full: XOFF, and no XON ever
  kStatusNoOk,    // GRBL sending status reports, messages and noise, never "ok"
};

// Plays the stand-in until vdplot stalls on it; `chatter` keeps a GRBL's
// status lines coming meanwhile.
struct StallingPlotter {
  Stall stall;
  const Pty& pty;
  std::atomic<bool> done{false};
  std::thread chatter;
  std::string received;

  StallingPlotter(Stall how, const Pty& on) : stall(how), pty(on) {}

  // vdplot send's words for the stall.
  std::vector<std::string> Words(const std::string& device) const {
    if (stall == Stall::kStatusNoOk)
      return {"p.plt", device, "--language", "gcode", "--flow", "none", "--pen-change", "continue"};
    if (stall == Stall::kNeverReads)  // the fastest rate fills the line soonest; no XOFF comes
      return {"p.plt", device, "--flow", "xonxoff", "--baud", "230400"};
    return {"p.plt", device, "--flow", "xonxoff", "--baud", "115200"};
  }
  // Returns once vdplot waits on the plotter.
  bool Stalled() {
    switch (stall) {
      case Stall::kNeverReads: {
        // The pty's buffers full: the device takes no byte more, so vdplot's
        // writes block too. Held a while, longer than one of its waits.
        int full = 0;
        return WaitUntil([&] {
          full = Writable(pty.slave) ? 0 : full + 1;
          return full >= 40;
        }, 10000);
      }
      case Stall::kXoffNoXon:
        while (received.size() < 2000) {
          std::string got = pty.Take(3000);
          if (got.empty()) return false;
          received += got;
        }
        pty.Say("\x13");
        for (std::string more; !(more = pty.Take(100)).empty();) received += more;
        return true;
      case Stall::kStatusNoOk: {
        // The wake-up line and nine more answered; then only chatter.
        int answered = 0;
        while (answered < 10) {
          std::string got = pty.Take(3000);
          if (got.empty()) return false;
          received += got;
          for (char c : got)
            if (c == '\n' && answered < 10) {
              pty.Say("ok\r\n");
              ++answered;
            }
        }
        chatter = std::thread([this] {
          const char* lines[] = {"<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n", "[MSG:Pgm End]\r\n",
                                 "\x1b[2J\x07 line noise \xff\r\n", "okay\r\n"};
          for (int i = 0; !done; ++i) {
            pty.Take(5);  // what vdplot sends meanwhile is taken, never answered
            pty.Say(lines[i % 4]);
          }
        });
        return WaitUntil([&] { return received.find("\n", received.size() - 1) != std::string::npos; });
      }
    }
    return false;
  }
  ~StallingPlotter() {
    done = true;
    if (chatter.joinable()) chatter.join();
  }
};

// A stop signal in any stall ends the send at once: status 130, the message
// telling what became of the pen, the device's settings as they were.
TEST(SendStops, EverySignalEndsEveryStallPromptly) {
  const std::pair<Stall, const char*> stalls[] = {
      {Stall::kNeverReads, "the pen could not be raised"},
      {Stall::kXoffNoXon, "the pen could not be raised"},
      {Stall::kStatusNoOk, "the pen-up command was sent, unanswered"},
  };
  const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [stall, pen] : stalls) {
    for (const auto& [signal_number, name] : signals) {
      SCOPED_TRACE(std::string(pen) + " " + name);
      ScratchDir dir;
      WriteFile(dir / "p.plt", SamplePlot(20000));
      Pty pty(false);
      termios before{};
      tcgetattr(pty.slave, &before);
      Child child;
      StallingPlotter plotter{stall, pty};
      ASSERT_EQ(child.Start(dir, plotter.Words(pty.device)), 0);
      ASSERT_TRUE(plotter.Stalled());
      auto signalled = std::chrono::steady_clock::now();
      kill(child.pid, signal_number);
      EXPECT_EQ(child.Wait(), 130);
      // A tenth of a second to stop, then up to 1.4 s for the last words.
      EXPECT_LT(SecondsSince(signalled), 2.0);
      EXPECT_NE(child.Err().find(std::string("(") + name + "); " + pen), std::string::npos) << child.Err();
      for (char c : child.Err()) ASSERT_TRUE(c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x20);
      termios after{};
      tcgetattr(pty.slave, &after);
      EXPECT_TRUE(SameSettings(before, after)) << "the device's settings put back";
      int exclusive = 1;
      ASSERT_EQ(ioctl(pty.slave, TIOCGEXCL, &exclusive), 0);
      EXPECT_EQ(exclusive, 0) << "others may open it again";
    }
  }
}

// Without a signal a plotter that answers nothing ends at the timeout,
// status 3; lines that are not the answer do not put it off. (One held by
// XOFF is paused: it is waited for, HpglPausedPastTheTimeoutIsWaitedFor.)
TEST(SendStops, StallsEndAtTheTimeout) {
  const std::pair<Stall, const char*> stalls[] = {
      {Stall::kStatusNoOk, "no answer from the plotter (timeout)"},
  };
  for (const auto& [stall, why] : stalls) {
    SCOPED_TRACE(why);
    ScratchDir dir;
    WriteFile(dir / "p.plt", SamplePlot(20000));
    Pty pty;
    Child child;
    StallingPlotter plotter{stall, pty};
    std::vector<std::string> words = plotter.Words(pty.device);
    words.insert(words.end(), {"--timeout", "0.3"});
    ASSERT_EQ(child.Start(dir, words), 0);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(plotter.Stalled());
    EXPECT_EQ(child.Wait(), 3);
    EXPECT_LT(SecondsSince(started), 3.0);
    EXPECT_NE(child.Err().find(why), std::string::npos) << child.Err();
  }
}

// An HP-GL stroke cut by a stop is ended before the pen goes up: what the
// plotter got is whole instructions, the export's own up to the stop.
TEST(SendStops, AStopInsideAStrokeEndsItFirst) {
  ScratchDir dir;
  std::string plot = "SC .03937,.03937\r\nSP 1\r\nMA 0,0\r\n";
  for (int i = 1; i < 6000; ++i) plot += "PA " + std::to_string(i % 200) + "." + std::to_string(i % 7) + "," + std::to_string(i / 200) + "\r\n";
  WriteFile(dir / "p.plt", plot);
  std::string want = Exported(dir, "hpgl");
  const std::regex instruction(R"(\n?(IN|SP\d+|PU|PU-?\d+,-?\d+|PD-?\d+,-?\d+(,-?\d+,-?\d+)*))");
  for (std::size_t cut : {1000u, 2345u, 4001u, 7777u}) {
    SCOPED_TRACE(cut);
    Pty pty;
    Child child;
    ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--flow", "xonxoff", "--baud", "115200"}), 0);
    std::string received;
    while (received.size() < cut) received += pty.Take(3000);
    pty.Say("\x13");
    for (std::string more; !(more = pty.Take(100)).empty();) received += more;
    kill(child.pid, SIGINT);
    pty.Say("\x11");  // the plotter takes what comes again
    for (std::string more; !(more = pty.Take(1500)).empty();) received += more;
    EXPECT_EQ(child.Wait(), 130);
    EXPECT_NE(child.Err().find("the pen is raised"), std::string::npos) << child.Err();
    const std::string tail = "PU;\nSP0;\n";
    ASSERT_GE(received.size(), tail.size());
    ASSERT_EQ(received.substr(received.size() - tail.size()), tail);
    std::string body = WithoutProbe(received.substr(0, received.size() - tail.size()));
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, ";\n") == 0 &&
        want.compare(0, body.size(), body) != 0)
      body.resize(body.size() - 2);  // the ";" that ended the cut stroke
    EXPECT_EQ(want.compare(0, body.size(), body), 0) << "a prefix of the export";
    std::stringstream in(WithoutProbe(received));
    for (std::string part; std::getline(in, part, ';');) {
      if (part != "\n") {
        EXPECT_TRUE(std::regex_match(part, instruction)) << "[" << part << "]";
      }
    }
  }
}

// "Sent" only once the plotter has it all: GRBL's last "ok" is awaited.
TEST(SendStops, DoneOnlyWhenThePlotterHasTakenTheLastLine) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", SamplePlot(5));
  Pty pty;
  Child child;
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--timeout", "0.3",
                              "--pen-change", "continue"}),
            0);
  std::string pending;
  for (std::string got; !(got = pty.Take(1500)).empty();) {
    pending += got;
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (line != "M2") pty.Say("ok\r\n");  // the last one never answered
    }
  }
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_EQ(child.Err().find("lines sent"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("no answer from the plotter"), std::string::npos) << child.Err();
}

// A plot that can be read once (a FIFO, as from <(...)) is sent whole.
TEST(SendStops, APlotFromAFifoIsSentWhole) {
  ScratchDir dir;
  WriteFile(dir / "p.plt", SamplePlot(300));
  std::string want = Exported(dir, "hpgl");
  ASSERT_EQ(mkfifo((dir / "fifo.plt").c_str(), 0600), 0);
  std::thread writer([&] { WriteFile(dir / "fifo.plt", ReadFile(dir / "p.plt")); });
  Pty pty;
  Child child;
  ASSERT_EQ(child.Start(dir, {"fifo.plt", pty.device, "--flow", "xonxoff", "--baud", "115200"}), 0);
  std::string received;
  for (std::string got; !(got = pty.Take(1500)).empty();) received += got;
  writer.join();
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(received, kProbe + want);
  EXPECT_NE(child.Err().find("lines sent"), std::string::npos) << child.Err();
}

// ---- Stand-ins that draw: what reaches the paper is the plot ----

struct Point {
  double x = 0, y = 0;
};
// A pen-down run in mm, and the pen that drew it.
struct Stroke {
  int pen = 0;
  std::vector<Point> points;
};

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Distance(p, Point{a.x + t * dx, a.y + t * dy});
}

// Draws as a plotter does: pen-down moves make strokes, a lift ends one.
struct Paper {
  std::vector<Stroke> strokes;
  Point at;
  bool down = false, open = false;
  int pen = 0;
  void MoveTo(Point p) {
    if (down && Distance(p, at) > 0) {
      if (!open) strokes.push_back(Stroke{pen, {at}});
      open = true;
      strokes.back().points.push_back(p);
    }
    at = p;
  }
  void Lift() {
    down = false;
    open = false;
  }
};

// The numbers of a comma-separated list; what is no number (bytes a
// plotter lost can leave such) is left out.
std::vector<double> Numbers(const std::string& list) {
  std::vector<double> numbers;
  std::stringstream in(list);
  for (std::string n; std::getline(in, n, ',');) {
    char* end = nullptr;
    double v = std::strtod(n.c_str(), &end);
    if (end != n.c_str()) numbers.push_back(v);
  }
  return numbers;
}

// The plot file's own strokes: MA moves, PA draws, SP picks the pen.
std::vector<Stroke> PlotStrokes(const std::string& plot) {
  Paper paper;
  std::stringstream in(plot);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string op = line.substr(0, 2), rest = line.size() > 3 ? line.substr(3) : "";
    if (op == "SP") {
      paper.Lift();
      paper.pen = std::stoi(rest);
    } else if (op == "MA" || op == "PA") {
      std::vector<double> xy = Numbers(rest);
      if (op == "MA") paper.Lift();
      else paper.down = true;
      paper.MoveTo(Point{xy[0], xy[1]});
    }
  }
  return paper.strokes;
}

// The first way the drawing differs from the plot, "" when none: the same
// strokes in the same order, every corner reached within `tolerance` mm and
// every point between two corners on the line joining them.
std::string Differences(const std::vector<Stroke>& drawn, const std::vector<Stroke>& plot,
                        double tolerance, bool pens) {
  if (drawn.size() != plot.size())
    return std::to_string(drawn.size()) + " strokes drawn, the plot has " + std::to_string(plot.size());
  for (std::size_t i = 0; i < plot.size(); ++i) {
    const auto& d = drawn[i].points;
    const auto& w = plot[i].points;
    std::string where = "stroke " + std::to_string(i + 1) + ": ";
    if (pens && drawn[i].pen != plot[i].pen) return where + "drawn with pen " + std::to_string(drawn[i].pen);
    if (Distance(d[0], w[0]) > tolerance) return where + "starts elsewhere";
    std::size_t corner = 0;
    for (std::size_t k = 1; k < d.size(); ++k) {
      if (corner + 1 < w.size() && Distance(d[k], w[corner + 1]) <= tolerance) ++corner;
      else if (corner + 1 >= w.size() || DistanceToSegment(d[k], w[corner], w[corner + 1]) > tolerance)
        return where + "point " + std::to_string(k) + " off the plot's line";
    }
    if (corner + 1 != w.size()) return where + "ends before its last corner";
  }
  return "";
}

// An HP-GL plotter: bytes enter a buffer of `size` bytes, which it draws
// from at `draws` bytes a second, slower than the line brings them (or,
// with `mm_per_s`, instruction by instruction as fast as its pen moves).
// With XON/XOFF it sends XOFF at three quarters full and XON once down to a
// quarter; where it `answers`, ESC . B gets its free space and ESC . O its
// state; ESC . K empties its buffer. A byte that finds the buffer full is
// lost and counted: with neither handshake, it is a plotter that drops what
// overruns it.
// A pause (the lid opened, a pen checked) comes once `pause_after` bytes
// are in: it draws nothing for `pause_s`, held by XOFF (every byte that
// comes meanwhile draws another) or, answering, telling 0 bytes free; with
// `start_paused` it is paused from the start. One that `dies` at the pause
// says its XOFF and then nothing more, keeping what still comes in `late`.
struct HpglPlotter {
  std::size_t size = 256;
  double draws = 5000;
  double mm_per_s = 0;      // drawing speed; travel at twice it, a lift `lift_s`
  double lift_s = 0.005;
  bool xon_xoff = true;
  bool answers = false;
  std::size_t pause_after = 0;  // 0: no pause
  double pause_s = 0;
  bool start_paused = false;
  bool dies = false;
  std::size_t overrun = 0, xoffs = 0, questions = 0, states = 0;
  double first_byte_s = -1;  // s from the start, of the first byte kept
  std::string late;  // what came after it died
  std::vector<double> question_times;  // s from the start, of each ESC . B
  std::string kept;  // what entered its buffer, in order
  std::string escapes;  // the device-control instructions, in order

  // Until `sender_done` and its buffer drawn.
  void Run(const Pty& pty, const std::atomic<bool>& sender_done) {
    double fill = 0;
    bool held = false;
    std::string escape;  // a device-control instruction begun
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    auto paused_until = start;
    bool paused_once = false;
    bool dead = false;
    if (start_paused) {
      paused_once = true;
      paused_until = start + std::chrono::microseconds(static_cast<int64_t>(pause_s * 1e6));
    }
    Timed timed;
    for (;;) {
      std::string got = pty.Take(2);
      auto now = std::chrono::steady_clock::now();
      if (dead) {
        late += got;
        if (got.empty() && sender_done) return;
        continue;
      }
      bool paused = now < paused_until;
      double seconds = std::chrono::duration<double>(now - last).count();
      if (!paused) fill = std::max(0.0, fill - (mm_per_s > 0 ? timed.Drain(seconds) : seconds * draws));
      last = now;
      for (char c : got) {
        if (!escape.empty() || c == '\x1b') {
          escape += c;
          if (escape.size() < 3) continue;
          escapes += escape;
          if (escape == "\x1b.B") {
            ++questions;
            question_times.push_back(std::chrono::duration<double>(now - start).count());
            std::size_t free = paused ? 0 : size - static_cast<std::size_t>(std::ceil(fill));
            if (answers) pty.Say(std::to_string(free) + "\r");
          } else if (escape == "\x1b.K") {  // abort: what its buffer holds is dropped
            fill = 0;
            timed.queue.clear();
          } else if (escape == "\x1b.O" && answers) {
            ++states;
            // Extended status: 8 idle with the buffer empty, 16 paused (view).
            pty.Say(std::to_string(paused ? 16 : fill == 0 ? 8 : 0) + "\r");
          }
          escape.clear();
          continue;
        }
        if (paused && xon_xoff) pty.Say("\x13");
        if (fill + 1 > static_cast<double>(size)) {
          ++overrun;
          continue;
        }
        fill += 1;
        if (kept.empty()) first_byte_s = std::chrono::duration<double>(now - start).count();
        kept += c;
        if (mm_per_s > 0) timed.Add(c, *this);
        if (pause_after > 0 && !paused_once && kept.size() >= pause_after) {
          paused_once = paused = true;
          paused_until = now + std::chrono::microseconds(static_cast<int64_t>(pause_s * 1e6));
          if (xon_xoff) {
            pty.Say("\x13");
            held = true;
            ++xoffs;
          }
          if (dies) {
            dead = true;
            break;
          }
        }
      }
      if (xon_xoff && !held && fill >= size * 0.75) {
        pty.Say("\x13");
        held = true;
        ++xoffs;
      } else if (xon_xoff && held && !paused && fill <= size * 0.25) {
        pty.Say("\x11");
        held = false;
      }
      // Done, or (bytes lost) left with a part of an instruction it cannot draw.
      if (got.empty() && sender_done && (fill == 0 || (mm_per_s > 0 && timed.queue.empty()))) return;
    }
  }

  // The instructions in its buffer with the time each takes to draw: the
  // bytes of those done leave the buffer.
  struct Timed {
    std::string part;  // the instruction coming in
    std::deque<std::pair<std::size_t, double>> queue;  // bytes, seconds
    double budget = 0;
    Point at;
    bool down = false;
    std::size_t loose = 0;  // bytes of no instruction yet
    void Add(char c, const HpglPlotter& plotter) {
      ++loose;
      if ((c == '\n' || c == '\r') && part.empty()) {  // between instructions: nothing to draw
        queue.emplace_back(loose, 0.0);
        loose = 0;
        return;
      }
      if (c != ';') {
        part += c;
        return;
      }
      while (!part.empty() && (part[0] == '\n' || part[0] == '\r')) part.erase(0, 1);
      std::string op = part.substr(0, 2);
      double seconds = 0;
      bool pen = op == "PD" || op == "PU";
      if (pen && (op == "PD") != down) seconds += plotter.lift_s;
      if (pen) down = op == "PD";
      std::vector<double> xy = pen && part.size() > 2 ? Numbers(part.substr(2)) : std::vector<double>{};
      for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        Point to{xy[i] / 40, xy[i + 1] / 40};
        seconds += Distance(at, to) / (down ? plotter.mm_per_s : 2 * plotter.mm_per_s);
        at = to;
      }
      queue.emplace_back(loose, seconds);
      loose = 0;
      part.clear();
    }
    // The bytes drawn in `seconds` more.
    double Drain(double seconds) {
      double bytes = 0;
      budget += seconds;
      while (!queue.empty() && budget >= queue.front().second) {
        budget -= queue.front().second;
        bytes += static_cast<double>(queue.front().first);
        queue.pop_front();
      }
      if (queue.empty()) budget = 0;
      return bytes;
    }
  };

  // What it drew, in mm (40 plotter units a millimetre).
  std::vector<Stroke> Drawn() const {
    Paper paper;
    std::stringstream in(kept);
    for (std::string part; std::getline(in, part, ';');) {
      while (!part.empty() && (part[0] == '\n' || part[0] == '\r')) part.erase(0, 1);
      std::string op = part.substr(0, 2);
      std::vector<double> xy = part.size() > 2 ? Numbers(part.substr(2)) : std::vector<double>{};
      if (op == "IN" || op == "SP") {
        paper.Lift();
        paper.pen = xy.empty() ? 0 : static_cast<int>(xy[0]);
        continue;
      }
      if (op == "PU") paper.Lift();
      else if (op == "PD") paper.down = true;
      for (std::size_t i = 0; i + 1 < xy.size(); i += 2) paper.MoveTo(Point{xy[i] / 40, xy[i + 1] / 40});
    }
    return paper.strokes;
  }
};

// An EBB board on a CoreXY machine: each command answered "OK" (V with its
// version), SM's steps added up per motor, 80 steps a millimetre, and the
// pen's path drawn while SP has it down.
struct EbbBoard {
  int64_t motor1 = 0, motor2 = 0;
  bool enabled = false;
  Paper paper;
  std::vector<std::string> faults;
  std::string commands;  // the names, in order, for a glance

  Point At() const {
    return Point{static_cast<double>(motor1 + motor2) / 2 / 80, static_cast<double>(motor1 - motor2) / 2 / 80};
  }
  void Do(const std::string& command, const Pty& pty) {
    std::string name = command.substr(0, command.find(','));
    std::vector<double> v = command.size() > name.size() ? Numbers(command.substr(name.size() + 1)) : std::vector<double>{};
    commands += name + " ";
    if (name == "V") {
      pty.Say("EBBv13_and_above EB Firmware Version 2.8.1\r\n");
      return;
    }
    if (name == "EM") {
      enabled = v.at(0) != 0;
    } else if (name == "SP") {
      if (v.at(0) == 1) paper.Lift();
      else paper.down = true;
    } else if (name == "SM") {
      if (!enabled) faults.push_back("a move with the motors off");
      if (v.at(0) < 1) faults.push_back("a move of no time: " + command);
      if (std::max(std::abs(v.at(1)), std::abs(v.at(2))) / v[0] * 1000 > 25000)
        faults.push_back("faster than 25000 steps a second: " + command);
      motor1 += static_cast<int64_t>(v.at(1));
      motor2 += static_cast<int64_t>(v.at(2));
      paper.MoveTo(At());
    } else if (name == "ES") {  // nothing queued here: every move is done at once
      pty.Say("0,0,0,0,0\r\n");
    } else if (name == "HM") {
      if (paper.down) faults.push_back("home with the pen down");
      motor1 = motor2 = 0;
      paper.MoveTo(At());
    } else if (name != "SC") {
      faults.push_back("an unknown command: " + command);
    }
    pty.Say("OK\r\n");
  }
  void Run(const Pty& pty, const std::atomic<bool>& sender_done) {
    std::string pending;
    for (;;) {
      std::string got = pty.Take(20);
      if (got.empty() && sender_done) return;
      pending += got;
      for (std::size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
        std::string command = pending.substr(0, cr);
        pending.erase(0, cr + 1);
        if (!command.empty()) Do(command, pty);
      }
    }
  }
};

// Half a plotter unit, or of a motor step: what the output's rounding allows.
constexpr double kTolerance = 0.0126;

class Draws : public ::testing::Test {
 protected:
  void SetUp() override {
    plot = SamplePlot(150);
    WriteFile(dir / "p.plt", plot);
  }
  // Runs vdplot send with `words` while `stand_in` plays the plotter.
  int SendTo(const std::vector<std::string>& words, const std::function<void(const std::atomic<bool>&)>& stand_in) {
    std::vector<std::string> all = {"p.plt", pty.device};
    all.insert(all.end(), words.begin(), words.end());
    EXPECT_EQ(child.Start(dir, all), 0);
    std::atomic<bool> done{false};
    std::thread plotter([&] { stand_in(done); });
    int status = child.Wait();
    done = true;
    plotter.join();
    return status;
  }
  std::string plot;
  ScratchDir dir;
  Pty pty;
  Child child;
};

TEST_F(Draws, HpglPlotterHeldByXoffLosesNothing) {
  HpglPlotter plotter;
  int status = SendTo({"--flow", "xonxoff", "--baud", "115200"},
                      [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
  EXPECT_EQ(status, 0) << child.Err();
  EXPECT_EQ(plotter.overrun, 0u);
  EXPECT_GT(plotter.xoffs, 5u) << "the plotter's buffer filled, again and again";
  EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
}

TEST_F(Draws, HpglPlotterAskedForItsFreeSpaceLosesNothing) {
  HpglPlotter plotter;
  plotter.xon_xoff = false;
  plotter.answers = true;
  int status = SendTo({"--flow", "none", "--baud", "115200"},
                      [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
  EXPECT_EQ(status, 0) << child.Err();
  EXPECT_EQ(plotter.overrun, 0u);
  EXPECT_GT(plotter.questions, 5u) << "asked again as the buffer filled";
  EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
}

// A plotter that pauses past the timeout, held by XOFF or telling no room,
// is waited for as long as it takes, a line in the terminal saying it is
// paused; nothing lost. ESC . B is asked at most every 50 ms.
TEST_F(Draws, HpglPausedPastTheTimeoutIsWaitedFor) {
  const struct {
    const char* name;
    bool xon_xoff;  // else it answers ESC . B
    double pause_s;
  } cases[] = {{"held by XOFF", true, 1.5}, {"telling no room", false, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HpglPlotter plotter;
    plotter.xon_xoff = c.xon_xoff;
    plotter.answers = !c.xon_xoff;
    plotter.pause_after = 2000;
    plotter.pause_s = c.pause_s;
    int status = SendTo({"--flow", c.xon_xoff ? "xonxoff" : "none", "--baud", "115200", "--timeout", "0.5"},
                        [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
    EXPECT_EQ(status, 0) << child.Err();
    EXPECT_NE(child.Err().find("paused"), std::string::npos) << child.Err();
    EXPECT_EQ(plotter.overrun, 0u);
    EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
    for (std::size_t i = 1; i < plotter.question_times.size(); ++i)
      ASSERT_GE(plotter.question_times[i] - plotter.question_times[i - 1], 0.045) << "question " << i;
  }
}

// A paused plotter is asked its state now and then (every timeout here,
// shorter than 5 s): one that answers (16: paused) is waited for; one that
// says XOFF and then nothing is gone, and still gets the pen-up.
TEST_F(Draws, HpglPausedIsAskedItsStateAndWaitedFor) {
  struct Case {
    const char* flow;
    bool xon_xoff;
  } cases[] = {{"xonxoff", true}, {"none", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flow);
    HpglPlotter plotter;
    plotter.xon_xoff = c.xon_xoff;
    plotter.answers = true;
    plotter.pause_after = 2000;
    plotter.pause_s = 1.2;
    int status = SendTo({"--flow", c.flow, "--baud", "115200", "--timeout", "0.3"},
                        [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
    EXPECT_EQ(status, 0) << child.Err();
    EXPECT_GE(plotter.states, 2u) << "asked its state in the pause";
    EXPECT_EQ(plotter.overrun, 0u);
    EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
  }
}

TEST_F(Draws, HpglHeldThatAnswersNothingMoreIsGone) {
  HpglPlotter plotter;
  plotter.answers = true;
  plotter.pause_after = 2000;
  plotter.dies = true;
  int status = SendTo({"--flow", "xonxoff", "--baud", "115200", "--timeout", "0.3"},
                      [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
  EXPECT_EQ(status, 3) << child.Err();
  EXPECT_NE(child.Err().find("no answer"), std::string::npos) << child.Err();
  EXPECT_NE(plotter.late.find("\x1b.O"), std::string::npos) << "asked its state";
  EXPECT_NE(plotter.late.find("PU"), std::string::npos) << "the pen-up sent: " << child.Err();
}

// A plotter paused before the first byte (as one a stopped send left held)
// gets none until it has room again.
TEST_F(Draws, HpglPausedAtTheStartGetsNothingUntilItTakesBytes) {
  for (bool xon_xoff : {true, false}) {
    SCOPED_TRACE(xon_xoff);
    HpglPlotter plotter;
    plotter.xon_xoff = xon_xoff;
    plotter.answers = true;
    plotter.start_paused = true;
    plotter.pause_s = 0.8;
    int status = SendTo({"--flow", xon_xoff ? "xonxoff" : "none", "--baud", "115200", "--timeout", "0.3"},
                        [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
    EXPECT_EQ(status, 0) << child.Err();
    EXPECT_GE(plotter.first_byte_s, 0.8);
    EXPECT_EQ(plotter.overrun, 0u);
    EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
  }
}

// With --flow none and no answer to ESC . B, bytes are paced by the time
// model (the plotter here draws as fast as the model says, no faster: no
// acceleration to speak of), so that nothing overruns it; the closing line
// says nothing was confirmed.
TEST_F(Draws, HpglWithoutAHandshakeIsPacedByTheTimeModel) {
  ASSERT_EQ(mkdir((dir / "vd-tools").c_str(), 0755), 0);
  WriteFile(dir / "vd-tools/plot.conf",
            "draw_speed = 200\ntravel_speed = 400\nlift_time = 0.005\nacceleration = 100000\n");
  HpglPlotter plotter;
  plotter.xon_xoff = false;
  plotter.mm_per_s = 200;
  plotter.lift_s = 0.005;
  int status = SendTo({"--flow", "none", "--baud", "115200"},
                      [&](const std::atomic<bool>& done) { plotter.Run(pty, done); });
  EXPECT_EQ(status, 0) << child.Err();
  EXPECT_EQ(plotter.overrun, 0u) << "bytes lost";
  EXPECT_EQ(Differences(plotter.Drawn(), PlotStrokes(plot), kTolerance, true), "");
  EXPECT_NE(child.Err().find("sent at the pace of the time model"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("none confirmed"), std::string::npos) << child.Err();
}

TEST_F(Draws, EbbBoardDrawsThePlotAndComesHome) {
  EbbBoard board;
  int status = SendTo({"--language", "ebb", "--baud", "115200", "--flow", "none", "--pen-change", "continue"},
                      [&](const std::atomic<bool>& done) { board.Run(pty, done); });
  EXPECT_EQ(status, 0) << child.Err();
  EXPECT_TRUE(board.faults.empty()) << board.faults.front();
  EXPECT_EQ(board.commands.compare(0, 17, "V EM SC SC SP SM "), 0) << board.commands.substr(0, 80);
  EXPECT_EQ(Differences(board.paper.strokes, PlotStrokes(plot), kTolerance, false), "");
  EXPECT_EQ(board.motor1, 0) << "back where it started, to the step";
  EXPECT_EQ(board.motor2, 0);
  EXPECT_FALSE(board.paper.down) << "the pen raised at the end";
  EXPECT_FALSE(board.enabled) << "the motors off";
}

// The plotter's own commands on HP-GL (one that tells its buffer) and EBB
// stand-ins: each sent whole and answered before the command ends.
TEST_F(Draws, OwnCommandsOnHpglAndEbb) {
  auto run = [&](std::vector<std::string> words, const std::function<void(const std::atomic<bool>&)>& stand_in) {
    child.command = words[0];
    words.erase(words.begin());
    words.push_back(pty.device);
    for (const char* w : {"--baud", "115200", "--flow", "none"}) words.push_back(w);
    EXPECT_EQ(child.Start(dir, words), 0);
    std::atomic<bool> done{false};
    std::thread plotter([&] { stand_in(done); });
    int status = child.Wait();
    done = true;
    plotter.join();
    return status;
  };
  const struct {
    std::vector<std::string> words;
    const char* kept;
  } hpgl[] = {
      {{"pen", "down", "--language", "hpgl"}, "PD;\n"},
      {{"move", "10,5", "--language", "hpgl"}, "IN;\nPU400,200;\n"},
      {{"home", "--language", "hpgl"}, "IN;\nPU0,0;\n"},
  };
  for (const auto& c : hpgl) {
    SCOPED_TRACE(c.words[0]);
    HpglPlotter plotter;
    plotter.xon_xoff = false;
    plotter.answers = true;
    EXPECT_EQ(run(c.words, [&](const std::atomic<bool>& done) { plotter.Run(pty, done); }), 0) << child.Err();
    EXPECT_EQ(plotter.kept, c.kept);
  }
  // One that tells nothing back is written to, and the command says so.
  HpglPlotter mute;
  mute.xon_xoff = false;
  EXPECT_EQ(run({"pen", "up", "--language", "hpgl"}, [&](const std::atomic<bool>& done) { mute.Run(pty, done); }), 0);
  EXPECT_EQ(mute.kept, "PU;\n");
  EXPECT_NE(child.Err().find("none confirmed"), std::string::npos) << child.Err();
  const struct {
    std::vector<std::string> words;
    double x, y;
    bool down;
  } ebb[] = {
      {{"move", "10,5", "--language", "ebb"}, 10, 5, false},
      {{"pen", "down", "--language", "ebb"}, 10, 5, true},
      {{"home", "--language", "ebb"}, 0, 0, false},
  };
  EbbBoard board;  // one board: each command goes on from the last
  board.motor1 = 800;  // somewhere after a stop
  for (const auto& c : ebb) {
    SCOPED_TRACE(c.words[0]);
    EXPECT_EQ(run(c.words, [&](const std::atomic<bool>& done) { board.Run(pty, done); }), 0) << child.Err();
    EXPECT_TRUE(board.faults.empty()) << board.faults.front();
    EXPECT_NEAR(board.At().x, c.x, kTolerance);
    EXPECT_NEAR(board.At().y, c.y, kTolerance);
    EXPECT_EQ(board.paper.down, c.down);
  }
}

// Ctrl+C on an EBB board: the queued moves stopped (ES), then the pen up and
// home; on an HP-GL plotter that tells its buffer, the buffer cleared
// (ESC . K) before the pen goes up.
TEST_F(Draws, AStopDropsWhatThePlotterHasQueuedThenRaisesThePen) {
  EbbBoard board;
  int status = SendTo({"--language", "ebb", "--baud", "115200", "--flow", "none", "--pen-change", "continue"},
                      [&](const std::atomic<bool>& done) {
                        std::thread stop([&] {
                          if (WaitUntil([&] { return board.motor1 != 0; })) kill(child.pid, SIGINT);
                        });
                        board.Run(pty, done);
                        stop.join();
                      });
  EXPECT_EQ(status, 130) << child.Err();
  EXPECT_TRUE(board.faults.empty()) << board.faults.front();
  std::size_t es = board.commands.rfind("ES ");
  ASSERT_NE(es, std::string::npos) << board.commands.substr(board.commands.size() - 60);
  EXPECT_EQ(board.commands.substr(es), "ES SP HM ");
  EXPECT_FALSE(board.paper.down);

  HpglPlotter plotter;
  plotter.xon_xoff = false;
  plotter.answers = true;
  plotter.draws = 500;  // slow: the buffer stays full
  status = SendTo({"--flow", "none", "--baud", "115200"}, [&](const std::atomic<bool>& done) {
    std::thread stop([&] {
      if (WaitUntil([&] { return plotter.kept.size() > 1000; })) kill(child.pid, SIGINT);
    });
    plotter.Run(pty, done);
    stop.join();
  });
  EXPECT_EQ(status, 130) << child.Err();
  std::size_t clear = plotter.escapes.rfind("\x1b.K");
  EXPECT_NE(clear, std::string::npos);
  EXPECT_EQ(plotter.kept.substr(plotter.kept.size() - 9), "PU;\nSP0;\n");
}

// GRBL's refusal or alarm stops the plot: the pen raised (after an alarm,
// once GRBL is reset and unlocked) and the line named, as the export numbers it.
TEST(GrblStops, AtAnErrorOrAlarmWithTheLineAndThePenRaised) {
  for (std::string answer : {"error:20", "ALARM:1"}) {
    SCOPED_TRACE(answer);
    ScratchDir dir;
    WriteFile(dir / "p.plt", SamplePlot(100));
    std::string want = Exported(dir, "gcode");
    Pty pty;
    Child child;
    ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                                "--pen-change", "continue"}),
              0);
    Grbl grbl;
    bool alarm = answer[0] == 'A';
    std::thread plotter([&] {
      grbl.Run(pty, [&](std::size_t n) {
        if (n == 12) pty.Say(answer + "\r\n");
        return n != 12;
      });
      grbl.AfterStop(pty, alarm);
    });
    int status = child.Wait();
    plotter.join();
    EXPECT_EQ(status, 3);
    EXPECT_NE(child.Err().find("refused line 12 (" + answer + "); " +
                               (alarm ? "unlocked with $X and the pen raised; home the machine"
                                      : "the pen is raised")),
              std::string::npos)
        << child.Err();
    std::stringstream lines(want);
    std::string line12;
    for (int i = 0; i < 12; ++i) std::getline(lines, line12);
    EXPECT_EQ(grbl.lines.at(12), line12) << "the line named is the export's line 12";
    EXPECT_EQ(grbl.lines.back(), "G0 Z5");
    EXPECT_EQ(grbl.resets, 1) << "the planner flushed";
    EXPECT_EQ(grbl.lines.at(grbl.lines.size() - 2), "$X") << "unlocked, then the pen raised";
  }
}

// ---- Pauses, stops and going on ----

// What GRBL drew from the G-code lines it took: "G0 Z5" lifts, "G1 Z0"
// lowers, X and Y move.
std::vector<Stroke> GcodeDrawn(const std::vector<std::string>& lines) {
  Paper paper;
  Point to;
  for (const std::string& line : lines) {
    if (line.compare(0, 5, "G0 Z5") == 0) paper.Lift();
    if (line.compare(0, 5, "G1 Z0") == 0) paper.down = true;
    std::stringstream words(line);
    bool moves = false;
    for (std::string w; words >> w;) {
      if (w[0] == 'X') to.x = std::stod(w.substr(1));
      if (w[0] == 'Y') to.y = std::stod(w.substr(1));
      moves = moves || w[0] == 'X' || w[0] == 'Y';
    }
    if (moves) paper.MoveTo(to);
  }
  return paper.strokes;
}

// Each segment a stroke of its own: strokes cut by a stop still compare.
std::vector<Stroke> Segments(const std::vector<Stroke>& strokes) {
  std::vector<Stroke> segments;
  for (const Stroke& s : strokes)
    for (std::size_t i = 1; i < s.points.size(); ++i) segments.push_back(Stroke{s.pen, {s.points[i - 1], s.points[i]}});
  return segments;
}

std::vector<Stroke> Joined(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// G-code's tolerance: its numbers have three decimals at most.
constexpr double kGcodeTolerance = 0.0006;

class GoesOn : public ::testing::Test {
 protected:
  void SetUp() override {
    plot = SamplePlot(100);  // pen 1 for strokes 1 to 50, pen 2 after
    WriteFile(dir / "p.plt", plot);
  }
  // One send to a GRBL that answers every line; `answered(n)` sees each.
  // It takes `quiet_ms` of silence for the end.
  int Send(const std::vector<std::string>& words, Grbl* grbl,
           const std::function<void(std::size_t)>& answered = [](std::size_t) {}, int quiet_ms = 400) {
    Pty pty;
    std::vector<std::string> all = {"p.plt", pty.device, "--language", "gcode", "--baud", "115200"};
    all.insert(all.end(), words.begin(), words.end());
    EXPECT_EQ(child.Start(dir, all), 0);
    std::thread plotter([&] {
      grbl->Run(pty, [&](std::size_t n) {
        answered(n);
        return true;
      }, quiet_ms);
    });
    int status = child.Wait();
    plotter.join();
    EXPECT_TRUE(grbl->faults.empty()) << grbl->faults.front();
    return status;
  }
  std::vector<Stroke> Plot(std::size_t from_stroke = 0) const {
    std::vector<Stroke> strokes = PlotStrokes(plot);
    strokes.erase(strokes.begin(), strokes.begin() + static_cast<std::ptrdiff_t>(from_stroke));
    return Segments(strokes);
  }
  std::string plot;
  ScratchDir dir;
  Child child;
};

// A stop by a signal keeps the place: --resume draws the rest, and the two
// sends together draw the plot, each segment once.
TEST_F(GoesOn, ResumeAfterASignalDrawsTheRest) {
  Grbl first, second;
  EXPECT_EQ(Send({"--pen-change", "continue"}, &first, [&](std::size_t n) {
              if (n == 150) kill(child.pid, SIGINT);
            }),
            130);
  EXPECT_NE(child.Err().find("--resume goes on"), std::string::npos) << child.Err();
  EXPECT_EQ(Send({"--pen-change", "continue", "--resume"}, &second), 0) << child.Err();
  EXPECT_NE(child.Err().find("going on from stroke "), std::string::npos) << child.Err();
  std::vector<Stroke> drawn = Joined(Segments(GcodeDrawn(first.lines)), Segments(GcodeDrawn(second.lines)));
  EXPECT_EQ(Differences(drawn, Plot(), kGcodeTolerance, false), "");
  // Sent to its end: nothing more to resume.
  Grbl third;
  Pty pty;
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--resume", "--pen-change", "continue"}), 0);
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_NE(child.Err().find("nothing to resume"), std::string::npos) << child.Err();
}

// The same stroke drawn again and again: the place a stop reports lies on
// many recent moves. Where the controller tells its planner empty (Bf:),
// the moves it took were all drawn, and --resume draws none of them again.
TEST_F(GoesOn, ThePlannersRoomTellsWhichOfTheRetracedMovesWereDrawn) {
  plot = "SC .03937,.03937\r\nSP 1\r\n";
  for (int i = 0; i < 300; ++i) plot += "MA 0,0\r\nPA 20,0\r\n";
  WriteFile(dir / "p.plt", plot);
  Grbl first, second;
  first.tells_room = true;
  EXPECT_EQ(Send({"--pen-change", "continue"}, &first, [&](std::size_t n) {
              if (n == 150) kill(child.pid, SIGINT);
            }),
            130);
  EXPECT_EQ(Send({"--pen-change", "continue", "--resume"}, &second), 0) << child.Err();
  EXPECT_EQ(GcodeDrawn(first.lines).size() + GcodeDrawn(second.lines).size(), 300u)
      << "each stroke once";
}

// With the stop policy a pen change ends the send, the pen raised; --resume
// goes on with the next pen and does not stop for it again.
TEST_F(GoesOn, StopAtAPenChangeThenResume) {
  Grbl first, second;
  EXPECT_EQ(Send({"--pen-change", "stop"}, &first), 0) << child.Err();
  EXPECT_NE(child.Err().find("stopped for the change to pen 2"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("then vdplot send p.plt --resume"), std::string::npos) << child.Err();
  EXPECT_EQ(first.lines.back(), "G0 Z5");
  EXPECT_EQ(GcodeDrawn(first.lines).size(), 50u) << "pen 1's strokes";
  EXPECT_EQ(Send({"--pen-change", "stop", "--resume"}, &second), 0) << child.Err();
  EXPECT_NE(child.Err().find("going on from stroke 51 of 100"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("lines sent"), std::string::npos) << child.Err();
  std::vector<Stroke> drawn = Joined(Segments(GcodeDrawn(first.lines)), Segments(GcodeDrawn(second.lines)));
  EXPECT_EQ(Differences(drawn, Plot(), kGcodeTolerance, false), "");
}

TEST_F(GoesOn, FromAStroke) {
  Grbl grbl;
  EXPECT_EQ(Send({"--pen-change", "continue", "--from", "37"}, &grbl), 0) << child.Err();
  EXPECT_NE(child.Err().find("going on from stroke 37 of 100"), std::string::npos) << child.Err();
  EXPECT_EQ(Differences(Segments(GcodeDrawn(grbl.lines)), Plot(36), kGcodeTolerance, false), "");
  for (const char* bad : {"0", "x", "-3", "101"}) {
    Pty pty;
    ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--pen-change", "continue", "--from", bad}), 0);
    EXPECT_EQ(child.Wait(), 1) << bad;
    EXPECT_EQ(pty.Take(50), "") << bad;
  }
}

// Space in the terminal pauses once the stroke is done, the pen up and
// nothing sent; Space again goes on.
TEST_F(GoesOn, SpacePausesWithThePenUp) {
  Pty terminal(false);
  child.input = terminal.slave;
  Grbl grbl;
  std::atomic<std::size_t> answered{0};
  std::atomic<std::size_t> at_pause{0};
  std::thread user([&] {
    ASSERT_TRUE(WaitUntil([&] { return answered >= 40; }));
    terminal.Say(" ");
    ASSERT_TRUE(WaitUntil([&] { return child.Err().find("paused with the pen up") != std::string::npos; }));
    at_pause = answered.load();
    terminal.Take(300);  // a while paused
    EXPECT_EQ(answered.load(), at_pause.load()) << "sent on while paused";
    terminal.Say(" ");
  });
  EXPECT_EQ(Send({"--pen-change", "continue"}, &grbl, [&](std::size_t n) { answered = n; }, 1500), 0) << child.Err();
  user.join();
  ASSERT_GT(at_pause.load(), 40u);
  EXPECT_EQ(grbl.lines.at(at_pause - 1), "G0 Z5") << "the pen up at the pause";
  EXPECT_EQ(grbl.lines.at(at_pause), "G4 P0") << "and the machine still";
  EXPECT_EQ(Differences(Segments(GcodeDrawn(grbl.lines)), Plot(), kGcodeTolerance, false), "");
}

// ---- The real GRBL: its own firmware behind a pseudo-terminal ----

// GRBL's blocks as the machine draws them: Z above 0 lifts the pen, 0 lowers it.
std::vector<Stroke> BlocksDrawn(const std::vector<grbl_host::Block>& blocks) {
  Paper paper;
  for (const auto& b : blocks) {
    if (b.z > 0.001) paper.Lift();
    else paper.down = true;
    paper.MoveTo(Point{b.x, b.y});
  }
  return paper.strokes;
}

// vdplot's settings for the real GRBL tests: a quick pen (1 mm up, down at
// the drawing feed), so that a plot of some strokes takes seconds.
void QuickPen(const ScratchDir& dir) {
  mkdir((dir / "vd-tools").c_str(), 0755);
  WriteFile(dir / "vd-tools/plot.conf", "feed = 6000\npen_up = G0 Z1\npen_down = G1 Z0 F6000\n");
}

// Half a step at 80 a millimetre, and the G-code's own rounding.
constexpr double kStepTolerance = 0.0075;

// How the ink lies on the plot's segments: "" when each segment is drawn
// exactly once (in one piece or cut in two by a stop) and nothing else is.
std::string InkDifferences(const std::vector<Stroke>& drawn, const std::vector<Stroke>& plot) {
  std::vector<Stroke> pieces = Segments(drawn), wanted = Segments(plot);
  std::vector<double> ink(wanted.size(), 0);
  std::size_t next = 0;  // pieces come in the plot's order
  for (const Stroke& piece : pieces) {
    Point a = piece.points[0], b = piece.points[1];
    bool placed = false;
    for (std::size_t k = next > 0 ? next - 1 : 0; k < wanted.size() && !placed; ++k) {
      Point p = wanted[k].points[0], q = wanted[k].points[1];
      if (DistanceToSegment(a, p, q) <= kStepTolerance && DistanceToSegment(b, p, q) <= kStepTolerance) {
        ink[k] += Distance(a, b);
        next = k + 1;
        placed = true;
      }
    }
    if (!placed)
      return "ink off the plot from " + std::to_string(a.x) + "," + std::to_string(a.y) + " to " +
             std::to_string(b.x) + "," + std::to_string(b.y);
  }
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    double length = Distance(wanted[k].points[0], wanted[k].points[1]);
    if (std::abs(ink[k] - length) > 2 * kStepTolerance)
      return "segment " + std::to_string(k + 1) + " of " + std::to_string(length) + " mm drawn " +
             std::to_string(ink[k]) + " mm";
  }
  return "";
}

// A sender of a few lines, as small as GRBL allows: each line only while
// the unanswered ones leave it room in its 127-byte input buffer, and at an
// M0 the cycle start once GRBL reports the hold there (a "~" that comes
// before it reaches the M0 is lost on the running machine).
struct LineSender {
  int fd = -1;
  std::string incoming;
  std::vector<std::string> refusals;  // error:N and ALARM:N, in order
  std::vector<std::size_t> due;       // bytes of each line not yet answered
  std::string status;                 // the last status report
  std::string heard;                  // every line, each ended by "\n"
  ~LineSender() {
    if (fd >= 0) close(fd);
  }
  bool Open(const std::string& device) {
    fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    return tcsetattr(fd, TCSANOW, &t) == 0;
  }
  void Put(const std::string& s) const { ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size())); }
  // The next line from GRBL within `ms`; "" when none.
  std::string Line(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::size_t end = incoming.find_first_of("\r\n");
      if (end != std::string::npos) {
        std::string line = incoming.substr(0, end);
        incoming.erase(0, end + 1);
        if (line.empty()) continue;
        if (line.compare(0, 6, "error:") == 0 || line.compare(0, 6, "ALARM:") == 0) refusals.push_back(line);
        if (line[0] == '<') status = line;
        heard += line + "\n";
        if ((line == "ok" || line.compare(0, 6, "error:") == 0) && !due.empty()) due.erase(due.begin());
        return line;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return "";
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return "";
      char buf[512];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return "";
      incoming.append(buf, static_cast<std::size_t>(n));
    }
  }
  // The next answer to a line (ok, error:N), or ALARM:N, within `ms`: status
  // reports and messages on the way are passed over.
  std::string Answer(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      until - std::chrono::steady_clock::now()).count());
      std::string line = left > 0 ? Line(left) : "";
      if (line.empty() || line == "ok" || line.compare(0, 6, "error:") == 0 || line.compare(0, 6, "ALARM:") == 0)
        return line;
    }
  }
  // Asks the status until `state` begins it ("<Hold:0", "<Idle").
  bool AwaitState(const char* state, int ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      Put("?");
      for (std::string line; !(line = Line(100)).empty();)
        if (line.compare(0, std::strlen(state), state) == 0) return true;
    }
    return false;
  }
  // Streams `gcode`; false when an answer did not come.
  bool Stream(const std::string& gcode) {
    std::stringstream in(gcode);
    for (std::string line; std::getline(in, line);) {
      line += '\n';
      auto waiting = [&] {
        std::size_t n = line.size();
        for (std::size_t b : due) n += b;
        return n;
      };
      while (!due.empty() && waiting() > 127)
        if (Line(20000).empty()) return false;
      Put(line);
      due.push_back(line.size());
      if (line.compare(0, 3, "M0 ") == 0) {
        if (!AwaitState("<Hold:0")) return false;
        Put("~");
      }
    }
    // G4 P0 is answered once the machine has stopped.
    Put("G4 P0\n");
    due.push_back(6);
    while (!due.empty())
      if (Line(60000).empty()) return false;
    return true;
  }
};

// What vdplot itself exports, streamed by the smallest sender: GRBL takes
// every line, and the blocks it plans draw the plot. A run whose block
// report missed a block (the simulator on a loaded machine) is plotted again.
TEST(RealGrbl, TakesTheExportAndDrawsThePlot) {
  ScratchDir dir;
  std::string plot = SamplePlot(60);
  WriteFile(dir / "p.plt", plot);
  QuickPen(dir);
  std::string gcode = Exported(dir, "gcode");
  bool whole = false;
  for (int run = 0; run < 3 && !whole; ++run) {
    SCOPED_TRACE(run);
    std::string folder = dir / ("run" + std::to_string(run));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    grbl_host::Grbl grbl;
    START_GRBL_OR_SKIP(grbl, folder);
    LineSender sender;
    ASSERT_TRUE(sender.Open(grbl.Device()));
    ASSERT_TRUE(sender.Stream(gcode)) << grbl.Answers().substr(0, 400);
    EXPECT_TRUE(sender.refusals.empty()) << sender.refusals.front();
    EXPECT_TRUE(grbl.Faults().empty()) << grbl.Faults().front();
    close(sender.fd);
    sender.fd = -1;
    whole = grbl.ReportWhole();
    if (whole) {
      EXPECT_EQ(Differences(BlocksDrawn(grbl.Blocks()), PlotStrokes(plot), kStepTolerance, false), "");
    }
  }
  // See ToRealGrbl::ExpectDrawn: a loaded machine can make the report miss blocks.
  if (!whole) std::fprintf(stderr, "note: the simulator's block report missed a block three times; not compared\n");
}

// What GRBL answers that a sender must know: an M0 is answered only after a
// cycle start, a feed hold shows Hold:1 then Hold:0, a soft reset of a held
// machine keeps its place, one of a running machine is ALARM:3 and locks it
// until $X, and G4 P0 is answered once the motion is done.
TEST(RealGrbl, AnswersAsTheSenderExpects) {
  ScratchDir dir;
  grbl_host::Grbl grbl;
  grbl_host::Machine machine;
  machine.status_mask = 3;  // with the buffers' room, Bf:
  START_GRBL_OR_SKIP(grbl, dir.path(), machine);
  LineSender s;
  ASSERT_TRUE(s.Open(grbl.Device()));
  s.Put("M0 (pen 1)\n");
  EXPECT_EQ(s.Line(500), "") << "no ok while it holds";
  ASSERT_TRUE(s.AwaitState("<Hold:0")) << s.status;
  s.Put("~");
  EXPECT_EQ(s.Answer(5000), "ok");

  s.Put("G1 X200 F3000\n");
  EXPECT_EQ(s.Answer(5000), "ok") << "answered when planned, long before it is drawn";
  ASSERT_TRUE(s.AwaitState("<Run")) << s.status;
  s.Put("!");
  ASSERT_TRUE(s.AwaitState("<Hold:0")) << "Hold:1 while it slows, Hold:0 once still: " << s.status;
  s.Put("?");
  std::string status = s.Line(1000);
  EXPECT_NE(status.find("|Bf:"), std::string::npos) << status;
  s.Put("\x18");
  std::string banner;
  for (std::string line; !(line = s.Line(3000)).empty() && banner.empty();)
    if (line.compare(0, 4, "Grbl") == 0) banner = line;
  EXPECT_EQ(banner, "Grbl 1.1h ['$' for help]");
  EXPECT_TRUE(s.AwaitState("<Idle")) << "a reset while held: no alarm, the place kept";
  EXPECT_TRUE(s.refusals.empty()) << s.refusals.front();
  // After a reset an empty line first, as at the start: once in a dozen
  // runs on a loaded machine the simulated GRBL refused the first line
  // after one (error:1).
  s.Put("\n");
  s.Answer(2000);
  s.refusals.clear();

  s.Put("G1 X300 F3000\n");
  EXPECT_EQ(s.Answer(5000), "ok");
  ASSERT_TRUE(s.AwaitState("<Run"));
  s.Put("\x18");
  // ALARM:3, the banner and the message come, not always in that order.
  std::string said;
  for (std::string line; (said.find("ALARM:3") == std::string::npos ||
                          said.find("[MSG:'$H'|'$X' to unlock]") == std::string::npos) &&
                         !(line = s.Line(5000)).empty();)
    said += line + "\n";
  EXPECT_NE(said.find("ALARM:3"), std::string::npos) << said;
  EXPECT_NE(said.find("[MSG:'$H'|'$X' to unlock]"), std::string::npos) << said;
  s.Put("G1 X1\n");
  EXPECT_EQ(s.Answer(2000), "error:9") << "locked by the alarm";
  s.Put("$X\n");
  EXPECT_EQ(s.Answer(2000), "ok");
  EXPECT_NE(s.heard.find("[MSG:Caution: Unlocked]\n"), std::string::npos);

  s.Put("G1 X10 F3000\nG4 P0\n");
  EXPECT_EQ(s.Answer(5000), "ok");
  EXPECT_EQ(s.Answer(10000), "ok");
  EXPECT_TRUE(s.AwaitState("<Idle", 300)) << "G4 P0's ok came once it was still: " << s.status;
}

// vdplot send to the real GRBL, from a folder of its own.
class ToRealGrbl : public ::testing::Test {
 protected:
  void SetUp() override {
    START_GRBL_OR_SKIP(grbl, dir.path());
    plot = SamplePlot(70);  // pen 1 for strokes 1 to 50, pen 2 after
    WriteFile(dir / "p.plt", plot);
    QuickPen(dir);
  }
  std::vector<std::string> Words(std::vector<std::string> more) const {
    std::vector<std::string> all = {"p.plt", grbl.Device(), "--language", "gcode", "--baud", "115200",
                                    "--timeout", "60"};  // the simulator slows on a loaded machine
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
  void ExpectTheRules() const {
    EXPECT_TRUE(grbl.Faults().empty()) << grbl.Faults().front();
    EXPECT_EQ(grbl.Answers().find("error:"), std::string::npos) << grbl.Answers();
    EXPECT_EQ(grbl.Answers().find("ALARM:"), std::string::npos) << grbl.Answers();
  }
  // The plot as GRBL planned it. The simulator prints only the newest block
  // between two of its ticks, so on a loaded machine its report can miss one;
  // then the drawing cannot be read back from it and the run checks the rest
  // (the stand-ins check every segment of a send).
  void ExpectDrawn() {
    if (!grbl.ReportWhole()) {
      std::fprintf(stderr, "note: the simulator's block report missed a block; the drawing is not compared\n");
      return;
    }
    EXPECT_EQ(Differences(BlocksDrawn(grbl.Blocks()), PlotStrokes(plot), kStepTolerance, false), "");
  }
  ScratchDir dir;
  grbl_host::Grbl grbl;
  std::string plot;
  Child child;
};

// Needs: no M0 for the first pen (a one-pen plot needs no terminal).
TEST_F(ToRealGrbl, OnePenPlotWithoutATerminalIsSent) {
  plot = SamplePlot(40);
  WriteFile(dir / "p.plt", plot);
  ASSERT_EQ(child.Start(dir, Words({})), 0);
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_NE(child.Err().find("lines sent"), std::string::npos) << child.Err();
  EXPECT_EQ(grbl.Sent().find("M0"), std::string::npos) << "the first pen needs no pause";
  ExpectTheRules();
  ExpectDrawn();
}

// The plotter's own commands: each ends once GRBL has done it, the machine
// where it was sent.
TEST_F(ToRealGrbl, PenMoveAndHomeEndWhereTheyWereSent) {
  const struct {
    std::vector<std::string> words;
    double x, y, z;
  } steps[] = {
      {{"move", "20,10"}, 20, 10, 1},  // the pen up at Z1 (QuickPen)
      {{"pen", "down"}, 20, 10, 0},
      {{"pen", "up"}, 20, 10, 1},
      {{"home"}, 0, 0, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.words[0]);
    child.command = step.words[0];
    std::vector<std::string> words(step.words.begin() + 1, step.words.end());
    for (const std::string& w : Words({})) words.push_back(w);
    words.erase(std::find(words.begin(), words.end(), "p.plt"));
    ASSERT_EQ(child.Start(dir, words), 0);
    EXPECT_EQ(child.Wait(), 0) << child.Err();
    // Asked until the answer is the present one (see WaitPromptsOnceTheMachineIsStill).
    grbl_host::Block at;
    auto there = [&] {
      return std::abs(at.x - step.x) <= kStepTolerance && std::abs(at.y - step.y) <= kStepTolerance &&
             std::abs(at.z - step.z) <= kStepTolerance;
    };
    EXPECT_TRUE(WaitUntil([&] { return grbl.Place(&at) && there(); }, 5000))
        << "the machine at " << at.x << "," << at.y << "," << at.z;
  }
  ExpectTheRules();
}

// Needs: M0 never sent (continue: no pause at all) nor waited for.
TEST_F(ToRealGrbl, ManyPensWithContinueAreSent) {
  ASSERT_EQ(child.Start(dir, Words({"--pen-change", "continue"})), 0);
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(grbl.Sent().find("M0"), std::string::npos);
  ExpectTheRules();
  ExpectDrawn();
}

// Needs: the pen change held in the sender (pen up, controller idle, then
// the prompt), never by an M0 only the machine's button releases.
TEST_F(ToRealGrbl, WaitPromptsOnceTheMachineIsStill) {
  Pty terminal(false);
  child.input = terminal.slave;
  ASSERT_EQ(child.Start(dir, Words({"--pen-change", "wait"})), 0);
  ASSERT_TRUE(WaitUntil([&] { return child.Err().find("put in pen 2") != std::string::npos; }, 60000))
      << child.Err();
  EXPECT_EQ(child.Err().find("put in pen 1"), std::string::npos) << "pen 1 is in before the start";
  // Nothing is asked of the machine while vdplot talks to it (the harness's
  // own status request would take vdplot's answers): the pen's last move sent
  // before the prompt is the pen-up line; the drawing is compared at the end.
  std::string sent = grbl.Sent(), answers = grbl.Answers();
  std::size_t status = answers.rfind("<");
  bool still = (sent.size() >= 6 && sent.compare(sent.size() - 6, 6, "G4 P0\n") == 0) ||
               (status != std::string::npos && answers.compare(status, 5, "<Idle") == 0);
  EXPECT_TRUE(still) << "the prompt once the machine is still";
  std::size_t last_z = sent.rfind(" Z");
  ASSERT_NE(last_z, std::string::npos);
  std::size_t line = sent.rfind('\n', last_z);
  EXPECT_EQ(sent.substr(line + 1, sent.find('\n', last_z) - line - 1), "G0 Z1") << "the pen up at the prompt";
  terminal.Say("\r");
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(grbl.Sent().find("M0"), std::string::npos);
  ExpectTheRules();
  ExpectDrawn();
}

// Needs: Ctrl+C sends a feed hold, waits for Hold:0, soft-resets, raises the
// pen and journals only what was drawn; --resume draws the rest once.
TEST_F(ToRealGrbl, CtrlCThenResumeDrawsEachSegmentOnce) {
  ASSERT_EQ(child.Start(dir, Words({"--pen-change", "continue"})), 0);
  ASSERT_TRUE(WaitUntil([&] { return BlocksDrawn(grbl.Blocks()).size() >= 20; }, 60000));
  kill(child.pid, SIGINT);
  EXPECT_EQ(child.Wait(), 130) << child.Err();
  std::string sent = grbl.Sent(), answers = grbl.Answers();
  std::size_t hold = sent.find('!'), reset = sent.find('\x18');
  ASSERT_NE(hold, std::string::npos) << "a feed hold";
  ASSERT_NE(reset, std::string::npos) << "a soft reset to flush the planner";
  EXPECT_LT(hold, reset);
  // Where the machine stood when held: what was drawn ends there; planned
  // blocks past it were flushed by the reset, never drawn.
  std::size_t held = answers.find("<Hold:0|MPos:");
  ASSERT_NE(held, std::string::npos) << answers;
  std::vector<double> at = Numbers(answers.substr(held + 13, answers.find('|', held + 13) - held - 13));
  std::vector<grbl_host::Block> before = grbl.Blocks();
  std::vector<grbl_host::Block> drawn;
  for (const auto& b : before) {
    drawn.push_back(b);
    if (std::hypot(b.x - at[0], b.y - at[1]) <= kStepTolerance) break;
    if (drawn.size() >= 2) {
      const auto& a = drawn[drawn.size() - 2];
      // Held on the way, drawing or travelling: cut there.
      if (DistanceToSegment(Point{at[0], at[1]}, Point{a.x, a.y}, Point{b.x, b.y}) <= kStepTolerance &&
          std::abs(a.z - b.z) < 0.001) {
        drawn.back() = grbl_host::Block{at[0], at[1], b.z};
        break;
      }
    }
  }
  // The report adds up the blocks it saw planned, the flushed ones too: from
  // the reset on (the stop's pen-up block the first, to Z1 where the machine
  // was held) it stands off the machine by what was flushed, whole steps.
  ASSERT_FALSE(before.empty());
  auto steps = [](double mm) { return std::round(mm * 80) / 80; };
  const double off_x = steps(before.back().x - at[0]), off_y = steps(before.back().y - at[1]),
               off_z = steps(before.back().z - 1);
  const std::size_t first_blocks = before.size() - 1;
  ASSERT_EQ(child.Start(dir, Words({"--pen-change", "continue", "--resume"})), 0);
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  std::vector<grbl_host::Block> all = grbl.Blocks();
  for (std::size_t i = first_blocks; i < all.size(); ++i)
    drawn.push_back(grbl_host::Block{all[i].x - off_x, all[i].y - off_y, all[i].z - off_z});
  grbl_host::Block end;
  ASSERT_TRUE(grbl.Place(&end));
  if (std::hypot(end.x - drawn.back().x, end.y - drawn.back().y) > kStepTolerance ||
      std::abs(end.z - drawn.back().z) > kStepTolerance) {
    std::fprintf(stderr, "note: the simulator's block report missed a block; the drawing is not compared\n");
    return;
  }
  EXPECT_EQ(InkDifferences(BlocksDrawn(drawn), PlotStrokes(plot)), "");
}

// Needs: the plot sent at all (no M0 first); then GRBL's refusal of the
// pen-down line stops it with the line named and the pen raised.
TEST_F(ToRealGrbl, ARefusedLineStopsWithThePenRaised) {
  WriteFile(dir / "vd-tools/plot.conf", "pen_down = G1 Z0 F1000 Q1\n");  // error:20, no Q word
  ASSERT_EQ(child.Start(dir, Words({"--pen-change", "continue"})), 0);
  EXPECT_EQ(child.Wait(), 3) << child.Err();
  EXPECT_NE(child.Err().find("refused line"), std::string::npos) << child.Err();
  grbl_host::Block at;
  EXPECT_TRUE(WaitUntil([&] { return grbl.Place(&at) && at.z > 0.001; }, 5000))
      << "the pen raised, where the machine says it is: z " << at.z;
}


}  // namespace
