// The runtime's Ctrl-Break hook. Ctrl+Break (the key, or an interrupt signal
// where the key cannot be typed) runs the installed handler; when there is
// none, or it returns 0, DOS ends the program: "^C" and status 3.
#pragma once

namespace pc {

using CtrlBreakHandler = int (*)();

void SetCtrlBreakHandler(CtrlBreakHandler handler);
void CtrlBreak();

}  // namespace pc
