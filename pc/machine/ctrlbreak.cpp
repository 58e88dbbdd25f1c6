/*
 * Keeps one Ctrl-Break handler; a nonzero return from it lets the program run on.
 */
#include "pc/machine/ctrlbreak.h"

#include "pc/machine/console.h"
#include "pc/machine/frontend.h"

namespace pc {
namespace {

CtrlBreakHandler handler = nullptr;

}  // namespace

void SetCtrlBreakHandler(CtrlBreakHandler h) { handler = h; }

void CtrlBreak() {
  // Does not return, so handler is non-null below.
  if (!handler) EndByCtrlBreak();
  if (handler() != 0) return;
  WriteStandardOutput("^C\r\n");
  EndProgram(0);
}

void EndByCtrlBreak() {
  WriteStandardOutput("^C\r\n");
  EndProgram(3);
}

}  // namespace pc
