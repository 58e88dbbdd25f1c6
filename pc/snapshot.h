// The screen written to a file, as it stands.
#pragma once
#include <string>

namespace pc {

// "*.txt": the text screen as 25 lines of UTF-8. "*.png": a graphics mode one
// pixel per screen pixel in the standard palette; a text mode 640 x 400 when
// it can be drawn (pc/textpicture.h), else nothing. False when nothing was
// written.
bool WriteSnapshot(const std::string& path);

}  // namespace pc
