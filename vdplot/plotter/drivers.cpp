#include "vdplot/plotter/drivers.h"

#include "vdplot/plotter/ebb.h"

namespace vdplot {

std::unique_ptr<PlotterWriter> MakeWriter(const PlotSettings& settings, const PenTable& pens) {
  switch (settings.language) {
    case Language::kGcode: return std::make_unique<GcodeWriter>(settings, pens);
    case Language::kEbb: return std::make_unique<EbbWriter>(settings);
    case Language::kHpgl: break;
  }
  return std::make_unique<HpglWriter>(pens);
}

}  // namespace vdplot
