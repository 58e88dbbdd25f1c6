#include "pc/machine/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool RawCodePage() {
  const char* page = std::getenv("VD_CODEPAGE");
  return page && std::strcmp(page, "866") == 0;
}

// A name as the host spells it, with no control code reaching the terminal.
std::string ShownHostName(std::string_view name) {
  std::string shown;
  for (char c : Cp866NameToHost(name)) {
    const char32_t symbol = TerminalControlSymbol(static_cast<uint8_t>(c));
    if (symbol || c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == '\a')
      AppendUtf8(shown, symbol ? symbol : Cp866ScreenCharacter(static_cast<uint8_t>(c)));
    else
      shown += c;
  }
  return shown;
}

// Output for the user's terminal while a frontend draws on it, in order.
bool holding = false;
std::vector<std::pair<std::FILE*, std::string>> held;

void WriteTo(std::FILE* stream, std::string text) {
  EraseWorkProgress();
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
  WriteTo(stdout, Cp866ToStandardOutput(cp866));
}
void WriteStandardError(std::string_view cp866) {
  EnsureAdapter();
  Print(cp866);
  WriteTo(stderr, Cp866ToStandardOutput(cp866));
}

void WriteStandardErrorNaming(std::string_view before, std::string_view name, std::string_view after) {
  EnsureAdapter();
  Print(std::string(before) + std::string(name) + std::string(after));
  std::string text = Cp866ToStandardOutput(before);
  text += RawCodePage() ? std::string(name) : ShownHostName(name);
  text += Cp866ToStandardOutput(after);
  WriteTo(stderr, std::move(text));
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
