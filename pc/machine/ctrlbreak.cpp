#include "pc/machine/ctrlbreak.h"

#include "pc/machine/console.h"
#include "pc/host/program.h"

namespace pc {
namespace {

CtrlBreakHandler handler = nullptr;

}  // namespace

void SetCtrlBreakHandler(CtrlBreakHandler h) { handler = h; }

void CtrlBreak() {
  if (!handler) EndByCtrlBreak();
  if (handler() != 0) return;
  WriteStandardOutput("^C\r\n");
  PcExit(0);
}

void EndByCtrlBreak() {
  WriteStandardOutput("^C\r\n");
  PcExit(3);
}

}  // namespace pc
