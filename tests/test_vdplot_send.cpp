// vdplot send against a stand-in plotter on a pseudo-terminal: every byte
// checked, answers as an HP-GL plotter with XON/XOFF or GRBL would give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    device = ptsname(master);
    slave = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    fcntl(master, F_SETFD, FD_CLOEXEC);  // vdplot must not hold the plotter's end
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);  // nothing echoed before vdplot sets the line up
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
  int Start(const ScratchDir& dir, const std::vector<std::string>& words) {
    err_file = dir / "send.err";
    std::vector<std::string> argv = {kVdplot, "send"};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.path(), "PATH=/usr/bin:/bin"};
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

// A GRBL stand-in: opening the line resets it, so the first bytes are lost
// and the banner comes; then one "ok" for each line, and a check that no
// byte comes before the previous line was answered. After an M0 it holds:
// the next byte must be the cycle start "~" (kept out of `received`).
// `answer(n)` for the n-th line (0 the wake-up): false stops answering;
// `on_hold` runs when it holds.
struct Grbl {
  std::string received;
  std::vector<std::string> faults;
  std::vector<std::string> lines;
  int cycle_starts = 0;
  bool held = false;
  std::function<void()> on_hold = [] {};
  // Takes the cycle starts out of what came.
  std::string RealTime(std::string got) {
    for (std::size_t at; (at = got.find('~')) != std::string::npos;) {
      if (!held || at != 0) faults.push_back("a cycle start that was not the next byte of a hold");
      held = false;
      ++cycle_starts;
      got.erase(at, 1);
    }
    if (held && !got.empty()) faults.push_back("bytes during the hold: " + got);
    return got;
  }
  void Run(const Pty& pty, const std::function<bool(std::size_t)>& answer, int quiet_ms = 1500) {
    received = pty.Take(3000);  // lost while it boots
    if (received != "\n") faults.push_back("the first bytes were not one wake-up line");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.Say("\r\nGrbl 1.1h ['$' for help]\r\n");
    std::string pending;
    for (;;) {
      std::string got = pty.Take(quiet_ms);
      if (got.empty()) return;
      got = RealTime(got);
      received += got;
      pending += got;
      std::size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!pending.empty()) faults.push_back("a line came before the answer to: " + line);
        lines.push_back(line);
        if (lines.size() == 1) {
          termios t = pty.Settings();
          if (cfgetospeed(&t) != B115200) faults.push_back("not 115200 baud");
        }
        // A moment to see whether anything comes unasked.
        std::string early = RealTime(pty.Take(2));
        if (!early.empty()) {
          faults.push_back("bytes before the answer: " + early);
          received += early;
          pending += early;
        }
        if (!answer(lines.size() - 1)) return;
        pty.Say("ok\r\n");
        if (line.compare(0, 3, "M0 ") == 0) {
          held = true;
          on_hold();
        }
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
  WriteFile(dir / "p.plt", SamplePlot(4000));
  std::string want = Exported(dir, "hpgl");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "hpgl", "--baud", "9600",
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
  for (std::string got; received.size() < want.size() && !(got = pty.Take(1500)).empty();) {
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
  EXPECT_EQ(received, want);
  EXPECT_EQ(pauses, kPauses) << "the plot ended before the plotter paused " << kPauses << " times";
  termios t = pty.Settings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(t.c_iflag & IXON, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
}

TEST_F(Send, HpglWithRtsCtsSetsTheLine) {
  std::string want = Exported(dir, "hpgl");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--baud", "19200", "--flow", "rtscts"}), 0);
  std::string received;
  for (std::string got; !(got = pty.Take(1500)).empty();) {
    received += got;
    if (received.size() > 100 && received.size() < 400) {
      termios t = pty.Settings();
      EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
      EXPECT_EQ(cfgetospeed(&t), B19200);
    }
  }
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_EQ(received, want);
}

TEST_F(Send, GrblLineByLineOnOk) {
  std::string want = Exported(dir, "gcode");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                              "--flow", "none"}),
            0);
  Grbl grbl;
  grbl.Run(pty, [](std::size_t) { return true; });
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
  EXPECT_EQ(grbl.received, "\n\n" + want) << "the wake-up line lost, again, then the G-code";
  EXPECT_EQ(grbl.cycle_starts, 6) << "one at each pen change, at once with no one to ask";
  EXPECT_NE(child.Err().find("put in pen 2, then press Enter"), std::string::npos) << child.Err();
}

// At each pen change the plotter holds until Enter is pressed.
TEST_F(Send, GrblHoldsAtAPenChangeUntilEnter) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  child.input = keys[0];
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200",
                              "--flow", "none"}),
            0);
  close(keys[0]);
  Grbl grbl;
  int holds = 0;
  grbl.on_hold = [&] {
    ++holds;
    EXPECT_EQ(pty.Take(300), "") << "sent on before Enter";
    ASSERT_EQ(write(keys[1], "\n", 1), 1);
  };
  grbl.Run(pty, [](std::size_t) { return true; });
  close(keys[1]);
  EXPECT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
  EXPECT_EQ(holds, 6);
  EXPECT_EQ(grbl.cycle_starts, 6);
  EXPECT_EQ(child.Err().find("no answer can come"), std::string::npos) << child.Err();
}

TEST_F(Send, GrblErrorStopsWithThePenRaised) {
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200"}),
            0);
  Grbl grbl;
  std::thread plotter([&] {
    grbl.Run(pty, [&](std::size_t n) {
      if (n == 10) pty.Say("error:20\r\n");
      return n != 10;
    });
    // Then it answers again, for the pen-up line.
    for (std::string got; !(got = pty.Take(1500)).empty();) {
      grbl.received += got;
      pty.Say("ok\r\n");
    }
  });
  int status = child.Wait();
  plotter.join();
  EXPECT_EQ(status, 3);
  EXPECT_NE(child.Err().find("refused line"), std::string::npos) << child.Err();
  EXPECT_NE(child.Err().find("error:20"), std::string::npos) << child.Err();
  EXPECT_EQ(grbl.received.substr(grbl.received.size() - 6), "G0 Z5\n");
}

TEST_F(Send, CtrlCStopsAtAnInstructionWithThePenRaised) {
  std::string want = Exported(dir, "gcode");
  ASSERT_EQ(child.Start(dir, {"p.plt", pty.device, "--language", "gcode", "--baud", "115200"}),
            0);
  Grbl grbl;
  grbl.Run(pty, [&](std::size_t n) {
    if (n == 40) kill(child.pid, SIGINT);
    return true;
  });
  EXPECT_EQ(child.Wait(), 130);
  EXPECT_NE(child.Err().find("the pen is raised"), std::string::npos) << child.Err();
  EXPECT_TRUE(grbl.faults.empty()) << grbl.faults.front();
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
                              "--timeout", "0.5"}),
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
  EXPECT_EQ(child.Err(), "bad.plt:" + std::to_string(1 + 2 + 300 + 1) + ": bad number\n");
  EXPECT_EQ(pty.Take(100), "");
}

}  // namespace
