// SVG as drawing programs write it, read into a drawing: the outlines that
// are stroked, in millimetres on the page.
#pragma once

#include <string>

#include "vdplot/model/drawing.h"

namespace vdplot {

// Curves become lines within `tolerance_mm`. Each top-level layer is a pen
// ("pen N" layers keep N, others count from 1); outside layers each stroke
// colour is one (a palette colour keeps its number). False with *error
// "FILE:LINE:COLUMN: what".
bool ReadSvg(const std::string& name, const std::string& text, double tolerance_mm,
             Drawing* drawing, std::string* error);

}  // namespace vdplot
