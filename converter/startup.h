// The start of interactive work: the adapter it needs, the text screen with
// the program's own character set, the desktop, and the check of the drawing
// named on the command line.
#pragma once
#include "kit/screenfont.h"

// Remembers the video mode and the text screen found at start (StartScreen),
// then sets a fresh 80 x 25 colour text mode with the program's font.
void OpenTextScreen();

// Interactive start-up: ends the program when no graphics adapter is present;
// otherwise the text screen, the desktop with its banner and the
// critical-error handler.
void StartInteractiveWork();

// Checks SourceName; DrawingChecked tells the outcome, a failure is shown.
// True when the drawing passed.
bool CheckSourceDrawing();
