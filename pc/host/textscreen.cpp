/*
 * Works out what a text display shows from plain values: the colours of an attribute, the blink
 * phases of a millisecond clock and the scan lines of a cursor shape. No state is kept between
 * calls, and both blinks count frames from time 0, so callers passing the same time see the same
 * phase.
 */
#include "pc/host/textscreen.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int kFramesPerSecond = 70;
constexpr int kTextBlinkFrames = 16;
constexpr int kCursorBlinkFrames = 8;
constexpr int kCgaLines = 8;
constexpr int kTextCells = 80 * 25;

int64_t FrameAt(int64_t ms) { return ms * kFramesPerSecond / 1000; }

// The first millisecond of a frame.
int64_t MsOfFrame(int64_t frame) { return (frame * 1000 + kFramesPerSecond - 1) / kFramesPerSecond; }

// MsOfFrame rounds up, so the wait ends inside the new phase: from 0 ms with 8 frames, next is 8
// and the wait 115 ms, where FrameAt gives 8; at 114 ms it still gives 7.
int MsToNextPhase(int64_t ms, int frames) {
  int64_t next = (FrameAt(ms) / frames + 1) * frames;
  return static_cast<int>(std::max<int64_t>(1, MsOfFrame(next) - ms));
}

}  // namespace

CellColours AttributeColours(uint8_t attribute, bool mono, bool blink_on) {
  CellColours c;
  if (!mono) {
    c = {static_cast<uint8_t>(attribute & 0x0F), static_cast<uint8_t>(attribute >> 4 & 0x07)};
  } else if ((attribute & 0x77) == 0x70) {
    // Bits 3 and 7 are outside the mask, so F8h is reverse too.
    c = {0, 7};
  } else if ((attribute & 0x77) == 0) {
    c = {0, 0};
  } else {
    c = {static_cast<uint8_t>(attribute & 0x08 ? 15 : 7), 0};
  }
  if ((attribute & 0x80) && !blink_on) c.fg = c.bg;
  return c;
}

bool TextBlinkOn(int64_t ms) { return FrameAt(ms) / kTextBlinkFrames % 2 == 0; }
bool CursorBlinkOn(int64_t ms) { return FrameAt(ms) / kCursorBlinkFrames % 2 == 0; }

// The cursor's period divides the characters', so its changes are all there is.
int MsToNextBlink(int64_t ms) { return MsToNextPhase(ms, kCursorBlinkFrames); }
int MsToNextTextBlink(int64_t ms) { return MsToNextPhase(ms, kTextBlinkFrames); }

bool HasBlinkingCells(const uint8_t* text_memory) {
  for (int i = 1; i < kTextCells * 2; i += 2)
    if (text_memory[i] & 0x80) return true;
  return false;
}

bool CursorLines(uint16_t shape, int lines, int* first, int* last) {
  int start = shape >> 8 & 0x1F, end = shape & 0x1F;
  if ((shape & 0x2000) || start > end || lines <= 0) return false;
  if (lines > kCgaLines && end < kCgaLines) {
    if (start >= kCgaLines / 2) {
      start += lines - kCgaLines;
      end += lines - kCgaLines;
    } else {
      start = start * lines / kCgaLines;
      end = (end + 1) * lines / kCgaLines - 1;
    }
  }
  if (start >= lines) return false;
  *first = start;
  *last = std::min(end, lines - 1);
  return true;
}

CursorLook CursorLookOf(uint16_t shape, bool visible, int lines) {
  int first = 0, last = 0;
  if (!visible || !CursorLines(shape, lines, &first, &last)) return CursorLook::kHidden;
  return (last - first + 1) * 2 >= lines ? CursorLook::kBlock : CursorLook::kUnderline;
}

}  // namespace pc
