// The plot file: "SC", "SP", "MA" and "PA" lines in millimetres, and the reading
// of a checked drawing that both conversions share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "drawing/bfile.h"
#include "drawing/records.h"
#include "drawing/source.h"
#include "drawing/vdformat.h"
#include "plot/report.h"

// Thousandths of a millimetre as plot text ("12.345", "-.266", "0"); `text`
// has room for 16 bytes. Returns the length written (a NUL follows).
int plot_number(int32_t v, char* text);

// Creates the plot file `plot_name` (never over the drawing `drawing_name`)
// into *plot. On failure reports that it cannot (and that memory is short)
// and gives kPlotCannotCreate.
PlotFailure plot_create(const std::string& plot_name, const std::string& drawing_name, PlotReport& report,
                        BfileWriter** plot);
// Writes what waits and closes: kPlotOk, kPlotWriteError for the last write
// or kPlotDiskError for the close. A plot file whose writing failed is not
// kept: the one that was there before stays. A write failure reported
// already gives kPlotOk.
PlotFailure plot_close(BfileWriter* plot);

// Plot lines into the plot file's buffer, each ended by CR LF: kPlotOk or
// kPlotWriteError.
PlotFailure plot_write_text(BfileWriter* plot, std::string_view text);
PlotFailure plot_write_scale(BfileWriter* plot);
PlotFailure plot_write_pen(BfileWriter* plot, int16_t colour);
PlotFailure plot_write_point(BfileWriter* plot, bool pen_down, int32_t x, int32_t y);

// Plot offsets of a stroke-glyph byte from its character's position, on a
// screen of `width` by `height` tenths of a millimetre.
void plot_glyph_offset(int8_t b, int16_t f_ymax, int32_t width, int32_t height, int32_t* dx, int32_t* dy);

// Canvas to plot coordinates for one conversion, by the screen size and the
// drawing's f_ymax, with every glyph byte's offsets worked out once.
struct PlotScale {
  int32_t width = 0, height = 0;  // tenths of a millimetre
  int32_t glyph_dx[256] = {}, glyph_dy[256] = {};  // by glyph byte + 128

  int32_t X(int32_t canvas_x) const { return canvas_x * width / 320; }
  // From the file's second word (positive or negative).
  int32_t Y(int16_t y_word) const {
    int32_t up = y_word > 0 ? 24001 - y_word : y_word + 24001;
    return up * height / 240;
  }
  int32_t GlyphDx(int8_t b) const { return glyph_dx[b + 128]; }
  int32_t GlyphDy(int8_t b) const { return glyph_dy[b + 128]; }
};
// The scale of a screen `width` by `height` tenths of a millimetre for a
// drawing of `f_ymax`.
void plot_scale(int32_t width, int32_t height, int16_t f_ymax, PlotScale* scale);

// One command of the drawing as the conversions read it.
struct PlotCommand {
  VdKind kind;
  int16_t w;
  int16_t y;
  uint8_t k;
};

// Opens the checked drawing's f_file, reporting that it cannot (and that
// memory is short) on failure; also refuses, as kPlotChanged, a file whose
// length is no longer the checked one. kPlotOk, or the failure once reported.
PlotFailure plot_open_source(const DrawingInfoRecord& drawing, VdSource* source, PlotReport& report);
// Reads the next command. Results: kPlotOk, kPlotReadError, kPlotChanged a
// command the check would refuse (the file changed since its check).
PlotFailure plot_read_command(VdSource* source, PlotCommand* command);
