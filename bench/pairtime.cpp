// pairtime RUNS COMMAND_A... -- COMMAND_B...: runs the two commands in turn
// (A, B, A, B ...) RUNS times each, their standard output to /dev/null, and
// prints for each the median and the range of the whole-process times in
// milliseconds, then the median of B over A in each pair; the same for the
// processor time (user and system), which the other work on a shared machine
// disturbs less:
//   A 41.2 (40.8-43.0)  B 52.1 (51.7-53.9)  B/A 1.26
//   cpu A 40.1 (39.9-41.0)  B 50.3 (50.0-51.2)  B/A 1.25
// A command that fails ends the run with status 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Times {
  double wall, cpu;  // milliseconds
};

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

Times RunOnce(char** argv) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pairtime: %s failed\n", argv[0]);
    std::exit(1);
  }
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return Times{wall, Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Print(const char* label, const std::vector<double>& v) {
  std::printf("%s %.1f (%.1f-%.1f)  ", label, Median(v), *std::min_element(v.begin(), v.end()),
              *std::max_element(v.begin(), v.end()));
}

void PrintPair(const char* prefix, const std::vector<double>& a, const std::vector<double>& b) {
  std::printf("%s", prefix);
  Print("A", a);
  Print("B", b);
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size(); ++i) ratios.push_back(b[i] / a[i]);
  std::printf("B/A %.2f\n", Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  int split = 2;
  while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
  if (runs < 1 || split == 2 || split >= argc - 1) {
    std::fprintf(stderr, "usage: pairtime RUNS COMMAND_A... -- COMMAND_B...\n");
    return 2;
  }
  argv[split] = nullptr;
  char** a = argv + 2;
  char** b = argv + split + 1;
  RunOnce(a);  // both once first, so that the files are in the cache
  RunOnce(b);
  std::vector<double> wall_a, wall_b, cpu_a, cpu_b;
  for (int i = 0; i < runs; ++i) {
    Times ta = RunOnce(a), tb = RunOnce(b);
    wall_a.push_back(ta.wall);
    cpu_a.push_back(ta.cpu);
    wall_b.push_back(tb.wall);
    cpu_b.push_back(tb.cpu);
  }
  PrintPair("", wall_a, wall_b);
  PrintPair("cpu ", cpu_a, cpu_b);
  return 0;
}
