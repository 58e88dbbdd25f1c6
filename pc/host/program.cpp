#include "pc/host/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "pc/base/codepage.h"
#include "pc/base/progressline.h"
#include "pc/base/settings.h"
#include "pc/machine/console.h"
#include "pc/machine/dos.h"
#include "pc/host/devices.h"
#include "pc/host/snapshot.h"
#include "pc/machine/frontend.h"
#include "pc/machine/memory.h"

namespace pc {
namespace {

const HostLink kProgramLink = {PcExit, SuspendFrontends, ResumeFrontends, KeyOnLentTerminal};

// The settings that take one of a few values; an unknown one ends the program.
void CheckPcSettings() {
  CheckChoiceSetting("VD_SCREEN", {"terminal", "window", "none"});
  CheckChoiceSetting("VD_ADAPTER", {"vga", "ega", "ega64", "cga", "mono", "mcga", "vga-mono"});
  CheckChoiceSetting("VD_CODEPAGE", {"866"});
  CheckChoiceSetting("VD_TERMINAL_IMAGES", {"auto", "sixel", "kitty", "blocks"});
  CheckChoiceSetting("VD_SOUND", {"on", "off"});
  CheckChoiceSetting("VD_LANGUAGE", {"ru", "en"});
}

}  // namespace

void ConnectHost() { SetHostLink(&kProgramLink); }

std::vector<std::string> PcStart(int argc, char** argv) {
  // An empty text screen: blanks in light grey on black.
  uint8_t* cells = TextMemory();
  for (int i = 0; i < kTextMemorySize; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  CheckPcSettings();
  // A write past the file-size limit fails and is reported, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  ConnectHost();
  StartFrontends(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(HostNameToCp866(argv[i]));
  // As on DOS, the program's own word is its full path, wherever it was found.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0 && !args.empty()) args[0] = HostNameToCp866(std::string(self, static_cast<std::size_t>(n)));
  return args;
}

void PcShowScreen() { ShowTextScreenAlways(); }

void PcExit(int status) {
  const char* snapshot = std::getenv("VD_SNAPSHOT");
  if (snapshot && *snapshot) WriteSnapshot(snapshot);
  DosCloseAll();
  std::fflush(stdout);
  std::fflush(stderr);
  EndWorkProgress();
  CloseFrontend();
  std::exit(status);
}

}  // namespace pc
