// vdpen's message window and the ends of interactive work.
#pragma once
#include <cstdint>
#include <string_view>

#include "converter/kit/texts.h"
#include "pc/machine/memory.h"

// Reports a message by its code. Interactive work shows a red error window
// until Esc or Space and gives the screen back as it was; in batch mode the
// message is printed and the program ends through AbortProgram.
void ShowMessage(int16_t code);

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
