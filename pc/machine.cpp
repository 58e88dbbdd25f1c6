/*
 * Brackets a program's run: PcStart blanks the text screen before the frontends start and returns
 * the arguments in CP866; PcExit writes a snapshot if asked, flushes output and closes the
 * frontend before the process ends.
 */
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/frontends.h"
#include "pc/memory.h"
#include "pc/snapshot.h"

namespace pc {

std::vector<std::string> PcStart(int argc, char** argv) {
  // An empty text screen: blanks in light grey on black.
  uint8_t* cells = TextMemory();
  for (int i = 0; i < kTextMemorySize; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  StartFrontends(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ArgumentToCp866(argv[i]));
  return args;
}

void PcExit(int status) {
  const char* snapshot = std::getenv("VD_SNAPSHOT");
  // An empty VD_SNAPSHOT counts as unset.
  if (snapshot && *snapshot) WriteSnapshot(snapshot);
  std::fflush(stdout);
  std::fflush(stderr);
  CloseFrontend();
  std::exit(status);
}

}  // namespace pc
