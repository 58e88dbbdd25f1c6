// The plot file: "SC", "SP", "MA" and "PA" lines in millimetres, and the reading
// of a checked drawing that both conversions share.
#pragma once
#include <cstdint>
#include <string_view>

// Thousandths of a millimetre as plot text ("12.345", "-.266", "0"); `text`
// has room for 16 bytes. Returns the length written (a NUL follows).
int plot_number(int32_t v, char* text);

// Creates PlotName; on failure shows message 7 (and 15 for no memory) and
// gives -1.
int16_t plot_create();

// Plot lines, each ended by CR LF; false when writing fails.
bool plot_write_text(int16_t plot, std::string_view text);
bool plot_write_scale(int16_t plot);
bool plot_write_pen(int16_t plot, int16_t colour);
bool plot_write_point(int16_t plot, bool pen_down, int32_t x, int32_t y);

// Canvas to plot coordinates, by the settings' screen size.
int32_t plot_x(int32_t canvas_x);
// From the file's second word (positive or negative) to plot Y.
int32_t plot_y(int16_t y_word);
// Plot offsets of a stroke-glyph byte from its character's position.
void plot_glyph_offset(int8_t b, int16_t f_ymax, int32_t* dx, int32_t* dy);

// One command of the drawing as the conversions read it.
struct PlotCommand {
  enum Kind { kColour, kLine, kMove, kCharacter } kind;
  int16_t w;
  int16_t y;
  uint8_t k;
};

// The source drawing of a conversion: its handle and the bytes consumed.
struct PlotSource {
  int16_t handle = -1;
  int32_t consumed = 0;
};

// Opens DrawingInfo.f_file, showing messages 3 (and 15) on failure; also
// refuses, with message 2, a file whose length is no longer the checked one.
bool plot_open_source(PlotSource* source);
// Skips the header; false on a read failure.
bool plot_skip_header(PlotSource* source);
// Reads the next command. Results: 0, -1 read failure, -2 a command the check
// would refuse (the file changed since its check).
int16_t plot_read_command(PlotSource* source, PlotCommand* command);
// Shows the message of a failed plot_read_command.
void plot_report_read_failure(int16_t result);
