// VD drawings read as vdpen /B converts them, into memory.
#pragma once

#include <string>

#include "vdplot/model/drawing.h"

namespace vdplot {

// The canvas fills a screen `width_mm` wide (3:4 high), as vdpen's /L:
// gives it. False with *error "FILE: what", the check's refusals included.
bool ReadVd(const std::string& path, double width_mm, Drawing* drawing, std::string* error);

}  // namespace vdplot
