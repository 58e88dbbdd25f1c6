// What stats prints of a plot's figures: a table for a person, or JSON.
#pragma once

#include <string>

#include "vdplot/model/figures.h"
#include "vdplot/model/settings.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

// `seconds`: the plot's time on the plotter of `s` (plotter/time.h).
void WriteFiguresText(const std::string& name, const Figures& f, double seconds,
                      const PlotSettings& s, std::string* out);
void WriteFiguresJson(const std::string& name, const Figures& f, double seconds,
                      const PlotSettings& s, std::string* out,
                      const std::vector<StepEffect>& steps = {});
// What each line operation applied did, a row each, after the figures.
void WriteStepsText(const std::vector<StepEffect>& steps, std::string* out);

}  // namespace vdplot
