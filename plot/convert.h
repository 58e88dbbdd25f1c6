#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "drawing/bfile.h"
#include "drawing/records.h"
#include "plot/report.h"

// One conversion: the checked drawing, the plot file to write (CP866) and the
// screen that the canvas fills, in tenths of a millimetre.
struct PlotJob {
  const DrawingInfoRecord& drawing;
  const std::string& plot_name;
  int16_t screen_width;
  int16_t screen_height;
};

// Writes the checked drawing into the plot file in the order of the file.
// Every failure is reported as it happens; the result is kPlotOk when the
// whole plot file was written (a failure to close the drawing afterwards is
// reported but spoils nothing), else the first failure.
PlotFailure convert_direct(const PlotJob& job, PlotReport& report);
// The same colour by colour, joining strokes into paths drawn nearest-first.
PlotFailure convert_optimised(const PlotJob& job, PlotReport& report);
// For tests: the most colour stretches that the first pass notes (past that,
// the later passes read the rest of the file whole); 0 notes none. Returns
// the limit before.
size_t optimised_set_run_limit(size_t runs);
// For tests: whether a glyph that begins with a move is stored as its
// worked-out paths at once (the default) rather than stroke by stroke.
// Returns the setting before.
bool optimised_set_glyph_paths(bool at_once);

// State word of collect_point: 0 the first call of a pass, 1 later calls, -1 flush.
// Returns kPlotOk, or kPlotWriteError.
PlotFailure collect_point(int32_t x, int32_t y, int16_t pen, int16_t* state, int16_t pass_colour,
                          int16_t current_colour, BfileWriter* plot);
