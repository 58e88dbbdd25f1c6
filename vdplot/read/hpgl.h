// HP-GL as CAD programs and plotter pipelines write it, read into a drawing.
#pragma once

#include <string>

#include "vdplot/model/drawing.h"

namespace vdplot {

// `name` stands for the file in messages. Arcs and circles become chords
// within `tolerance_mm`. False with *error "FILE:LINE:COLUMN: what".
bool ReadHpgl(const std::string& name, const std::string& text, double tolerance_mm,
              Drawing* drawing, std::string* error);

}  // namespace vdplot
