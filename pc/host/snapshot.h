// The screen written to a file, as it stands.
#pragma once
#include <string>

namespace pc {

// "*.txt": the text screen as 25 lines of UTF-8. "*.png": a graphics mode one
// pixel per screen pixel in the standard palette; a text mode drawn with the
// adapter's character set or the user font (pc/textpicture.h). False when
// nothing was written.
bool WriteSnapshot(const std::string& path);

}  // namespace pc
