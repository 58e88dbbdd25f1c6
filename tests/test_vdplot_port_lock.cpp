// One sender per port: the lock file other serial programs honour, and
// flock between two vdplots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support.h"
#include "vdplot/plotter/port_lock.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;
using vdplot::PortLock;

// A pseudo-terminal's device, open while it lives.
struct Device {
  int master = -1;
  std::string path;
  Device() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
  }
  ~Device() { close(master); }
};

std::string HdbPid(long pid) {
  char s[16];
  std::snprintf(s, sizeof s, "%10ld\n", pid);
  return s;
}

// A process id that was and is no more.
long GonePid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(PortLock, TheDevicesOwnNameAfterLinks) {
  ScratchDir dir;
  Device device;
  ASSERT_EQ(symlink(device.path.c_str(), (dir / "plotter").c_str()), 0);
  std::string own = "LCK.." + device.path.substr(device.path.rfind('/') + 1);
  EXPECT_EQ(vdplot::LockFileName(device.path), own);
  EXPECT_EQ(vdplot::LockFileName(dir / "plotter"), own) << "a link locks what it names";
  EXPECT_EQ(vdplot::LockFileName(dir / "none"), "");
}

// The lock file: the holder's id in the HDB form, gone at the release.
TEST(PortLock, MadeInTheFirstFolderThatCanBeWritten) {
  ScratchDir dir;
  Device device;
  std::string error;
  {
    PortLock lock;
    ASSERT_TRUE(lock.Claim(device.path, "dev", &error, {dir / "missing", dir.path()})) << error;
    std::string file = dir / vdplot::LockFileName(device.path);
    EXPECT_EQ(lock.File(), file);
    EXPECT_EQ(ReadFile(file), HdbPid(getpid()));
  }
  EXPECT_NE(access((dir / vdplot::LockFileName(device.path)).c_str(), F_OK), 0) << "removed";
  // No folder to write in: no lock file, no refusal (flock still holds).
  PortLock lock;
  EXPECT_TRUE(lock.Claim(device.path, "dev", &error, {dir / "missing"})) << error;
  EXPECT_EQ(lock.File(), "");
}

// Another's lock file: a live holder refuses the port, naming it; a stale
// one (its process gone) is taken over; one that names no process refuses.
TEST(PortLock, AnothersLockFile) {
  Device device;
  const std::string name = vdplot::LockFileName(device.path);
  struct {
    std::string content;
    bool taken;
    std::string said;
  } cases[] = {
      {HdbPid(getppid()), false, "is busy: process " + std::to_string(getppid()) + " holds it ("},
      {std::to_string(getppid()) + "\n", false, "is busy: process "},  // not padded, as some write it
      {HdbPid(GonePid()), true, ""},
      {"", false, "names no process"},
      {"pen plotter\n", false, "names no process"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ScratchDir dir;
    WriteFile(dir / name, c.content);
    PortLock lock;
    std::string error;
    EXPECT_EQ(lock.Claim(device.path, "/dev/plotter", &error, {dir.path()}), c.taken) << error;
    if (c.taken) {
      EXPECT_EQ(ReadFile(dir / name), HdbPid(getpid()));
    } else {
      EXPECT_EQ(error.rfind("/dev/plotter is busy: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
      EXPECT_EQ(ReadFile(dir / name), c.content) << "another's lock is left alone";
    }
  }
}

// The full message names the lock file, so that the user can look.
TEST(PortLock, TheMessageNamesHolderAndFile) {
  ScratchDir dir;
  Device device;
  const std::string file = dir / vdplot::LockFileName(device.path);
  WriteFile(file, HdbPid(getppid()));
  PortLock lock;
  std::string error;
  ASSERT_FALSE(lock.Claim(device.path, "/dev/ttyUSB0", &error, {dir.path()}));
  EXPECT_EQ(error, "/dev/ttyUSB0 is busy: process " + std::to_string(getppid()) + " holds it (" + file + ")");
}

// Where the lock file could not be made, flock tells two vdplots apart.
TEST(PortLock, FlockOnTheDevice) {
  Device device;
  int first = open(device.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int second = open(device.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  PortLock a, b;
  std::string error;
  ASSERT_TRUE(a.Hold(first, "dev", &error)) << error;
  pid_t child = fork();
  if (child == 0) {  // another process: the holder is told by /proc/locks
    std::string e;
    PortLock c;
    _exit(!c.Hold(second, "dev", &e) && e == "dev is busy: process " + std::to_string(getppid()) + " holds it (flock)" ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(b.Hold(second, "dev", &error)) << "a second open of one process too";
  close(first);  // the flock ends with it
  EXPECT_TRUE(b.Hold(second, "dev", &error)) << error;
  close(second);
}

}  // namespace
