#include "dosgraphics/video.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/machine/bus.h"
#include "pc/machine/registers.h"
#include "pc/machine/video.h"

VideoDriverTable VideoDriver = {nullptr, nullptr, nullptr, nullptr, nullptr};
uint8_t CurrentVideoMode = 3;

namespace {

constexpr uint16_t kEgaSegment = 0xA000;
constexpr uint16_t kCgaSegment = 0xB800;
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kEquipmentByte = 0x10;
constexpr uint16_t kEgaMiscByte = 0x87;
constexpr uint16_t kGraphicsController = 0x3CE;
constexpr uint8_t kSetReset = 0;
constexpr uint8_t kEnableSetReset = 1;
constexpr uint8_t kBitMask = 8;
constexpr int kScreenWidth = 640;
constexpr int kBytesPerRow = 80;
constexpr int kCgaLines = ModeLines(CGAHI);
constexpr uint16_t kCgaOddBank = 0x2000;

// Video service 0: switch to a mode (bit 7 set: keep display memory).
void BiosSetMode(int mode) {
  pc::Registers r;
  r.ax = static_cast<uint8_t>(mode);
  pc::Int10(r);
}

// Index in the low byte, value in the high byte: one 16-bit port write.
void WriteGraphicsRegister(uint8_t index, uint8_t value) {
  pc::OutWord(kGraphicsController, static_cast<uint16_t>(value << 8 | index));
}

int ModeOfDisplayCode(uint8_t code) {
  switch (code) {
    case 8: return VGAHI;  // VGA, analogue colour display
    case 4: return EGAHI;  // EGA, colour display
    case 2: return CGAHI;
    default: return 3;
  }
}

bool OnScreen(int32_t x, int32_t y, int32_t lines) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < lines;
}

int EgaLines() { return ModeLines(CurrentVideoMode == VGAHI ? VGAHI : EGAHI); }

uint16_t EgaOffset(int32_t x, int32_t y) { return static_cast<uint16_t>(y * kBytesPerRow + (x >> 3)); }

// Loads the latches and writes back: Set/Reset gives the colour to the bits
// the Bit Mask lets through; the value written does not matter.
void LatchAndWrite(uint16_t offset) {
  pc::ModifyMemory(kEgaSegment, offset, [](uint8_t latched) { return latched; });
}

uint8_t PixelBit(int32_t x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }

// The pixel loops test each pixel against the screen only when `kClip`: a line
// whose ends are both on the screen stays on it.
template <bool kClip>
bool Visible(int32_t x, int32_t y, int lines) {
  return !kClip || OnScreen(x, y, lines);
}

// And they are made twice more: with kSetReset, for the controller as the
// drivers keep it (every plane on Set/Reset), with the write that needs no
// byte read, so that the loop holds nothing else.
template <bool kSetReset>
void PutLatched(pc::PlanarBurst& burst, uint16_t offset) {
  if (kSetReset) {
    burst.LatchAndWriteSetReset(offset);
  } else {
    burst.LatchAndWrite(offset);
  }
}

// dy >= dx: one pixel per row; the Bit Mask follows the column.
template <bool kClip, bool kSetReset>
void SteepEgaLine(pc::PlanarBurst& burst, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t row_step) {
  int lines = EgaLines();
  burst.BitMask(PixelBit(x));
  int32_t e = -dy;
  for (int32_t i = 0; i < dy; ++i) {
    if (Visible<kClip>(x, y, lines)) PutLatched<kSetReset>(burst, EgaOffset(x, y));
    e += 2 * dx;
    // Without a branch on the error: the column steps by 0 or 1 and the Bit
    // Mask is written on every row.
    int32_t step = e >= 0;
    e -= step * 2 * dy;
    x += step;
    burst.BitMask(PixelBit(x));
    y += row_step;
  }
  if (Visible<kClip>(x, y, lines)) PutLatched<kSetReset>(burst, EgaOffset(x, y));
}

// Writes the pixels gathered in the byte of (x, y), if any; gives the empty gathering.
template <bool kSetReset>
uint8_t WriteGathered(pc::PlanarBurst& burst, uint8_t gathered, int32_t x, int32_t y) {
  if (gathered != 0) {
    burst.BitMask(gathered);
    PutLatched<kSetReset>(burst, EgaOffset(x, y));
  }
  return 0;
}

// dx > dy: the pixels of a row that share a byte are written together.
template <bool kClip, bool kSetReset>
void FlatEgaLine(pc::PlanarBurst& burst, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t row_step) {
  int lines = EgaLines();
  int32_t e = -dx;
  uint8_t gathered = 0;
  for (int32_t pixels = 1;; ++pixels, ++x) {
    if (Visible<kClip>(x, y, lines)) gathered |= PixelBit(x);
    if (pixels == dx + 1) {
      WriteGathered<kSetReset>(burst, gathered, x, y);
      return;
    }
    e += 2 * dy;
    if (e >= 0) {
      e -= 2 * dx;
      gathered = WriteGathered<kSetReset>(burst, gathered, x, y);
      y += row_step;
    }
    if ((x & 7) == 7) gathered = WriteGathered<kSetReset>(burst, gathered, x, y);  // the next pixel starts a new byte
  }
}

template <bool kClip, bool kSetReset>
void EgaLineIn(pc::PlanarBurst& burst, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t row_step) {
  if (dy >= dx) {
    SteepEgaLine<kClip, kSetReset>(burst, x, y, dx, dy, row_step);
  } else {
    FlatEgaLine<kClip, kSetReset>(burst, x, y, dx, dy, row_step);
  }
}

template <bool kClip>
void EgaLine(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t row_step) {
  pc::PlanarBurst burst;
  if (burst.SetResetOnly()) {
    EgaLineIn<kClip, true>(burst, x, y, dx, dy, row_step);
  } else {
    EgaLineIn<kClip, false>(burst, x, y, dx, dy, row_step);
  }
  burst.End();
}

// The masks of `bits` placed at x in the byte of x and in the next one, and
// the first of those bytes' columns (-1 to 79 for an x on the screen's row).
struct RowBytes {
  int32_t column;
  uint8_t first, second;
};

RowBytes PlaceRow(int32_t x, uint8_t bits) {
  int32_t shift = x & 7;
  return {x >> 3, static_cast<uint8_t>(bits >> shift), static_cast<uint8_t>(bits << (8 - shift))};
}

bool ColumnOnScreen(int32_t column) { return column >= 0 && column < kBytesPerRow; }

uint16_t CgaOffset(int32_t column, int32_t y) {
  return static_cast<uint16_t>((y & 1) * kCgaOddBank + (y >> 1) * kBytesPerRow + column);
}

void CgaPutByteBits(int32_t column, int32_t y, uint8_t mask, int16_t colour) {
  if (mask == 0 || !ColumnOnScreen(column)) return;
  uint16_t offset = CgaOffset(column, y);
  uint8_t byte = pc::ReadMemory(kCgaSegment, offset);
  pc::WriteMemory(kCgaSegment, offset, (colour & 0xFF) ? byte | mask : byte & ~mask);
}

void EgaPutByteBits(pc::PlanarBurst& burst, int32_t column, int32_t y, uint8_t mask) {
  if (mask == 0 || !ColumnOnScreen(column)) return;
  burst.BitMask(mask);
  burst.LatchAndWrite(static_cast<uint16_t>(y * kBytesPerRow + column));
}

// A span cut to the screen's columns: bytes first..last, the end bytes'
// masks, and the whole bytes between them (first + 1 .. last - 1).
struct SpanBytes {
  int32_t first, last;
  uint8_t first_mask, last_mask;
};

bool PlaceSpan(int32_t left, int32_t right, SpanBytes* span) {
  left = std::max(left, 0);
  right = std::min(right, kScreenWidth - 1);
  if (left > right) return false;
  span->first = left >> 3;
  span->last = right >> 3;
  span->first_mask = static_cast<uint8_t>(0xFF >> (left & 7));
  span->last_mask = static_cast<uint8_t>(0xFF << (7 - (right & 7)));
  if (span->first == span->last) span->first_mask = span->last_mask &= span->first_mask;
  return true;
}

// The bytes of a span on row y, Set/Reset already holding the colour.
__attribute__((always_inline)) inline void EgaSpanBytes(pc::PlanarBurst& burst, const SpanBytes& span, int32_t y) {
  EgaPutByteBits(burst, span.first, y, span.first_mask);
  if (span.last == span.first) return;
  if (span.last > span.first + 1) {
    burst.BitMask(0xFF);
    burst.Fill(static_cast<uint16_t>(y * kBytesPerRow + span.first + 1), static_cast<uint16_t>(span.last - span.first - 1),
               0xFF);
  }
  EgaPutByteBits(burst, span.last, y, span.last_mask);
}

}  // namespace

void SetTextMode(int mode, int force) {
  if (force) {
    BiosSetMode(mode);
  } else {
    if (GetVideoMode() == mode) return;
    BiosSetMode(mode | 0x80);
  }
  uint8_t misc = pc::ReadMemory(kBiosDataSegment, kEgaMiscByte);
  pc::WriteMemory(kBiosDataSegment, kEgaMiscByte, misc & 0x7F);
}

int DetectVideoMode() {
  pc::Registers combination;
  combination.ax = 0x1A00;
  pc::Int10(combination);
  if (combination.al() == 0x1A) return ModeOfDisplayCode(combination.bl());

  pc::Registers ega;
  ega.ax = 0x1200;
  ega.bx = 0x0010;
  pc::Int10(ega);
  if (ega.bl() == 0x10) {
    bool mono = (pc::ReadMemory(kBiosDataSegment, kEquipmentByte) & 0x30) == 0x30;
    return mono ? 3 : CGAHI;
  }
  return ega.bl() == 0 ? CGAHI : EGAHI;
}

int SetGraphicsMode(int mode) {
  if (mode > DetectVideoMode()) return -1;
  switch (mode) {
    case EGAHI:
    case VGAHI:
      BiosSetMode(mode);
      WriteGraphicsRegister(kEnableSetReset, 0x0F);
      VideoDriver = {EgaPutPixel, EgaDrawLine, EgaPutPixelRow, EgaFillSpan, EgaFillSpans};
      break;
    case CGAHI:
      BiosSetMode(mode);
      VideoDriver = {CgaPutPixel, CgaDrawLine, CgaPutPixelRow, CgaFillSpan, CgaFillSpans};
      break;
    case 3:
      SetTextMode(3, 1);
      break;
    default:
      return -2;
  }
  CurrentVideoMode = static_cast<uint8_t>(mode);
  return mode;
}

void EndGraphics() {
  if (CurrentVideoMode != EGAHI && CurrentVideoMode != VGAHI) return;
  WriteGraphicsRegister(kBitMask, 0xFF);
  WriteGraphicsRegister(kEnableSetReset, 0);
}

void EgaPutPixel(int16_t x, int16_t y, int16_t colour) {
  if (!OnScreen(x, y, EgaLines())) return;
  WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
  WriteGraphicsRegister(kBitMask, PixelBit(x));
  LatchAndWrite(EgaOffset(x, y));
}

// Bresenham, always drawn with x increasing. A line to where it starts (most
// lines of a detailed map at screen scale) is one pixel, written at once.
void EgaDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (x1 == x2 && y1 == y2) {
    WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
    WriteGraphicsRegister(kBitMask, PixelBit(x1));
    if (OnScreen(x1, y1, EgaLines())) LatchAndWrite(EgaOffset(x1, y1));
    return;
  }
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  if (bx < ax) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  int32_t dx = bx - ax;
  int32_t dy = std::abs(by - ay);
  int32_t row_step = by >= ay ? 1 : -1;
  WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
  int lines = EgaLines();
  if (OnScreen(ax, ay, lines) && OnScreen(bx, by, lines)) {
    EgaLine<false>(ax, ay, dx, dy, row_step);
  } else {
    EgaLine<true>(ax, ay, dx, dy, row_step);
  }
}

void CgaPutPixel(int16_t x, int16_t y, int16_t colour) {
  if (!OnScreen(x, y, kCgaLines)) return;
  uint16_t offset = CgaOffset(x >> 3, y);
  uint8_t byte = pc::ReadMemory(kCgaSegment, offset);
  uint8_t bit = PixelBit(x);
  pc::WriteMemory(kCgaSegment, offset, (colour & 0xFF) ? byte | bit : byte & ~bit);
}

// Bresenham from the first point to the second.
void CgaDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  int32_t sx = x2 < x1 ? -1 : 1;
  int32_t sy = y2 < y1 ? -1 : 1;
  int32_t dx = std::abs(int32_t{x2} - x1);
  int32_t dy = std::abs(int32_t{y2} - y1);
  bool steep = dy > dx;
  int32_t major = steep ? dy : dx;
  int32_t minor = steep ? dx : dy;
  int32_t x = x1, y = y1;
  int32_t e = -major;
  for (int32_t i = 0; i <= major; ++i) {
    CgaPutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
    e += 2 * minor;
    if (e >= 0) {
      if (steep) x += sx; else y += sy;
      e -= 2 * major;
    }
    if (steep) y += sy; else x += sx;
  }
}

void EgaPutPixelRow(int16_t x, int16_t y, uint8_t bits, int16_t colour) {
  if (bits == 0 || y < 0 || y >= EgaLines()) return;
  RowBytes row = PlaceRow(x, bits);
  WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
  pc::PlanarBurst burst;
  EgaPutByteBits(burst, row.column, y, row.first);
  EgaPutByteBits(burst, row.column + 1, y, row.second);
  burst.End();
}

void CgaPutPixelRow(int16_t x, int16_t y, uint8_t bits, int16_t colour) {
  if (bits == 0 || y < 0 || y >= kCgaLines) return;
  RowBytes row = PlaceRow(x, bits);
  CgaPutByteBits(row.column, y, row.first, colour);
  CgaPutByteBits(row.column + 1, y, row.second, colour);
}

void EgaFillSpan(int16_t left, int16_t right, int16_t y, int16_t colour) {
  SpanBytes span;
  if (y < 0 || y >= EgaLines() || !PlaceSpan(left, right, &span)) return;
  WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
  pc::PlanarBurst burst;
  EgaSpanBytes(burst, span, y);
  burst.End();
}

void CgaFillSpan(int16_t left, int16_t right, int16_t y, int16_t colour) {
  SpanBytes span;
  if (y < 0 || y >= kCgaLines || !PlaceSpan(left, right, &span)) return;
  CgaPutByteBits(span.first, y, span.first_mask, colour);
  if (span.last == span.first) return;
  if (span.last > span.first + 1)
    pc::FillMemory(kCgaSegment, CgaOffset(span.first + 1, y), static_cast<uint16_t>(span.last - span.first - 1),
                   (colour & 0xFF) ? 0xFF : 0);
  CgaPutByteBits(span.last, y, span.last_mask, colour);
}

// Set/Reset is written once, before the first row that shows.
void EgaFillSpans(int16_t first_row, int16_t count, const int32_t* left, const int32_t* right, int16_t colour) {
  const int32_t end = std::min<int32_t>(count, EgaLines() - first_row);
  int32_t i = std::max(0, -int32_t{first_row});
  SpanBytes span;
  while (i < end && !PlaceSpan(left[i], right[i], &span)) ++i;
  if (i == end) return;
  WriteGraphicsRegister(kSetReset, static_cast<uint8_t>(colour));
  pc::PlanarBurst burst;
  for (; i < end; ++i)
    if (PlaceSpan(left[i], right[i], &span)) EgaSpanBytes(burst, span, first_row + i);
  burst.End();
}

void CgaFillSpans(int16_t first_row, int16_t count, const int32_t* left, const int32_t* right, int16_t colour) {
  for (int32_t i = std::max(0, -int32_t{first_row}); i < count && first_row + i < kCgaLines; ++i)
    if (left[i] <= right[i] && left[i] < kScreenWidth && right[i] >= 0)
      CgaFillSpan(static_cast<int16_t>(std::max(left[i], 0)), static_cast<int16_t>(std::min(right[i], kScreenWidth - 1)),
                  static_cast<int16_t>(first_row + i), colour);
}
