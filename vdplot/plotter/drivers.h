// The plotter's writer for the language of the settings: HP-GL, G-code or EBB.
#pragma once

#include <memory>

#include "vdplot/model/settings.h"
#include "vdplot/write/exports.h"

namespace vdplot {

std::unique_ptr<PlotterWriter> MakeWriter(const PlotSettings& settings, const PenTable& pens);

}  // namespace vdplot
