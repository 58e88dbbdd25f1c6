/*
 * Picks the writer, the driver and the pen table reader by the settings' language; the three fit
 * together only when given the same language.
 */
#include "vdplot/plotter/drivers.h"

#include "vdplot/plotter/ebb.h"
#include "vdplot/plotter/grbl.h"
#include "vdplot/plotter/hpgl.h"

namespace vdplot {

// The EBB writer keeps a reference to the settings, so they must outlive it.
std::unique_ptr<PlotterWriter> MakeWriter(const PlotSettings& settings, const PenTable& pens) {
  switch (settings.language) {
    case Language::kGcode: return std::make_unique<GcodeWriter>(settings, pens, GcodeWriter::kNoPauses);
    case Language::kEbb: return std::make_unique<EbbWriter>(settings);
    case Language::kHpgl: break;
  }
  return std::make_unique<HpglWriter>(pens);
}

// The driver holds the port by plain pointer and does not own it.
std::unique_ptr<PlotterDriver> MakeDriver(const PlotSettings& settings, SerialPort* port) {
  switch (settings.language) {
    case Language::kGcode: return std::make_unique<GrblDriver>(port);
    case Language::kEbb: return std::make_unique<EbbDriver>(port);
    case Language::kHpgl: break;
  }
  return std::make_unique<HpglDriver>(port, settings.flow);
}

bool PlotterPenTable(const PlotSettings& settings, PenTable* pens, std::string* error) {
  // HP-GL has its own reader for its rule on pen 0.
  return settings.language == Language::kHpgl ? HpglPenTable(settings.pens, pens, error)
                                              : ParsePenTable(settings.pens, pens, error);
}

}  // namespace vdplot
