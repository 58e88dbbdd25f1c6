// pairs [-n RUNS] [-C DIR] -- LABEL CMD... [-- LABEL CMD...]...: runs the
// commands interleaved (A, B, A, B ...) RUNS times each (11 by default) after
// one run each to warm the caches, their output thrown away, and prints for
// each the median and the range of its whole-process time and of its
// processor time (user and system, which the other work on a shared machine
// disturbs less), both in milliseconds, and the median over the rounds of its
// time over the first command's:
//   label    wall ms (range)        cpu ms (range)         /first  cpu/first
//   floor      41.20 (40.80-43.00)    40.10 (39.90-41.00)      1.00       1.00
//   ours       52.10 (51.70-53.90)    50.30 (50.00-51.20)      1.26       1.25
// A command that cannot be run or that fails ends the run with status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::vector<std::string> words;
  std::vector<double> wall, cpu;  // milliseconds, one a round
};

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

[[noreturn]] void Fail(const Command& c, const char* what) {
  std::fprintf(stderr, "pairs: %s (%s) %s\n", c.label.c_str(), c.words[0].c_str(), what);
  std::exit(1);
}

void RunOnce(Command* c) {
  std::vector<char*> argv;
  for (std::string& w : c->words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail(*c, "cannot be run");
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail(*c, "was lost");
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(*c, "failed");
  c->wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  c->cpu.push_back(Ms(usage.ru_utime) + Ms(usage.ru_stime));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the rounds of v over first.
double MedianRatio(const std::vector<double>& v, const std::vector<double>& first) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < v.size(); ++i) ratios.push_back(first[i] > 0 ? v[i] / first[i] : 0);
  return Median(ratios);
}

// "  41.20 (40.80-43.00)   ": the median and the range.
std::string Spread(const std::vector<double>& v) {
  char range[48], text[80];
  std::snprintf(range, sizeof range, "(%.2f-%.2f)", *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  std::snprintf(text, sizeof text, "%9.2f %-17s", Median(v), range);
  return text;
}

int Usage() {
  std::fputs("usage: pairs [-n RUNS] [-C DIR] -- LABEL CMD... [-- LABEL CMD...]...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-n" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return Usage();
    } else if (a == "-C" && i + 1 < argc) {
      if (chdir(argv[++i]) != 0) return std::perror("pairs: -C"), 1;
    } else if (a == "--" && i + 2 < argc) {
      Command c;
      c.label = argv[++i];
      while (i + 1 < argc && std::strcmp(argv[i + 1], "--") != 0) c.words.push_back(argv[++i]);
      if (c.words.empty()) return Usage();
      commands.push_back(c);
    } else {
      return Usage();
    }
  }
  if (commands.empty()) return Usage();
  for (Command& c : commands) {
    RunOnce(&c);
    c.wall.clear();
    c.cpu.clear();
  }
  for (int r = 0; r < runs; ++r)
    for (Command& c : commands) RunOnce(&c);
  const Command& first = commands.front();
  std::printf("%-28s %9s %-17s %9s %-17s %7s %10s\n", "label", "wall ms", "(range)", "cpu ms", "(range)",
              "/first", "cpu/first");
  for (const Command& c : commands) {
    std::printf("%-28s %s %s %7.2f %10.2f\n", c.label.c_str(), Spread(c.wall).c_str(),
                Spread(c.cpu).c_str(), MedianRatio(c.wall, first.wall), MedianRatio(c.cpu, first.cpu));
  }
  return 0;
}
