// pairs [-n RUNS] [-C DIR] -- LABEL CMD... [-- LABEL CMD...]...: runs the
// commands interleaved (A, B, A, B ...), each with its output thrown away, and
// prints for each the median and the range of its whole-process times.
#include <fcntl.h>
#include <spawn.h>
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
  std::vector<double> seconds;
};

double RunOnce(const Command& c) {
  std::vector<char*> argv;
  for (const std::string& w : c.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "pairs: cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-n" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "-C" && i + 1 < argc) {
      if (chdir(argv[++i]) != 0) return std::perror("pairs: -C"), 1;
    } else if (a == "--" && i + 2 < argc) {
      Command c;
      c.label = argv[++i];
      while (i + 1 < argc && std::strcmp(argv[i + 1], "--") != 0) c.words.push_back(argv[++i]);
      commands.push_back(c);
    } else {
      std::fputs("usage: pairs [-n RUNS] [-C DIR] -- LABEL CMD... [-- LABEL CMD...]...\n", stderr);
      return 1;
    }
  }
  for (Command& c : commands) RunOnce(c);  // warm the caches
  for (int r = 0; r < runs; ++r)
    for (Command& c : commands) c.seconds.push_back(RunOnce(c));
  for (Command& c : commands) {
    std::sort(c.seconds.begin(), c.seconds.end());
    std::printf("%-34s median %9.4f s   range %9.4f .. %9.4f s\n", c.label.c_str(), c.seconds[c.seconds.size() / 2],
                c.seconds.front(), c.seconds.back());
  }
  return 0;
}
