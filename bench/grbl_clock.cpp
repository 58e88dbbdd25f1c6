// grbl_clock [--segments N] [PLOT...]: vdplot's time estimate against the
// real GRBL's own clock. Each plot (by default world-110m and a random plot
// of N segments, 10,000 unless given) is sent by vdplot send to GRBL 1.1h
// built from ../shared/grbl and run behind a pseudo-terminal; GRBL's step
// report times the motion from its first block to its last. The estimate is
// vdplot stats' (the clock send uses), for the same settings as the
// machine's. Prints, per plot: estimate, GRBL's time, their ratio, and how
// long the run took.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/grbl_host.h"
#include "tests/support.h"

namespace {

using testing_support::ReadFile;
using testing_support::Run;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// One machine, told to vdplot and to GRBL alike: travel at GRBL's top rate,
// drawing at the feed, the pen's Z moves within GRBL's Z rate.
constexpr double kTravelMmS = 100, kAccel = 1000;
const char* const kSettings =
    "feed = 3000\n"
    "travel_speed = 100\n"
    "draw_speed = 50\n"
    "acceleration = 1000\n"
    "pen_up = G0 Z2\n"
    "pen_down = G1 Z0 F3000\n"
    "pen_change = continue\n";

grbl_host::Machine TheMachine(const std::string& steps_file) {
  grbl_host::Machine m;
  m.xy_rate = kTravelMmS * 60;
  m.z_rate = kTravelMmS * 60;
  m.xy_acceleration = m.z_acceleration = kAccel;
  m.clock = 8;  // as fast as it goes; its own clock stays exact
  m.one_processor = false;  // a plain stream: twice as fast
  m.steps_file = steps_file;
  m.report_seconds = 0.01;
  return m;
}

// Random strokes of 25 segments each (0.5 to 4 mm, turning anyhow) over
// 200 x 150 mm, each begun within 20 mm of the last one's end: the
// controller's corners and short moves more than its travel.
std::string RandomPlot(int segments) {
  std::string plot = "IN;SP1;";
  uint64_t state = 20270105;
  auto next = [&](int range) {  // 0 .. range-1
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<uint64_t>(range));
  };
  auto inside = [](int v, int most) { return std::clamp(v, 0, most); };
  int x = 4000, y = 3000;  // plotter units, 0.025 mm
  for (int i = 0; i < segments; ++i) {
    if (i % 25 == 0) {
      x = inside(x + next(1601) - 800, 8000);
      y = inside(y + next(1601) - 800, 6000);
      plot += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
    }
    double angle = next(3600) * 3.14159265358979 / 1800, length = 20 + next(141);
    x = inside(x + static_cast<int>(std::lround(length * std::cos(angle))), 8000);
    y = inside(y + static_cast<int>(std::lround(length * std::sin(angle))), 6000);
    plot += std::to_string(x) + "," + std::to_string(y) + (i % 25 == 24 ? ";" : ",");
  }
  return plot + "PU;SP0;\n";
}

// "time_s" of stats --json.
double Estimate(const ScratchDir& dir, const std::string& plot) {
  auto r = Run({testing_support::BuiltProgram("vdplot/vdplot"), "stats", plot, "--json", "--language", "gcode"},
               dir.path(), {"XDG_CONFIG_HOME=" + dir.path()});
  std::size_t at = r.out.find("\"time_s\": ");
  return r.status == 0 && at != std::string::npos ? std::atof(r.out.c_str() + at + 10) : -1;
}

// From the first time in the step report to the last.
double GrblSeconds(const std::string& steps_file) {
  std::istringstream in(ReadFile(steps_file));
  double first = -1, last = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    double t = std::atof(line.c_str());
    if (first < 0) first = t;
    last = t;
  }
  return first < 0 ? -1 : last - first;
}

bool Measure(const std::string& name, const std::string& plot) {
  ScratchDir dir;
  ::mkdir((dir / "vd-tools").c_str(), 0755);
  WriteFile(dir / "vd-tools/plot.conf", kSettings);
  double estimate = Estimate(dir, plot);
  grbl_host::Grbl grbl;
  if (!grbl.Start(dir.path(), TheMachine(dir / "steps.out"))) {
    std::fprintf(stderr, "grbl_clock: %s\n", grbl.Error().c_str());
    return false;
  }
  auto began = std::chrono::steady_clock::now();
  auto r = Run({testing_support::BuiltProgram("vdplot/vdplot"), "send", plot, grbl.Device(), "--language",
                "gcode", "--baud", "115200", "--timeout", "60"},
               dir.path(), {"XDG_CONFIG_HOME=" + dir.path(), "XDG_STATE_HOME=" + dir.path()});
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (r.status != 0) {
    std::fprintf(stderr, "grbl_clock: %s: send ended %d: %s\n", name.c_str(), r.status, r.err.c_str());
    return false;
  }
  double machine = GrblSeconds(dir / "steps.out");
  std::printf("%-24s %10.1f %10.1f %8.3f %10.1f\n", name.c_str(), estimate, machine,
              machine > 0 ? estimate / machine : 0.0, wall);
  std::fflush(stdout);
  return estimate > 0 && machine > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int segments = 10000;
  std::vector<std::string> plots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--segments") == 0 && i + 1 < argc) segments = std::atoi(argv[++i]);
    else plots.push_back(argv[i]);
  }
  ScratchDir made;
  if (plots.empty()) {
    plots.push_back(std::string(VD_SOURCE_DIR) + "/../shared/data/world-110m.vd");
    WriteFile(made / "random.hpgl", RandomPlot(segments));
    plots.push_back(made / "random.hpgl");
  }
  std::printf("%-24s %10s %10s %8s %10s\n", "plot", "estimate_s", "grbl_s", "ratio", "wall_s");
  bool all = true;
  for (const std::string& plot : plots) all = Measure(plot.substr(plot.find_last_of('/') + 1), plot) && all;
  return all ? 0 : 1;
}
