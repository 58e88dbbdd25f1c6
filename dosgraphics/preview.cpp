/*
 * Replays a checked drawing file as lines and characters on a graphics screen. PreviewDrawing
 * picks the mode, line function and font, SkipHeader moves past the header, and DrawCommands then
 * reads records until the byte count, KeyAbort or a failed read stops it. Both readers share one
 * Shown, whose count of consumed bytes decides the end. Errors from opening or reading are held
 * until graphics mode has ended.
 */
#include "dosgraphics/preview.h"

#include "converter/kit/bios.h"
#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/messages.h"
#include "converter/kit/screenfont.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "drawing/bfile.h"
#include "drawing/records.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/timer.h"

namespace {

// The drawing being shown and where the reading stands.
struct Shown {
  int16_t handle = -1;
  int32_t consumed = 0;
  int32_t lines = 0;
  LineFunction line = nullptr;
  RasterFont font;
};

bool ReadByte(Shown& s, uint8_t* b) {
  if (bfile_read(BF_BYTE, s.handle, b) != 0) return false;
  ++s.consumed;
  return true;
}

bool ReadWord(Shown& s, int16_t* w) {
  uint8_t b[2];
  if (bfile_read_n(s.handle, b, 2) != 0) return false;
  s.consumed += 2;
  *w = static_cast<int16_t>(b[0] | b[1] << 8);
  return true;
}

// Format -1 has 3 bytes to skip; the others have 5 and then two zero-terminated strings.
bool SkipHeader(Shown& s) {
  uint8_t b;
  int fixed = DrawingInfo.f_format == -1 ? 3 : 5;
  for (int i = 0; i < fixed; ++i)
    if (!ReadByte(s, &b)) return false;
  if (DrawingInfo.f_format == -1) return true;
  for (int name = 0; name < 2; ++name) {
    do {
      if (!ReadByte(s, &b)) return false;
    } while (b != 0);
  }
  return true;
}

int32_t Magnitude(int16_t v) { return v < 0 ? -int32_t{v} : v; }

// Draws commands until the end, a key or a read failure (false).
bool DrawCommands(Shown& s) {
  int16_t colour = 1, cx = 0, cy = 0;
  while (s.consumed < DrawingInfo.FileSize && KeyAbort == 0) {
    int16_t w, yw;
    if (!ReadWord(s, &w)) return false;
    // 32001 selects colour 0 and 32004 colour 3; such a word stands alone, with no second
    // coordinate.
    if (w >= 32001) {
      colour = static_cast<int16_t>(w - 32001);
      continue;
    }
    // 1 to 32000 maps to columns 0 to 639.
    auto x = static_cast<int16_t>((Magnitude(w) - 1) / 50);
    if (!ReadWord(s, &yw)) return false;
    auto y = static_cast<int16_t>((Magnitude(yw) - 1) * s.lines / 24000);
    // The signs choose the action: both positive draws a line, a w of 0 or less only moves, and a
    // yw of 0 or less places a character and leaves the pen position alone.
    if (yw > 0) {
      if (w > 0) s.line(cx, cy, x, y, colour);
      cx = x;
      cy = y;
    } else {
      uint8_t k;
      if (!ReadByte(s, &k)) return false;
      if (k != 32) DrawGlyph(x, y, k, colour, s.font);
    }
  }
  // A key press ends here too and so counts as success.
  return true;
}

}  // namespace

void PlayClosingSignal() {
  static const uint32_t kBases[] = {320, 540, 760, 980};
  PlayToneSweep(kBases, 4, 32, 192);
}

void PreviewDrawing() {
  if (!ConverterSettings.DrawingChecked) return ShowMessage(14);
  const bool interactive = ConverterSettings.BatchMode == 0;
  uint8_t text_screen[kWholeScreenBytes];
  if (interactive) SaveRect(1, 1, 80, 25, text_screen);
  Shown s;
  s.lines = SetDrawingMode(DrawingInfo.f_ymax, ConverterSettings.PenThickness);
  if (s.lines == 0) return ShowMessage(13);
  if (ConverterSettings.PenThickness == 0) {
    s.line = VideoDriver.DrawLine;
  } else {
    ChooseBrush(ConverterSettings.PenThickness, s.lines, ConverterSettings.SquarePen);
    s.line = ThickLine;
  }
  s.font = ChooseRasterFont(s.lines, DrawingInfo.f_nsym, DrawingInfo.f_ymax);
  pc::SetCtrlBreakHandler(RestoreKeyVector);
  InstallKeyHandler();

  int16_t error = 0;
  s.handle = bfile_read(BF_OPEN, 0, const_cast<char*>(DrawingInfo.f_file.c_str()));
  if (s.handle < 0) {
    error = 3;
  } else if (!SkipHeader(s) || !DrawCommands(s)) {
    error = 1;
  }
  EndGraphics();
  if (error == 0 && !ConverterSettings.NoPause) {
    PlayClosingSignal();
    ReadKeyWord();
  }
  if (s.handle >= 0) bfile_read(BF_CLOSE, s.handle, nullptr);
  if (!ConverterSettings.NoPause) SetTextMode(3, 1);
  // The mode switch put the adapter's own character set back.
  if (interactive) {
    HideCursor();
    ReloadScreenFont();
  }
  RestoreKeyVector();
  // Comes before RestoreRect, which puts the saved text back over whatever the message left.
  if (error != 0) ShowMessage(error);
  if (interactive) RestoreRect(1, 1, 80, 25, text_screen);
}
