// The runtime's Ctrl-Break hook. Ctrl+Break (the key, or an interrupt signal
// where the key cannot be typed) runs the installed handler: when it returns
// 0 the program ends, "^C" and status 0, as the handler asked; when there is
// none, DOS ends it: "^C" and status 3.
#pragma once

namespace pc {

using CtrlBreakHandler = int (*)();

void SetCtrlBreakHandler(CtrlBreakHandler handler);
void CtrlBreak();
// DOS's own end of a Ctrl-Break: "^C" and status 3. Also the end of an
// abort answered to a critical error.
[[noreturn]] void EndByCtrlBreak();

}  // namespace pc
