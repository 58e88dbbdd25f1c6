// send_bench KIND VDPLOT PLOT [OPTION...]: vdplot send (or, for `lines`, a
// sender that waits for each "ok") against a stand-in plotter on a
// pseudo-terminal. The stand-in takes the bytes as fast as the pty carries
// them and keeps its own clock of the plot: what the plotter would take.
//   ebb    SM durations and SP delays, each command answered "OK".
//   grbl   a controller that plans each move with junction-deviation corners
//          and full look-ahead; Z-only lines are pen lifts, M0 a hand change.
//   hpgl   a plotter with a buffer, the bytes arriving at --line-baud, each
//          move from a stop to a stop at its speed and acceleration. It reads
//          `vdplot hpgl`, the bytes send puts on the line: send paces them
//          by the clock, and a big plot would take hours.
//   lines  the G-code export sent one line at a time to the grbl stand-in.
// GRBL answers each line after --reply-ms. Prints "simulated_s wall_s".
// The options after PLOT go to vdplot send as well as to the stand-in.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The plotter's settings, as vdplot's are given.
struct Machine {
  double draw_speed = 25, travel_speed = 75, acceleration = 1000, lift_time = 0.15;
  double line_baud = 9600;  // HP-GL: the baud the plotter's clock counts
  double reply_ms = 2;      // GRBL: from a line's arrival to its "ok"
  std::size_t buffer = 1024;  // HP-GL: the plotter's buffer
  double junction_mm = 0.01;
};

constexpr double kHandChange = 15, kCarouselChange = 3;

double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Seconds to go `length` mm entered at v0, left at v1, at most `vmax`.
double Trapezoid(double length, double vmax, double accel, double v0, double v1) {
  if (length <= 0) return 0;
  double peak = std::min(vmax, std::sqrt(accel * length + (v0 * v0 + v1 * v1) / 2));
  peak = std::max({peak, v0, v1});
  double up = (peak * peak - v0 * v0) / (2 * accel), down = (peak * peak - v1 * v1) / (2 * accel);
  double cruise = std::max(0.0, length - up - down);
  return (peak - v0) / accel + (peak - v1) / accel + cruise / peak;
}

// ---- GRBL: a planner over the moves between two stops ----

struct Block {
  double length, ux, uy, vmax;
};

struct Planner {
  const Machine& m;
  std::vector<Block> blocks;
  double seconds = 0;

  void Add(double dx, double dy, double vmax) {
    double len = std::hypot(dx, dy);
    if (len > 0) blocks.push_back(Block{len, dx / len, dy / len, vmax});
  }
  // The moves so far, planned as a controller with a long enough buffer
  // would: the fastest corners that still let every move stop in time.
  void Flush() {
    std::size_t n = blocks.size();
    std::vector<double> entry(n + 1, 0);  // entry[n]: the stop at the end
    for (std::size_t i = 1; i < n; ++i) {
      const Block &a = blocks[i - 1], &b = blocks[i];
      double cos_theta = -(a.ux * b.ux + a.uy * b.uy);
      double v = std::min(a.vmax, b.vmax);
      if (cos_theta > 0.999999) v = 0;
      else if (cos_theta > -0.999999) {
        double s = std::sqrt((1 - cos_theta) / 2);
        v = std::min(v, std::sqrt(m.acceleration * m.junction_mm * s / (1 - s)));
      }
      entry[i] = v;
    }
    for (std::size_t i = n; i-- > 0;)
      entry[i] = std::min(entry[i], std::sqrt(entry[i + 1] * entry[i + 1] + 2 * m.acceleration * blocks[i].length));
    for (std::size_t i = 0; i < n; ++i)
      entry[i + 1] = std::min(entry[i + 1], std::sqrt(entry[i] * entry[i] + 2 * m.acceleration * blocks[i].length));
    for (std::size_t i = 0; i < n; ++i)
      seconds += Trapezoid(blocks[i].length, blocks[i].vmax, m.acceleration, entry[i], entry[i + 1]);
    blocks.clear();
  }
};

// A word's number in a G-code line: X12.5 -> 12.5; false when absent.
bool Word(const std::string& line, char letter, double* v) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '(') return false;
    if (line[i] == letter && (i == 0 || line[i - 1] == ' ')) {
      *v = std::strtod(line.c_str() + i + 1, nullptr);
      return true;
    }
  }
  return false;
}

struct GrblModel {
  explicit GrblModel(const Machine& machine) : m(machine), plan{machine, {}, 0} {}
  const Machine& m;
  Planner plan;
  double x = 0, y = 0, feed = 0, pauses = 0;

  void Line(const std::string& line) {
    double v;
    if (line.compare(0, 2, "M0") == 0) {
      plan.Flush();
      pauses += kHandChange;
      return;
    }
    bool rapid = line.compare(0, 3, "G0 ") == 0;
    if (!rapid && line.compare(0, 3, "G1 ") != 0) return;
    if (Word(line, 'F', &v)) feed = v / 60;
    double nx = x, ny = y;
    bool has_x = Word(line, 'X', &nx);
    bool has_y = Word(line, 'Y', &ny);
    bool xy = has_x || has_y;
    if (Word(line, 'Z', &v) && !xy) {  // a servo pen: its lift or drop
      plan.Flush();
      pauses += m.lift_time / 2;
      return;
    }
    plan.Add(nx - x, ny - y, rapid ? m.travel_speed : feed);
    x = nx;
    y = ny;
  }
  double Seconds() {
    plan.Flush();
    return plan.seconds + pauses;
  }
};

// ---- HP-GL: a plotter drawing from its buffer ----

struct HpglModel {
  explicit HpglModel(const Machine& machine) : m(machine) {}
  const Machine& m;
  double arrived = 0;  // when the last byte came
  double busy = 0;     // when the plotter is done with what it took
  std::size_t bytes = 0;
  std::deque<std::pair<std::size_t, double>> held;  // bytes in the buffer up to, freed at
  std::string instruction;
  double x = 0, y = 0;
  bool down = false;
  int pen = -1;

  void Byte(char c) {
    // A byte enters once the line has carried it and the buffer has room.
    arrived += 10 / m.line_baud;
    while (!held.empty() && held.front().first + m.buffer <= bytes) {
      arrived = std::max(arrived, held.front().second);
      held.pop_front();
    }
    ++bytes;
    if (c == ';' || c == '\n') {
      Execute();
      instruction.clear();
    } else if (c != '\r') {
      instruction += c;
    }
  }
  void Execute() {
    double start = std::max(busy, arrived);
    double took = 0;
    std::string op = instruction.substr(0, 2);
    if (op == "SP") {
      int n = std::atoi(instruction.c_str() + 2);
      if (down) took += m.lift_time / 2;
      if (pen >= 0 && n != pen && n > 0) took += kCarouselChange;
      pen = n;
      down = false;
    } else if (op == "PU" || op == "PD") {
      bool d = op == "PD";
      if (d != down) took += m.lift_time / 2;
      down = d;
      const char* p = instruction.c_str() + 2;
      while (*p) {
        char* end;
        double nx = std::strtod(p, &end) / 40;
        if (end == p || *end != ',') break;
        double ny = std::strtod(end + 1, &end) / 40;
        took += Trapezoid(std::hypot(nx - x, ny - y), d ? m.draw_speed : m.travel_speed, m.acceleration, 0, 0);
        x = nx;
        y = ny;
        p = *end == ',' ? end + 1 : end;
      }
    }
    busy = start + took;
    held.emplace_back(bytes, start);  // taken out of the buffer as it begins
  }
  double Seconds() const { return std::max(busy, arrived); }
};

// ---- EBB ----

struct EbbModel {
  double ms = 0;
  std::string Command(const std::string& c) {
    if (c == "V") return "EBBv13_and_above EB Firmware Version 2.8.1\r\n";
    std::vector<double> v;
    for (const char* p = std::strchr(c.c_str(), ','); p; p = std::strchr(p + 1, ','))
      v.push_back(std::strtod(p + 1, nullptr));
    if (c.compare(0, 2, "SM") == 0 && !v.empty()) ms += v[0];
    if (c.compare(0, 2, "SP") == 0 && v.size() >= 2) ms += v[1];
    return "OK\r\n";
  }
};

// ---- The line ----

struct Line {
  int master = -1;
  std::string device;
  Line() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    device = ptsname(master);
    int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    close(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
  }
  void Say(const std::string& s) const {
    for (std::size_t at = 0; at < s.size();) {
      ssize_t n = write(master, s.data() + at, s.size() - at);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }
  std::string Take(int ms) const {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return "";
    char buf[65536];
    ssize_t n = read(master, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  }
};

pid_t Spawn(const std::vector<std::string>& words, const char* err_file, bool out_to_pipe, int* out) {
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int pipe_fd[2] = {-1, -1};
  if (out_to_pipe) {
    if (pipe(pipe_fd) != 0) return -1;
    posix_spawn_file_actions_adddup2(&fa, pipe_fd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipe_fd[0]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (out_to_pipe) {
    close(pipe_fd[1]);
    *out = pipe_fd[0];
  }
  return pid;
}

// Ended: the child gone and the line quiet.
bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

// GRBL's answers: one "ok" for each line, `reply` seconds after it came.
struct Replies {
  double reply;
  std::deque<double> due;
  std::string partial;
  // The lines in `got`, each given to `line`.
  template <typename F>
  void Came(const std::string& got, F line) {
    double now = Now();
    for (char c : got) {
      if (c != '\n') {
        partial += c;
        continue;
      }
      line(partial);
      partial.clear();
      due.push_back(now + reply);
    }
  }
  void Answer(const Line& l) {
    double now = Now();
    std::string oks;
    while (!due.empty() && due.front() <= now) {
      oks += "ok\r\n";
      due.pop_front();
    }
    if (!oks.empty()) l.Say(oks);
  }
  int WaitMs() const {
    if (due.empty()) return 50;
    return std::max(0, static_cast<int>(std::ceil((due.front() - Now()) * 1000)));
  }
};

// The G-code export sent one line at a time, each after the last's "ok".
void LineByLine(const Line& line, int gcode) {
  int slave = open(line.device.c_str(), O_RDWR | O_NOCTTY);
  FILE* in = fdopen(gcode, "r");
  std::string answer;
  for (char* text = nullptr; ; ) {
    std::size_t cap = 0;
    ssize_t n = getline(&text, &cap, in);
    if (n <= 0) {
      free(text);
      break;
    }
    if (write(slave, text, static_cast<std::size_t>(n)) != n) break;
    free(text);
    text = nullptr;
    for (;;) {
      char c;
      if (read(slave, &c, 1) != 1) return;
      answer += c;
      if (c == '\n') {
        bool ok = answer.compare(0, 2, "ok") == 0;
        answer.clear();
        if (ok) break;
      }
    }
  }
  fclose(in);
  close(slave);
}

double Option(const std::vector<std::string>& words, const char* name, double fallback) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == name) return std::atof(words[i + 1].c_str());
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: send_bench ebb|grbl|hpgl|lines VDPLOT PLOT [OPTION...]\n");
    return 1;
  }
  std::string kind = argv[1], vdplot = argv[2], plot = argv[3];
  std::vector<std::string> options(argv + 4, argv + argc), send_options;
  Machine m;
  m.draw_speed = Option(options, "--draw-speed", m.draw_speed);
  m.travel_speed = Option(options, "--travel-speed", m.travel_speed);
  m.acceleration = Option(options, "--acceleration", m.acceleration);
  m.lift_time = Option(options, "--lift-time", m.lift_time);
  m.line_baud = Option(options, "--line-baud", m.line_baud);
  m.reply_ms = Option(options, "--reply-ms", m.reply_ms);
  m.buffer = static_cast<std::size_t>(Option(options, "--buffer", static_cast<double>(m.buffer)));
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--line-baud" || options[i] == "--reply-ms" || options[i] == "--buffer") {
      ++i;
      continue;
    }
    send_options.push_back(options[i]);
  }

  Line line;
  std::string language = kind == "hpgl" ? "hpgl" : kind == "ebb" ? "ebb" : "gcode";
  double start = Now();
  pid_t pid;
  int gcode = -1;
  if (kind == "lines" || kind == "hpgl") {
    pid = Spawn({vdplot, kind == "hpgl" ? "hpgl" : "gcode", plot, "-"}, "send.err", true, &gcode);
  } else {
    std::vector<std::string> words = {vdplot, "send", plot, line.device, "--language", language,
                                      "--flow", "none", "--pen-change", "continue"};
    words.insert(words.end(), send_options.begin(), send_options.end());
    pid = Spawn(words, "send.err", false, nullptr);
  }
  if (pid < 0) {
    std::perror("send_bench: starting vdplot");
    return 1;
  }

  GrblModel grbl(m);
  HpglModel hpgl(m);
  EbbModel ebb;
  Replies replies{m.reply_ms / 1000, {}, {}};
  std::string pending;
  int status = 0;
  bool exited = false;
  // The sender of `lines` is this program's own, beside the stand-in.
  pid_t sender = -1;
  if (kind == "lines") {
    sender = fork();
    if (sender == 0) {
      LineByLine(line, gcode);
      _exit(0);
    }
    close(gcode);
  }
  if (kind == "hpgl") {
    char buf[65536];
    for (ssize_t n; (n = read(gcode, buf, sizeof buf)) > 0;)
      for (ssize_t i = 0; i < n; ++i) hpgl.Byte(buf[i]);
    close(gcode);
    waitpid(pid, &status, 0);
  }
  while (kind != "hpgl") {
    int wait = kind == "grbl" || kind == "lines" ? std::min(replies.WaitMs(), 50) : 50;
    std::string got = line.Take(wait);
    if (got.empty() && replies.due.empty()) {
      if (!exited) exited = Exited(pid, &status);
      int sender_status;
      bool sender_done = sender < 0 || waitpid(sender, &sender_status, WNOHANG) == sender;
      if (sender_done) sender = -1;
      if (exited && sender_done) break;
      continue;
    }
    if (kind == "ebb") {
      pending += got;
      std::string answers;
      for (std::size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
        std::string c = pending.substr(0, cr);
        pending.erase(0, cr + 1);
        if (!c.empty()) answers += ebb.Command(c);
      }
      if (!answers.empty()) line.Say(answers);
    } else {
      replies.Came(got, [&](const std::string& l) { grbl.Line(l); });
      replies.Answer(line);
    }
  }
  double wall = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "send_bench: vdplot ended with %d (see send.err)\n", status);
    return 1;
  }
  double simulated = kind == "hpgl" ? hpgl.Seconds() : kind == "ebb" ? ebb.ms / 1000 : grbl.Seconds();
  std::printf("%.3f %.3f\n", simulated, wall);
  return 0;
}
