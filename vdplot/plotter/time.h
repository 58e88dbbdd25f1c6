// How long a plot takes: from its figures at the settings' speeds, or
// command by command on the configured plotter and link.
#pragma once

#include "vdplot/model/figures.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/model/settings.h"

namespace vdplot {

// The time the plotter takes at the settings' speeds, in seconds.
double EstimatedSeconds(const Figures& f, const PlotSettings& s);
// The whole plot's time on the configured plotter. False with the reader's error.
bool EstimatePlot(PlotReader* reader, const PlotSettings& settings, const PenTable& pens,
                  double* seconds);

}  // namespace vdplot
