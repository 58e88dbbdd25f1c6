// The status lines of vdplot view, kept apart for tests.
#pragma once

#include <string>
#include <vector>

#include "vdplot/model/figures.h"
#include "vdplot/model/settings.h"

namespace vdplot {

// Two lines of at most 80 characters: the figures, then the file, the sheet
// and the keys.
std::vector<std::string> ViewStatusLines(const std::string& name, const Figures& f,
                                         const PlotSettings& s, const Sheet& sheet,
                                         bool travel_shown);

}  // namespace vdplot
