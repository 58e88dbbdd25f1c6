/*
 * Replays a drawing into a PlotSink: each command is read, scaled to plot coordinates and passed
 * on as a pen or a point, until `file_size` bytes are consumed or the first failure, which is
 * returned.
 */
#include "plot/walk.h"

#include "fonts/strokefont.h"
#include "drawing/vdformat.h"

namespace {

PlotFailure WalkCharacter(PlotSink* sink, const PlotScale& scale, uint8_t k, int32_t x, int32_t y) {
  if (k == kVdSpace) return kPlotOk;
  // The sign is the pen and the magnitude the cell: 10 draws to column 1, row 1, and -10 moves
  // there. Zero ends the glyph.
  for (const int8_t* b = StrokeGlyph(symbset, k); *b != 0; ++b)
    if (PlotFailure failure = sink->point(*b > 0, x + scale.GlyphDx(*b), y + scale.GlyphDy(*b))) return failure;
  return kPlotOk;
}

}  // namespace

PlotFailure plot_walk(VdSource* source, int32_t file_size, const PlotScale& scale, PlotSink* sink) {
  while (source->consumed < file_size) {
    sink->progress(source->consumed);
    PlotCommand c;
    const PlotFailure r = plot_read_command(source, &c);
    if (r != kPlotOk) return r;
    PlotFailure failure;
    if (c.kind == VdKind::kColour) {
      failure = sink->pen(static_cast<int16_t>(vd_colour(c.w)));
    } else {
      int32_t x = scale.X(vd_coordinate(c.w));
      int32_t y = scale.Y(c.y);
      failure = c.kind == VdKind::kCharacter ? WalkCharacter(sink, scale, c.k, x, y)
                                             : sink->point(c.kind == VdKind::kLine, x, y);
    }
    if (failure != kPlotOk) return failure;
  }
  return kPlotOk;
}
