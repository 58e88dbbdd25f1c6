// vdpen's message window and the ends of interactive work.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/converter_settings.h"
#include "kit/texts.h"
#include "pc/machine/memory.h"

// Reports a message. Interactive work shows it in the error window; in batch
// mode the message is printed and the program ends through AbortProgram.
void ShowMessage(const ConverterSettingsRecord& settings, Message message);
// Reports the message of a failure code (see FailureCode).
void ShowFailure(const ConverterSettingsRecord& settings, int16_t failure);
// The red error window until Esc or Space; the screen is given back as it was.
// A message about a file names the file under it.
void ShowErrorWindow(Message message);
// The error window with a text of its own (CP866) and lines under it, each
// cut at its start to fit the screen.
void ShowErrorWindow(std::string_view text, const std::vector<std::string>& details);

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
