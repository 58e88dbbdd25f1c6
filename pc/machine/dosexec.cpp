// DOS's "load and execute": a host program run as a child, with its
// arguments passed one by one, never through a command interpreter's parsing.
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/machine/console.h"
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

// The start-up file given to an interactive shell: the user's own start-up
// work first, as the shell would have done it, then the word the prompt asks
// for. The user's own files are read, never written.
const char kBashStartup[] =
    "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n"
    "Exit() { exit \"$@\"; }\n"
    "EXIT() { exit \"$@\"; }\n";
// For shells that read $ENV (dash, and bash as sh): the user's own ENV,
// expanded as the shell expands it, is kept in VD_USER_ENV meanwhile.
const char kShStartup[] =
    "if [ -n \"${VD_USER_ENV-}\" ]; then\n"
    "  ENV=$VD_USER_ENV; export ENV\n"
    "  eval \"vd_user_env=\\\"$ENV\\\"\"\n"
    "  if [ -r \"$vd_user_env\" ]; then . \"$vd_user_env\"; fi\n"
    "  unset vd_user_env\n"
    "else\n"
    "  unset ENV\n"
    "fi\n"
    "unset VD_USER_ENV\n"
    "Exit() { exit \"$@\"; }\n"
    "EXIT() { exit \"$@\"; }\n";

enum class ShellKind { kBash, kSh, kOther };

ShellKind KindOf(const std::string& interpreter) {
  const std::size_t slash = interpreter.find_last_of('/');
  const std::string name = slash == std::string::npos ? interpreter : interpreter.substr(slash + 1);
  if (name == "bash") return ShellKind::kBash;
  for (const char* sh : {"sh", "dash", "ash", "ksh", "mksh", "posh"})
    if (name == sh) return ShellKind::kSh;
  return ShellKind::kOther;
}

// A start-up file of our own for the time the shell runs; removed after.
struct StartupFile {
  std::string path;
  explicit StartupFile(const char* text) {
    if (!text) return;
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/vdshell.XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return;
    const std::size_t size = std::strlen(text);
    const bool written = ::write(fd, text, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) path = name;
    else unlink(name.c_str());
  }
  ~StartupFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

// The environment of the child: ours, with `extra` (NAME=value) replacing
// or adding entries.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extra)
      replaced |= entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// What a command interpreter says of a program it cannot start.
void ReportNotStarted(std::string_view program, const std::string& host_name, int error) {
  const bool searched = host_name.find('/') == std::string::npos;
  const std::string why = error == ENOENT && searched ? "command not found" : std::strerror(error);
  WriteStandardError(std::string(program.empty() ? HostNameToCp866(host_name) : std::string(program)) + ": " +
                     why + "\r\n");
}

// The child's side: Ctrl+C and Ctrl+\\ at their default actions, no signal
// blocked, then the program, searched on the search path. Why it could not
// be started goes back through the close-on-exec pipe.
[[noreturn]] void ExecInChild(char** args, char** envp, int report) {
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvpe(args[0], args, envp);
  const int failed = errno;
  [[maybe_unused]] const ssize_t written = ::write(report, &failed, sizeof failed);
  _exit(127);
}

// Runs the program and waits for it. A failed start is told by the child
// itself, never guessed from an exit status: a program may end with 127.
int Spawn(std::vector<std::string> argv, std::vector<std::string> env, int* error) {
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = errno;
    return kRunNotStarted;
  }
  const pid_t child = fork();
  if (child == 0) ExecInChild(args.data(), envp.data(), report[1]);
  if (child < 0) {
    *error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return kRunNotStarted;
  }
  ::close(report[1]);
  int failed = 0;
  ssize_t got;
  while ((got = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kRunNotStarted;
  }
  if (got == static_cast<ssize_t>(sizeof failed)) {
    *error = failed;
    return kRunNotStarted;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool DosProgramFound(std::string_view program) {
  if (program.empty()) return false;
  std::string name = HostName(program);
  if (name.find('/') != std::string::npos) return IsExecutableFile(name);
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/bin:/usr/bin";  // as execvpe
  for (std::size_t at = 0;;) {
    std::size_t colon = folders.find(':', at);
    std::string folder = folders.substr(at, colon == std::string::npos ? colon : colon - at);
    if (IsExecutableFile((folder.empty() ? std::string(".") : folder) + "/" + name)) return true;
    if (colon == std::string::npos) return false;
    at = colon + 1;
  }
}

int DosRunProgram(std::string_view program, const std::vector<std::string>& arguments,
                  std::string_view failure_prompt) {
  std::vector<std::string> argv;
  std::vector<std::string> extra_env;
  argv.push_back(program.empty() ? Interpreter() : HostName(program));
  for (const std::string& a : arguments) argv.push_back(HostName(a));
  const ShellKind kind = program.empty() ? KindOf(argv[0]) : ShellKind::kOther;
  StartupFile startup(kind == ShellKind::kBash ? kBashStartup : kind == ShellKind::kSh ? kShStartup : nullptr);
  if (kind == ShellKind::kBash && !startup.path.empty()) argv.insert(argv.begin() + 1, {"--rcfile", startup.path});
  if (kind == ShellKind::kSh && !startup.path.empty()) {
    const char* user_env = std::getenv("ENV");
    extra_env = {"ENV=" + startup.path, std::string("VD_USER_ENV=") + (user_env ? user_env : "")};
  }
  std::fflush(nullptr);
  LendScreen();
  int status, error = 0;
  {
    SignalsForChild signals;
    status = Spawn(argv, Environment(extra_env), &error);
  }
  if (status == kRunNotStarted) ReportNotStarted(program, argv[0], error);
  if (status != kRunNotStarted && status != 0 && !failure_prompt.empty()) KeyOnLentScreen(failure_prompt);
  DosForgetReadAhead();  // the program may have changed any file
  TakeScreenBack();
  return status;
}

}  // namespace pc
