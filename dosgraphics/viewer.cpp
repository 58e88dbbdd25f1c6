/*
 * Chooses a screen for a drawing and plays its file back as lines and glyphs. Header fields come
 * through Take, one read call per field; command bytes come from the run the reader holds, with
 * Take as the fallback. Both ways count down file.remaining, which marks the end of the drawing.
 * ReadViewerHeader must run first, since DrawViewerCommands starts wherever the file then stands.
 * The checks rely on fatal not returning: the code after them goes on as if they had passed.
 */
#include "dosgraphics/viewer.h"

#include "dosgraphics/keyabort.h"
#include "dosgraphics/thickline.h"
#include "dosgraphics/video.h"
#include "drawing/vdformat.h"
#include "pc/machine/timer.h"

namespace {

// The modes to try for a drawing's height, best first.
constexpr int kFor479[] = {VGAHI, EGAHI, CGAHI};
constexpr int kFor349[] = {EGAHI, CGAHI};
constexpr int kFor199[] = {CGAHI};

// Reads n bytes that must still be in the file.
void Take(ViewerFile& file, void* dest, int n) {
  // A file that ends too early is a format error (2), told apart from a read that fails (1).
  if (file.remaining < n) file.fatal(2);
  if (!file.read(dest, n)) file.fatal(1);
  file.remaining -= n;
}

int16_t TakeWord(ViewerFile& file) {
  uint8_t b[2];
  Take(file, b, 2);
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

uint8_t TakeByte(ViewerFile& file) {
  uint8_t b;
  Take(file, &b, 1);
  return b;
}

// A NUL-terminated name of at most `limit` bytes with its NUL.
void SkipName(ViewerFile& file, int name, int limit) {
  for (int stored = 1;; ++stored) {
    uint8_t b = TakeByte(file);
    // With limit 3, two characters and a NUL pass. After three nonzero bytes the fourth is fatal
    // whatever it is, so name_byte gets at most limit bytes.
    if (stored > limit) file.fatal(2);
    if (file.name_byte) file.name_byte(name, b);
    if (b == 0) return;
  }
}

// The bytes the reader holds, taken without a call each; handed back to the
// reader before it reads again.
struct HeldBytes {
  const uint8_t* start = nullptr;
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
};

// Until took is called the reader does not know what was consumed, so this must come before any
// read, or the same bytes would be delivered twice.
void Release(ViewerFile& file, HeldBytes& held) {
  if (held.next != held.start) file.took(static_cast<int>(held.next - held.start));
  held = HeldBytes{};
}

void Acquire(ViewerFile& file, HeldBytes& held) {
  if (!file.held) return;
  int count = 0;
  held.start = held.next = file.held(&count);
  // A null pointer gives an empty range, which sends every request to `read`.
  held.end = held.next + (held.next ? count : 0);
}

bool Holds(const ViewerFile& file, const HeldBytes& held, int n) { return held.end - held.next >= n && file.remaining >= n; }

int16_t NextWord(ViewerFile& file, HeldBytes& held) {
  if (Holds(file, held, 2)) {
    int16_t w = static_cast<int16_t>(held.next[0] | held.next[1] << 8);
    held.next += 2;
    file.remaining -= 2;
    return w;
  }
  // Also taken when a word straddles two runs: a single held byte goes back, and TakeWord reads
  // both halves in order.
  Release(file, held);
  int16_t w = TakeWord(file);
  Acquire(file, held);
  return w;
}

uint8_t NextByte(ViewerFile& file, HeldBytes& held) {
  if (Holds(file, held, 1)) {
    --file.remaining;
    return *held.next++;
  }
  Release(file, held);
  uint8_t b = TakeByte(file);
  Acquire(file, held);
  return b;
}

}  // namespace

int32_t SetDrawingMode(int16_t f_ymax, int16_t brush_width) {
  const int* first = f_ymax == 479 ? kFor479 : f_ymax == 349 ? kFor349 : kFor199;
  int count = f_ymax == 479 ? 3 : f_ymax == 349 ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    const int32_t lines = ModeLines(first[i]);
    BrushHeight = BrushHeightFor(brush_width, lines);
    if (SetGraphicsMode(first[i]) > 0) return lines;
  }
  return 0;
}

void PlayToneSweep(const uint32_t* bases, int count, uint32_t step, uint32_t last) {
  for (int i = 0; i < count; ++i) {
    // step must be above 0, or k would not advance; last must not exceed a base, as the difference
    // is unsigned.
    for (uint32_t k = 0; k <= last; k += step) {
      pc::Sound(bases[i]);
      pc::DelayMs(4);
      pc::Sound(bases[i] - k);
      pc::DelayMs(4);
    }
  }
  pc::NoSound();
}

ViewerHeader ReadViewerHeader(ViewerFile& file) {
  ViewerHeader h;
  if (file.remaining < kVdOldHeaderBytes) file.fatal(2);
  int16_t first = TakeWord(file);
  // Words 0, 349 mean the new form for 349; a first word of 349 is the old form, without names.
  h.new_form = first == 0;
  h.f_ymax = h.new_form ? TakeWord(file) : first;
  if (!vd_valid_ymax(h.f_ymax)) file.fatal(2);
  h.f_nsym = TakeByte(file);
  if (h.f_nsym > kVdLastSymbolSet) file.fatal(2);
  if (h.new_form) {
    SkipName(file, 0, kVdProgramNameBytes);
    SkipName(file, 1, kVdPictureNameBytes);
  }
  return h;
}

void DrawViewerCommands(ViewerFile& file, int32_t lines, LineFunction line, const RasterFont& font) {
  int16_t colour = 15, cx = 0, cy = 0;
  HeldBytes held;
  Acquire(file, held);
  while (file.remaining > 0 && KeyAbort == 0) {
    int16_t w = NextWord(file, held);
    if (vd_is_colour(w)) {
      if (vd_colour(w) >= kVdColours) file.fatal(2);
      colour = static_cast<int16_t>(vd_colour(w));
      continue;
    }
    int32_t x = vd_coordinate(w);
    if (x < 0 || x > kVdMaxX) file.fatal(2);
    int16_t yw = NextWord(file, held);
    int32_t y = vd_coordinate(yw);
    if (y < 0 || y > kVdMaxY) file.fatal(2);
    auto px = static_cast<int16_t>(x / 50), py = static_cast<int16_t>(y * lines / kVdMaxY);
    // The signs choose the command. Both words positive: line from the current point; only y
    // positive: move there. With y not positive it is a character, which leaves the current point
    // alone.
    if (yw > 0) {
      if (w > 0) line(cx, cy, px, py, colour);
      cx = px;
      cy = py;
      continue;
    }
    if (w > 0) file.fatal(2);
    uint8_t k = NextByte(file, held);
    if (k < kVdFirstCharacter) file.fatal(2);
    if (k != kVdSpace) DrawGlyph(px, py, k, colour, font);
  }
  Release(file, held);
}
