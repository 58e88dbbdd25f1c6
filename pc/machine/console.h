// The programs' standard output and error. Inside they are CP866; they leave
// as UTF-8, or as the raw bytes when VD_CODEPAGE=866. Both are the DOS
// console as well: what is written also appears on the emulated screen at
// the cursor, through the BIOS teletype (a graphics screen draws it with the
// adapter's font, in colour 7).
#pragma once
#include <string>
#include <string_view>

namespace pc {

void WriteStandardOutput(std::string_view cp866);
void WriteStandardError(std::string_view cp866);
// A line on the standard error naming a file: `before` and `after` are CP866
// texts, `name` a name as the programs hold it, which leaves spelt as the host
// spells it (a name CP866 cannot spell comes back unchanged).
void WriteStandardErrorNaming(std::string_view before, std::string_view name, std::string_view after);
// While a frontend draws the machine's screen on the user's terminal, what the
// program prints to a terminal waits, and appears when the terminal is given back.
void HoldTerminalOutput(bool hold);

}  // namespace pc
