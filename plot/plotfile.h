// The plot file: "SC", "SP", "MA" and "PA" lines in millimetres, and the reading
// of a checked drawing that both conversions share.
#pragma once
#include <cstdint>
#include <string_view>

#include "drawing/bfile.h"
#include "kit/converter_settings.h"
#include "drawing/source.h"
#include "drawing/vdformat.h"

// Thousandths of a millimetre as plot text ("12.345", "-.266", "0"); `text`
// has room for 16 bytes. Returns the length written (a NUL follows).
int plot_number(int32_t v, char* text);

// Creates the settings' PlotName; on failure shows that it cannot (and that
// memory is short) and gives nullptr.
BfileWriter* plot_create(const ConverterSettingsRecord& settings);
// Writes what waits and closes: 0, or the failure code of the last write or
// of the close. A plot file whose writing failed is not kept: the one that
// was there before stays. A write failure shown already gives 0.
int16_t plot_close(BfileWriter* plot);

// Plot lines into the plot file's buffer, each ended by CR LF: 0, or the
// write error's failure code.
int16_t plot_write_text(BfileWriter* plot, std::string_view text);
int16_t plot_write_scale(BfileWriter* plot);
int16_t plot_write_pen(BfileWriter* plot, int16_t colour);
int16_t plot_write_point(BfileWriter* plot, bool pen_down, int32_t x, int32_t y);

// Plot offsets of a stroke-glyph byte from its character's position, on a
// screen of `width` by `height` tenths of a millimetre.
void plot_glyph_offset(int8_t b, int16_t f_ymax, int32_t width, int32_t height, int32_t* dx, int32_t* dy);

// Canvas to plot coordinates for one conversion, by the settings' screen size
// and the drawing's f_ymax, with every glyph byte's offsets worked out once.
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
// The scale of the settings' screen size and DrawingInfo now.
void plot_scale(const ConverterSettingsRecord& settings, PlotScale* scale);

// One command of the drawing as the conversions read it.
struct PlotCommand {
  VdKind kind;
  int16_t w;
  int16_t y;
  uint8_t k;
};

// Opens DrawingInfo.f_file, showing that it cannot (and that memory is short)
// on failure; also refuses, as a bad format, a file whose length is no longer
// the checked one. 0, or the failure's code once its message is shown.
int16_t plot_open_source(const ConverterSettingsRecord& settings, VdSource* source);
// Reads the next command. Results: 0, -1 read failure, -2 a command the check
// would refuse (the file changed since its check).
int16_t plot_read_command(VdSource* source, PlotCommand* command);
