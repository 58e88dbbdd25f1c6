// The text description that the vdwrite program turns into a VD drawing.
//
// One command per line; blank lines and everything after '#' are ignored.
//   header new YMAX NSYM "PROGRAM" "PICTURE"     header old YMAX NSYM
//   colour N      move X Y      line X Y      char X Y CODE      text X Y "STRING"
//   word N        byte N        (raw data, not checked against the drawing rules)
// Strings are UTF-8 in double quotes (\" and \\ inside) and are stored as CP866.
// The header comes before every drawing command, and a colour before the first
// move, line, char or text, so that a description without raw data always
// gives a file that the strictest reader accepts.
#pragma once
#include <string>
#include <string_view>

#include "tools/vdwrite/vdwrite.h"

namespace vdwrite {

struct DescriptionError {
  int line = 0;  // 1-based
  std::string message;
};

// Appends the described commands to out; false at the first error.
bool BuildDrawing(std::string_view description, Drawing& out, DescriptionError& error);

}  // namespace vdwrite
