// The plotter of the settings' language, HP-GL, G-code (GRBL) or EBB: the
// writer that makes its instructions, the driver that sends them, and the
// pen table as that language reads it.
#pragma once

#include <memory>
#include <string>

#include "vdplot/model/settings.h"
#include "vdplot/plotter/driver.h"
#include "vdplot/plotter/serial.h"
#include "vdplot/write/exports.h"

namespace vdplot {

std::unique_ptr<PlotterWriter> MakeWriter(const PlotSettings& settings, const PenTable& pens);
std::unique_ptr<PlotterDriver> MakeDriver(const PlotSettings& settings, SerialPort* port);
// The settings' pen table; HP-GL's sends file pen 0 to pen 1. False with *error.
bool PlotterPenTable(const PlotSettings& settings, PenTable* pens, std::string* error);

}  // namespace vdplot
