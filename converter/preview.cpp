#include "converter/preview.h"

#include "converter/conversions.h"

#include "kit/bios.h"
#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "kit/screenfont.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "drawing/source.h"
#include "drawing/vdformat.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/timer.h"

namespace {

// The drawing being shown and where the reading stands.
struct Shown {
  VdSource source;
  int32_t lines = 0;
  LineFunction line = nullptr;
  RasterFont font;
};

// The reader's buffer read in place: its position and the count of bytes
// taken are kept here, in registers, and put back before the reader itself
// reads (a refill at the buffer's end) and at the end.
struct InPlace {
  VdSource* source;
  uint16_t position;
  int32_t consumed;
};

InPlace TakeInPlace(VdSource* source) { return {source, source->file->position, source->consumed}; }

void PutBack(const InPlace& at) {
  at.source->file->position = at.position;
  at.source->consumed = at.consumed;
}

int16_t NextWord(InPlace& at, int16_t* w) {
  const BfileReader* r = at.source->file;
  if (r->fill - at.position >= 2) {
    const uint8_t* b = r->buffer + at.position;
    *w = static_cast<int16_t>(b[0] | b[1] << 8);
    at.position = static_cast<uint16_t>(at.position + 2);
    at.consumed += 2;
    return 0;
  }
  PutBack(at);
  int16_t result = vd_read_word(at.source, w);
  at = TakeInPlace(at.source);
  return result;
}

int16_t NextByte(InPlace& at, uint8_t* b) {
  PutBack(at);
  int16_t result = vd_read_byte(at.source, b);
  at = TakeInPlace(at.source);
  return result;
}

// Draws commands until the end or a key: 0, or -1 on a read failure. What
// the loop reads at every command is held in locals: a line drawn through
// the pointer could change any record as far as the compiler knows.
int16_t DrawCommands(Shown& s) {
  int16_t colour = 1, cx = 0, cy = 0;
  const int32_t file_size = DrawingInfo.FileSize, lines = s.lines;
  const LineFunction line = s.line;
  InPlace at = TakeInPlace(&s.source);
  int16_t result = 0;
  while (at.consumed < file_size && KeyAbort == 0) {
    int16_t w, yw;
    if (NextWord(at, &w) != 0) {
      result = -1;
      break;
    }
    if (vd_is_colour(w)) {
      colour = static_cast<int16_t>(vd_colour(w));
      continue;
    }
    auto x = static_cast<int16_t>(vd_coordinate(w) / 50);
    if (NextWord(at, &yw) != 0) {
      result = -1;
      break;
    }
    auto y = static_cast<int16_t>(vd_coordinate(yw) * lines / kVdMaxY);
    if (yw > 0) {  // a line or a move
      if (w > 0) line(cx, cy, x, y, colour);
      cx = x;
      cy = y;
    } else {
      uint8_t k;
      if (NextByte(at, &k) != 0) {
        result = -1;
        break;
      }
      if (k != kVdSpace) DrawGlyph(x, y, k, colour, s.font);
    }
  }
  PutBack(at);
  return result;
}

}  // namespace

void PlayClosingSignal() {
  static const uint32_t kBases[] = {320, 540, 760, 980};
  PlayToneSweep(kBases, 4, 32, 192);
}

void PreviewDrawing(const ConverterSettingsRecord& settings) {
  if (!settings.DrawingChecked) return ShowMessage(settings, kMessageNotChecked);
  const bool interactive = Interactive(settings);
  uint8_t text_screen[kWholeScreenBytes];
  if (interactive) SaveRect(1, 1, 80, 25, text_screen);
  Shown s;
  s.lines = SetDrawingMode(DrawingInfo.f_ymax, settings.PenThickness);
  if (s.lines == 0) return ShowMessage(settings, kMessageNoAdapter);
  if (settings.PenThickness == 0) {
    s.line = VideoDriver.DrawLine;
  } else {
    ChooseBrush(settings.PenThickness, s.lines, settings.SquarePen);
    s.line = ThickLine;
  }
  s.font = ChooseRasterFont(s.lines, DrawingInfo.f_nsym, DrawingInfo.f_ymax);
  pc::SetCtrlBreakHandler(RestoreKeyVector);
  InstallKeyHandler();

  int16_t failure = 0;
  if (vd_open(&s.source, DrawingInfo.f_file) < 0) {
    failure = FailureCode(kMessageCannotOpen);
  } else if (vd_skip_header(&s.source) != 0 || DrawCommands(s) != 0) {
    failure = FailureCode(kMessageReadError);
  }
  EndGraphics();
  if (failure == 0 && !settings.NoPause) {
    PlayClosingSignal();
    ReadKeyWord();
  }
  vd_close(&s.source);
  if (!settings.NoPause) SetTextMode(3, 1);
  // The mode switch put the adapter's own character set back.
  if (interactive) {
    HideCursor();
    ReloadScreenFont();
  }
  RestoreKeyVector();
  if (failure != 0) ShowFailure(settings, failure);
  if (interactive) RestoreRect(1, 1, 80, 25, text_screen);
}
