/*
 * Passes a break to the installed handler, whose nonzero result lets the program go on, or ends
 * the program.
 */
#include "pc/ctrlbreak.h"

#include "pc/console.h"
#include "pc/machine.h"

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
