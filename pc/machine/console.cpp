#include "pc/machine/console.h"

#include <cstdio>
#include <utility>
#include <vector>

#include <unistd.h>

#include "pc/base/codepage.h"
#include "pc/base/progressline.h"
#include "pc/machine/biosdata.h"
#include "pc/machine/registers.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

// Output for the user's terminal while a frontend draws on it, in order.
bool holding = false;
std::vector<std::pair<std::FILE*, std::string>> held;

void WriteTo(std::FILE* stream, std::string_view cp866) {
  EraseWorkProgress();
  std::string text = Cp866ToStandardOutput(cp866);
  if (holding && isatty(fileno(stream))) {
    held.emplace_back(stream, std::move(text));
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void Put(Registers& r, char c) {
  r.ax = static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c));
  Int10(r);
}

// As DOS prints to the screen: each byte through the BIOS teletype, a line
// end as CR LF, a tab as blanks up to the next column of eight, in colour 7
// on a graphics screen.
void Print(std::string_view cp866) {
  Registers r;
  r.bx = static_cast<uint16_t>(BdaByte(kBdaActivePage) << 8 | 0x07);
  for (char c : cp866) {
    if (c == '\t') {
      int column = 0, row = 0;
      CursorPosition(&column, &row);
      do Put(r, ' ');
      while (++column % 8 != 0);
      continue;
    }
    if (c == '\n') Put(r, '\r');
    Put(r, c);
  }
}

}  // namespace

void WriteStandardOutput(std::string_view cp866) {
  EnsureAdapter();
  Print(cp866);
  WriteTo(stdout, cp866);
}
void WriteStandardError(std::string_view cp866) {
  EnsureAdapter();
  Print(cp866);
  WriteTo(stderr, cp866);
}

void HoldTerminalOutput(bool hold) {
  holding = hold;
  if (hold) return;
  for (auto& [stream, text] : held) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  }
  held.clear();
}

}  // namespace pc
