#pragma once
#include <cstdint>
#include <string_view>

#include "pc/machine/memory.h"

// The text of a message code (CP866); unknown codes give the unidentified-error text.
std::string_view MessageText(int16_t code);

// Reports a message by its code. Interactive work shows a red error window
// until Esc or Space and gives the screen back as it was; in batch mode the
// message is printed and the program ends through AbortProgram.
void ShowMessage(int16_t code);

// "\n *** text ***\n" on the standard output.
void PrintBatchMessage(std::string_view cp866);

// "Abnormal program termination" on the standard error, then status 3. The
// screen is left as it is.
[[noreturn]] void AbortProgram();

// The text screen found when interactive work started, given back at its end.
struct StartScreenRecord {
  bool saved = false;
  uint8_t mode = 3;
  uint8_t cells[pc::kTextMemorySize] = {};
};
extern StartScreenRecord StartScreen;

// The normal end of interactive work: the start screen and its video mode
// back (when saved), the cursor at column 2, row 23, then status 0.
[[noreturn]] void LeaveProgram();
