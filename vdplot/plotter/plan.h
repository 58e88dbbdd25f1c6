// What a send settles before the plotter is opened: the plot read whole once
// (a bad line stops it before the pen moves), which pens go where and
// whether a hand changes them, and where the send begins.
#pragma once

#include <cstdint>
#include <string>

#include "vdplot/model/figures.h"
#include "vdplot/model/settings.h"
#include "vdplot/operate/inputs.h"

namespace vdplot {

// Why a step of a send did not go on: the command line or the journal, the
// drawing, or the plotter.
enum class SendFailure { kNone, kCommandLine, kInput, kPlotter };

// The whole plot's figures and identity. kInput with *error.
SendFailure ReadWholePlot(const InputSource& drawing, Figures* total, uint64_t* identity,
                          std::string* error);

struct PenPlan {
  PenTable pens;          // file pen to plotter pen
  bool by_hand = false;   // the plotter's pens are changed by hand
  bool needs_hand = false;  // and this plot needs it: its plotter pens change
  int32_t first = -1;     // the plotter pen that draws first; -1 none
};
// An HP-GL plotter holds pen_count pens; beyond, a pause by hand when a
// policy is given (`policy_given`), the pens folded onto the carousel, else
// the plot is refused. kCommandLine with *error.
SendFailure PlanPens(const PlotSettings& settings, const Figures& total, bool policy_given,
                     PenPlan* plan, std::string* error);

// Where a send begins: the first command sent, and the pen and place
// before it.
struct SendStart {
  uint64_t command = 0;  // 0: from the beginning
  int32_t pen = -1;
  int32_t x = 0, y = 0;
  uint64_t stroke = 0;  // strokes before it
};
// After what the journal at `journal_path` confirmed (`resume`), or at
// stroke `from_stroke` (1 the first; 0 from the beginning); said when not
// from the beginning. Else a failure with *error.
SendFailure FindStart(const InputSource& drawing, const std::string& journal_path, bool resume,
                      uint64_t from_stroke, const Figures& total, SendStart* start,
                      std::string* error);

}  // namespace vdplot
