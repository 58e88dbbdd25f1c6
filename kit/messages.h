// vdpen's message window and the ends of interactive work.
#pragma once
#include <cstdint>
#include <string_view>

#include "kit/converter_settings.h"
#include "kit/texts.h"
#include "pc/machine/memory.h"

// Reports a message. Interactive work shows it in the error window; in batch
// mode the message is printed and the program ends through AbortProgram.
void ShowMessage(const ConverterSettingsRecord& settings, Message message);
// Reports the message of a failure code (see FailureCode).
void ShowFailure(const ConverterSettingsRecord& settings, int16_t failure);
// The red error window until Esc or Space; the screen is given back as it was.
void ShowErrorWindow(Message message);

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
