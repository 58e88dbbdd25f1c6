#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pc/codepage.h"
#include "pc/console.h"
#include "pc/memory.h"

namespace pc {
namespace {

bool EndsWith(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The text screen as 25 lines of UTF-8.
void WriteTextSnapshot(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint8_t* cells = TextMemory();
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int col = 0; col < kTextColumns; ++col) {
      uint8_t c = cells[(row * kTextColumns + col) * 2];
      line += static_cast<char>(c < 0x20 ? ' ' : c);
    }
    out << Cp866ToUtf8(line) << '\n';
  }
}

void WriteSnapshot() {
  const char* path = std::getenv("VD_SNAPSHOT");
  if (!path || !*path) return;
  std::string name(path);
  if (EndsWith(name, ".txt")) WriteTextSnapshot(name);
}

}  // namespace

std::vector<std::string> PcStart(int argc, char** argv) {
  // An empty text screen: blanks in light grey on black.
  uint8_t* cells = TextMemory();
  for (int i = 0; i < kTextMemorySize; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(ArgumentToCp866(argv[i]));
  return args;
}

void PcExit(int status) {
  WriteSnapshot();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace pc
