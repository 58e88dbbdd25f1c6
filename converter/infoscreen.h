// The information screen: what the check learned about the current drawing,
// in a green window until a key.
#pragma once
#include <string>

// The window's text for DrawingInfo (CP866), lines separated by '\n'.
std::string FileInfoText();

// Shows the screen and returns when a key closes it. Without a checked
// drawing it gives message 14, and while it is already shown message 4. Its
// key is read through HotKeys, so the menus' function keys act over it.
void ShowFileInfo();
