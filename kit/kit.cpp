/*
 * Draws on the text screen by writing character and attribute pairs through CellAt, which bounds
 * each access. DrawBox builds a box in layers: opening animation, frame, margins, fill and shadow.
 * MessageWindow measures its text, saves the cells it will cover if asked to, then draws box and
 * lines; a later call with a null text restores them. The saved cells live in the single shared
 * message_slot, so a second save before a restore replaces the first.
 */
#include "kit/kit.h"

#include <algorithm>

#include "pc/machine/memory.h"
#include "pc/machine/timer.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The cell at (x, y) in text memory, or nullptr when it lies outside the screen's
// 4000 bytes. Positions count on by offset, as the hardware does, so column 81
// of one row is column 1 of the next.
uint8_t* CellAt(long x, long y) {
  // Two bytes per cell: (81, 1) and (1, 2) both give offset 160, and (80, 25) gives 3998, the last
  // cell.
  long offset = ((y - 1) * kColumns + (x - 1)) * 2;
  if (offset < 0 || offset >= kWholeScreenBytes) return nullptr;
  return pc::TextMemory() + offset;
}

void PutAttribute(int x, int y, uint8_t attribute) {
  if (uint8_t* cell = CellAt(x, y)) cell[1] = attribute;
}

uint8_t AttributeAt(int x, int y) {
  const uint8_t* cell = CellAt(x, y);
  return cell ? cell[1] : 0;
}

bool OnScreen(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }

// ---- Boxes ----

struct Frame {
  uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
constexpr Frame kSingleFrame = {196, 179, 218, 191, 192, 217};
constexpr Frame kDoubleFrame = {205, 186, 201, 187, 200, 188};

// Text under a shadow stays readable, dimmed.
uint8_t ShadowOf(uint8_t attribute) {
  // The background is dropped to black. Dark foregrounds become grey and bright ones their dark
  // counterpart: 0x1F gives 0x07, 0x30 gives 0x08.
  uint8_t foreground = attribute & 0x0F;
  return foreground < 8 ? 0x08 : static_cast<uint8_t>(foreground - 8);
}

void Shadow(int x, int y) {
  // CellAt would let column 81 run on into the next row, so a shadow past the right edge has to be
  // stopped here.
  if (OnScreen(x, y)) PutAttribute(x, y, ShadowOf(AttributeAt(x, y)));
}

void DrawFrame(int x1, int y1, int x2, int y2, const Frame& f, uint8_t attribute) {
  PutCell(f.top_left, x1, y1, attribute);
  PutCell(f.top_right, x2, y1, attribute);
  PutCell(f.bottom_left, x1, y2, attribute);
  PutCell(f.bottom_right, x2, y2, attribute);
  for (int x = x1 + 1; x < x2; ++x) {
    PutCell(f.horizontal, x, y1, attribute);
    PutCell(f.horizontal, x, y2, attribute);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    PutCell(f.vertical, x1, y, attribute);
    PutCell(f.vertical, x2, y, attribute);
  }
}

// Grows a box from its centre to one cell short of its right and bottom edges,
// waiting longer for small boxes than for large ones.
void AnimateOpening(int x1, int y1, int x2, int y2, int flags, uint8_t attribute) {
  int left = (x1 + x2) / 2 - 1, right = (x1 + x2) / 2 + 1;
  int top = (y1 + y2) / 2 - 1, bottom = (y1 + y2) / 2 + 1;
  // Each side moves one cell per round and stops at its own limit, so a wide, low box goes on
  // growing sideways after reaching its height. The full size is left to DrawBox.
  while (left > x1 || right < x2 - 1 || top > y1 || bottom < y2 - 1) {
    DrawBox(left, top, right, bottom, flags, attribute);
    left = std::max(left - 1, x1);
    top = std::max(top - 1, y1);
    right = std::min(right + 1, x2 - 1);
    bottom = std::min(bottom + 1, y2 - 1);
    // A box one column wide (or less) has no area: it gets the shortest wait
    // instead of a division by zero or a negative wait.
    int area = (right - left) * (bottom - top);
    // An area of 16 waits 2000 / 16 / 2 + 2 = 64 ms; above 1000 the quotient is 0 and the wait 2
    // ms.
    pc::DelayMs(area > 0 ? static_cast<uint32_t>(2000 / area / 2 + 2) : 2);
  }
}

// ---- Message window ----

struct MessageSlot {
  int left = 0, top = 0, right = 0, bottom = 0;  // the saved cells, within the screen
  bool saved = false;
  std::vector<uint8_t> cells;
};
MessageSlot message_slot;

void SaveUnderWindow(int left, int top, int right, int bottom) {
  MessageSlot& s = message_slot;
  // The clipped edges are stored because RestoreUnderWindow must walk the same rectangle for the
  // bytes to fall back into their cells.
  s.left = std::max(left, 1);
  s.top = std::max(top, 1);
  s.right = std::min(right, kColumns);
  s.bottom = std::min(bottom, kRows);
  // False when clipping leaves no cells; restoring then does nothing.
  s.saved = s.left <= s.right && s.top <= s.bottom;
  if (!s.saved) return;
  s.cells.resize(static_cast<std::size_t>(s.right - s.left + 1) * (s.bottom - s.top + 1) * 2);
  SaveRect(s.left, s.top, s.right, s.bottom, s.cells.data());
}

void RestoreUnderWindow() {
  MessageSlot& s = message_slot;
  if (s.saved) RestoreRect(s.left, s.top, s.right, s.bottom, s.cells.data());
  // Empties the slot, so a second restore cannot bring back old cells.
  s = MessageSlot{};
}

}  // namespace

void PutCell(uint8_t character, int x, int y, uint8_t attribute) {
  if (uint8_t* cell = CellAt(x, y)) {
    cell[0] = character;
    cell[1] = attribute;
  }
}

void PutText(std::string_view text, int x, int y, uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (uint8_t* cell = CellAt(static_cast<long>(x) + static_cast<long>(i), y)) {
      cell[0] = static_cast<uint8_t>(text[i]);
      cell[1] = attribute;
    }
}

void SaveRect(int x1, int y1, int x2, int y2, uint8_t* buffer) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x, buffer += 2) {
      const uint8_t* cell = CellAt(x, y);
      // A cell outside the screen is stored as a black blank. The buffer still advances, which
      // keeps the layout that RestoreRect expects; PutCell skips such cells on the way back.
      buffer[0] = cell ? cell[0] : ' ';
      buffer[1] = cell ? cell[1] : 0;
    }
}

void RestoreRect(int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x, buffer += 2) PutCell(buffer[0], x, y, buffer[1]);
}

void DrawBox(int x1, int y1, int x2, int y2, int flags, uint8_t attribute) {
  // Columns stop at 2 and 79 so that the margin columns drawn beside the frame stay on the screen.
  x1 = std::clamp(x1, 2, kColumns - 1);
  x2 = std::clamp(x2, 2, kColumns - 1);
  y1 = std::clamp(y1, 1, kRows);
  y2 = std::clamp(y2, 1, kRows);
  // The animation calls DrawBox for each step, so without clearing the flag it would recurse
  // without end.
  if (flags & kBoxAnimate) AnimateOpening(x1, y1, x2, y2, flags & ~kBoxAnimate, attribute);
  DrawFrame(x1, y1, x2, y2, flags & kBoxDouble ? kDoubleFrame : kSingleFrame, attribute);
  for (int y = y1; y <= y2; ++y) {
    PutCell(' ', x1 - 1, y, attribute);
    PutCell(' ', x2 + 1, y, attribute);
  }
  if (flags & kBoxFill)
    for (int y = y1 + 1; y < y2; ++y)
      for (int x = x1 + 1; x < x2; ++x) PutCell(' ', x, y, attribute);
  if (flags & kBoxShadow) {
    // The shadow column lies just beyond the right margin and starts one row below the top; the
    // shadow row lies under the bottom edge. Both recolour cells and keep their characters.
    for (int y = y1 + 1; y <= y2; ++y) Shadow(x2 + 2, y);
    for (int x = x1; x <= x2 + 2; ++x) Shadow(x, y2 + 1);
  }
}

void MessageWindow(const char* text, uint8_t attribute, int flags, const char* footer) {
  if (!text) {
    RestoreUnderWindow();
    return;
  }
  const std::string_view footer_text = (flags & kWindowFooter) && footer ? footer : "";
  int width = (flags & kWindowFooter) ? static_cast<int>(footer_text.size()) + 2 : 0;
  // Measures text and footer together. One line of 20 characters without a footer gives width 22,
  // left 29 and right 53: the box covers columns 29 to 52 and the text 31 to 50.
  width = std::max(width, LongestLine(text)) + 2;
  const int height = CountLines(text) + 2;
  const int left = 40 - width / 2, right = left + width + 2;
  const int top = 12 - height / 2, bottom = top + height + 2;
  // Must come before DrawBox overwrites the cells. The extra column on each side takes in the left
  // margin and the shadow; the bottom row is the shadow's.
  if (flags & kWindowSave) SaveUnderWindow(left - 1, top, right + 1, bottom);
  DrawBox(left, top, right - 1, bottom - 1, kBoxFill | kBoxShadow | kBoxAnimate, attribute);
  // Written after the box because it replaces part of the bottom frame line.
  if (flags & kWindowFooter) PutText(footer_text, left + 1, bottom - 1, attribute);
  const std::vector<std::string_view> lines = TextLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    PutText(lines[i], left + (right - left - static_cast<int>(lines[i].size())) / 2,
            top + 2 + static_cast<int>(i), attribute);
}

// The views point into `text` and are valid only as long as its characters are. An empty text
// gives one empty line and a final '\n' adds one, which agrees with CountLines.
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

int CountLines(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int LongestLine(std::string_view text) {
  std::size_t longest = 0;
  for (std::string_view line : TextLines(text)) longest = std::max(longest, line.size());
  return static_cast<int>(longest);
}

std::string FitName(std::string_view name, int room) {
  // Less than one cell counts as one, which then holds just the mark.
  const std::size_t cells = static_cast<std::size_t>(std::max(room, 1));
  if (name.size() <= cells) return std::string(name);
  // The mark takes one cell and the name's end the rest: LONGNAME.VD in 8 cells becomes the mark
  // and NAME.VD.
  return kMoreBefore + std::string(name.substr(name.size() - (cells - 1)));
}

void TrimBlanks(std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  // The tail is cut first, so `first` still points at the same character when the leading blanks
  // go.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}
