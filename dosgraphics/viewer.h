// What the two viewers share: choosing the screen for a drawing, and reading
// and drawing it command by command, validating as they go.
#pragma once
#include <cstdint>

#include "dosgraphics/glyph.h"

// Sets the best graphics mode for a drawing made for f_ymax that the adapter
// shows (479: VGAHI, EGAHI, CGAHI; 349: EGAHI, CGAHI; 199: CGAHI), with
// BrushHeight set for `brush_width` on each screen tried. The screen's line
// count, or 0 when no mode could be set.
int32_t SetDrawingMode(int16_t f_ymax, int16_t brush_width);

// The closing signal of a drawing: for each base frequency f, and for k = 0,
// step, 2 * step ... up to last, a tone of f for 4 ms and one of f - k for 4 ms.
void PlayToneSweep(const uint32_t* bases, int count, uint32_t step, uint32_t last);

// How a viewer reads its file and fails.
struct ViewerFile {
  bool (*read)(void* dest, int n);  // false on a failed or short read
  void (*fatal)(int16_t code);  // never returns
  // Each byte of the header's names as it is read (name 0 the system's, 1 the
  // picture's), the NUL included; may be null.
  void (*name_byte)(int name, uint8_t byte);
  int32_t remaining;  // bytes of the file not yet read
  // May be null: the bytes the reader already holds in memory, the next that
  // `read` would give, and the count of them that were taken from there
  // before `read` is called again. The commands are taken from them first.
  const uint8_t* (*held)(int* count) = nullptr;
  void (*took)(int count) = nullptr;
};

struct ViewerHeader {
  bool new_form = false;
  int16_t f_ymax = 0;
  int16_t f_nsym = 0;
};

// Reads and checks the header; a broken rule is fatal error 2, a failed read 1.
ViewerHeader ReadViewerHeader(ViewerFile& file);

using LineFunction = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// Draws the commands on a screen of `lines` lines until the end of the file
// or a key (KeyAbort); the first invalid command is fatal error 2.
void DrawViewerCommands(ViewerFile& file, int32_t lines, LineFunction line, const RasterFont& font);
