// DOS's "load and execute": a host program run as a child, with its
// arguments passed one by one, never through a command interpreter's parsing.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine/dos.h"
#include "pc/machine/frontend.h"

extern char** environ;

namespace pc {
namespace {

// The user's command interpreter.
std::string Interpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

// While the child runs, Ctrl+C and Ctrl+\ are its own: the parent ignores
// them, as DOS leaves them to the running program. The child starts with
// their default actions and no signal blocked.
struct SignalsForChild {
  struct sigaction interrupt, quit;
  SignalsForChild() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
  }
  ~SignalsForChild() {
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
  }
};

int Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child;
  int failed = posix_spawnp(&child, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) return kRunNotStarted;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kRunNotStarted;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

int DosRunProgram(std::string_view program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv;
  argv.push_back(program.empty() ? Interpreter() : HostName(program));
  for (const std::string& a : arguments) argv.push_back(HostName(a));
  std::fflush(nullptr);
  LendScreen();
  int status;
  {
    SignalsForChild signals;
    status = Spawn(argv);
  }
  TakeScreenBack();
  return status;
}

}  // namespace pc
