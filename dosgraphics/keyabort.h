// The keyboard hook of a drawing: any key pressed while a picture is drawn
// sets KeyAbort, which the drawing loop tests before each command.
#pragma once
#include <cstdint>

extern volatile uint8_t KeyAbort;

// Interrupt 9 handler: chains to the previous handler, then sets KeyAbort
// when a key is waiting (the key stays in the buffer).
void PreviewKeyHandler();
// Saves interrupt 9's vector and installs PreviewKeyHandler; KeyAbort = 0.
void InstallKeyHandler();
// Puts the saved vector back if PreviewKeyHandler is still installed. Also the
// Ctrl-Break handler while drawing: its 0 lets the program end.
int RestoreKeyVector();
