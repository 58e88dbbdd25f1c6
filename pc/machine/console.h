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
// While a frontend draws the machine's screen on the user's terminal, what the
// program prints to a terminal waits, and appears when the terminal is given back.
void HoldTerminalOutput(bool hold);

}  // namespace pc
