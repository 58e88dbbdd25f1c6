// The status lines of vdplot view, kept apart for tests.
#pragma once

#include <string>
#include <vector>

#include "vdplot/model/figures.h"

namespace vdplot {

// Two lines of at most 80 characters: the figures and the plot's time on the
// configured plotter (`seconds`), then the file, the sheet and the keys.
std::vector<std::string> ViewStatusLines(const std::string& name, const Figures& f, double seconds,
                                         const Sheet& sheet, bool travel_shown);

}  // namespace vdplot
