// The text screen as the frontends show it: the screen characters of CP866,
// attributes to colours, blinking, the cursor, the terminal's cells and bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/machine/memory.h"
#include "pc/machine/registers.h"
#include "pc/machine/romfont.h"
#include "pc/host/snapshot.h"
#include "pc/host/terminal_screen.h"
#include "pc/host/textpicture.h"
#include "pc/host/textscreen.h"
#include "pc/machine/video.h"
#include "tests/support.h"

namespace {

using pc::CellArea;
using pc::CursorLook;
using pc::TermCell;
using pc::TermCursor;

// ---- The screen's characters ----

TEST(ScreenCharacters, CodesShowAsThePcShowsThem) {
  const struct {
    uint8_t code;
    char32_t shown;
  } cases[] = {
      {0x00, U' '},    {0x01, U'☺'},    {0x02, U'☻'}, {0x03, U'♥'}, {0x04, U'♦'}, {0x05, U'♣'},
      {0x06, U'♠'},    {0x07, U'•'},    {0x08, U'◘'}, {0x09, U'○'}, {0x0A, U'◙'}, {0x0B, U'♂'},
      {0x0C, U'♀'},    {0x0D, U'♪'},    {0x0E, U'♫'}, {0x0F, U'☼'}, {0x10, U'►'}, {0x11, U'◄'},
      {0x12, U'↕'},    {0x13, U'‼'},    {0x14, U'¶'}, {0x15, U'§'}, {0x16, U'▬'}, {0x17, U'↨'},
      {0x18, U'↑'},    {0x19, U'↓'},    {0x1A, U'→'}, {0x1B, U'←'}, {0x1C, U'∟'}, {0x1D, U'↔'},
      {0x1E, U'▲'},    {0x1F, U'▼'},    {0x20, U' '}, {'A', U'A'},  {'~', U'~'},  {0x7F, U'⌂'},
      {0x80, U'А'},    {0x9F, U'Я'},    {0xA0, U'а'}, {0xAF, U'п'}, {0xE0, U'р'}, {0xEF, U'я'},
      {0xF0, U'Ё'},    {0xF1, U'ё'},    {0xFC, U'№'}, {0xFF, 0x00A0},
      // Shades, blocks and box drawing.
      {0xB0, U'░'},    {0xB1, U'▒'},    {0xB2, U'▓'}, {0xDB, U'█'}, {0xDC, U'▄'}, {0xDD, U'▌'},
      {0xDE, U'▐'},    {0xDF, U'▀'},    {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xBF, U'┐'},
      {0xC0, U'└'},    {0xD9, U'┘'},    {0xBA, U'║'}, {0xCD, U'═'}, {0xC9, U'╔'}, {0xBB, U'╗'},
      {0xC8, U'╚'},    {0xBC, U'╝'},    {0xC5, U'┼'}, {0xCE, U'╬'}, {0xB5, U'╡'}, {0xD6, U'╓'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::Cp866ScreenCharacter(c.code), c.shown) << "code " << int(c.code);
}

// No byte shows as a control character, and no two bytes alike but the two blanks.
TEST(ScreenCharacters, EveryByteHasAPictureOfItsOwn) {
  std::set<char32_t> seen;
  // The loop starts at 1 because code 0 shows the same space as 0x20, and the second insert would
  // fail. Code 0xFF passes the range check since its U+00A0 is the first value after the refused
  // 0x7F to 0x9F.
  for (int b = 1; b < 256; ++b) {
    char32_t c = pc::Cp866ScreenCharacter(static_cast<uint8_t>(b));
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "code " << b;
    EXPECT_TRUE(seen.insert(c).second) << "code " << b;
  }
  EXPECT_EQ(pc::Cp866ScreenCharacter(0), pc::Cp866ScreenCharacter(' '));
}

// Text that leaves the PC is not the screen: control codes stay themselves there.
TEST(ScreenCharacters, TextOutputKeepsItsControlCodes) {
  EXPECT_EQ(pc::Cp866ToUtf8("a\r\n\x07"), "a\r\n\x07");
}

// ---- Attributes, blinking and the cursor ----

TEST(TextScreen, AttributesGiveTheirColours) {
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 the blink. 0xCF is
  // therefore 15 on 4 with blinking; in the off phase the foreground takes the background's
  // colour, giving 4 on 4. 0x4F has the same colours without bit 7 and does not change.
  const struct {
    uint8_t attribute;
    bool mono, blink_on;
    uint8_t fg, bg;
  } cases[] = {
      {0x07, false, true, 7, 0},    {0x1F, false, true, 15, 1},  {0x2F, false, true, 15, 2},
      {0x30, false, true, 0, 3},    {0x4F, false, true, 15, 4},  {0x78, false, true, 8, 7},
      {0x0E, false, true, 14, 0},   {0x61, false, true, 1, 6},
      // Blinking: the foreground in one phase, the background only in the other.
      {0xCF, false, true, 15, 4},   {0xCF, false, false, 4, 4},  {0x8E, false, false, 0, 0},
      {0x4F, false, false, 15, 4},  // no blink bit: steady
      // Monochrome: normal, bright, reverse, invisible.
      {0x07, true, true, 7, 0},     {0x0F, true, true, 15, 0},   {0x70, true, true, 0, 7},
      {0x00, true, true, 0, 0},     {0x87, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    pc::CellColours got = pc::AttributeColours(c.attribute, c.mono, c.blink_on);
    EXPECT_EQ(got.fg, c.fg) << std::hex << int(c.attribute) << " mono " << c.mono << " blink " << c.blink_on;
    EXPECT_EQ(got.bg, c.bg) << std::hex << int(c.attribute) << " mono " << c.mono << " blink " << c.blink_on;
  }
}

// About 70 frames a second: the characters blink over 32 frames, the cursor over 16.
TEST(TextScreen, BlinkPhasesFollowTheFrames) {
  // The cursor changes every 8 frames and the text every 16. At 70 frames a second, 8 frames last
  // 114.3 ms, so 114 is still in the first phase and 115 in the second; 16 frames last 228.6 ms,
  // so at 229 the text goes off while the cursor comes back. 1100 ms is frame 77: 13 within the 32
  // of the text, which is on, and 13 within the 16 of the cursor, which is off.
  const struct {
    int64_t ms;
    bool text, cursor;
  } cases[] = {
      {0, true, true},      {114, true, true},   {115, true, false},  {228, true, false},
      {229, false, true},   {342, false, true},  {343, false, false}, {457, false, false},
      {458, true, true},    {1000, true, true},  {1100, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::TextBlinkOn(c.ms), c.text) << c.ms;
    EXPECT_EQ(pc::CursorBlinkOn(c.ms), c.cursor) << c.ms;
  }
}

TEST(TextScreen, TheNextBlinkComesWhenAPhaseChanges) {
  // The wait must be exact to the millisecond: both phases still hold one millisecond before its
  // end, and the cursor has changed at its end. From 0 that means 115. Asking just the cursor for
  // the change is enough, because a text phase is two cursor phases long and ends together with
  // one. A wait of 0 is refused, as a caller sleeping for it would spin.
  for (int64_t ms = 0; ms < 3000; ++ms) {
    int next = pc::MsToNextBlink(ms);
    ASSERT_GT(next, 0) << ms;
    for (int64_t t : {ms, ms + next - 1}) {
      ASSERT_EQ(pc::TextBlinkOn(t), pc::TextBlinkOn(ms)) << ms << " +" << next;
      ASSERT_EQ(pc::CursorBlinkOn(t), pc::CursorBlinkOn(ms)) << ms << " +" << next;
    }
    ASSERT_NE(pc::CursorBlinkOn(ms + next), pc::CursorBlinkOn(ms)) << ms << " +" << next;
  }
}

TEST(TextScreen, CursorShapesCoverTheirLines) {
  // The high byte of a shape is its first line and the low byte its last, counted for a cell of 8
  // lines and stretched to taller ones. 0x0103 in 16 lines starts at 1 * 2 = 2 and ends at (3 + 1)
  // * 2 - 1 = 7. A thin shape at the bottom is moved, not stretched: 0x0607 becomes 14 to 15, not
  // 12 to 15. Numbers above 7 that fit the cell are taken as they are, as in 0x0D0E.
  const struct {
    uint16_t shape;
    int lines;
    bool shown;
    int first, last;
    CursorLook look;
  } cases[] = {
      {0x0607, 8, true, 6, 7, CursorLook::kUnderline},   // CGA's own
      {0x0607, 14, true, 12, 13, CursorLook::kUnderline},  // stays thin at the bottom
      {0x0607, 16, true, 14, 15, CursorLook::kUnderline},
      {0x0D0E, 16, true, 13, 14, CursorLook::kUnderline},  // in the cell's own lines
      {0x0007, 16, true, 0, 15, CursorLook::kBlock},       // the whole cell
      {0x000F, 16, true, 0, 15, CursorLook::kBlock},
      {0x0407, 8, true, 4, 7, CursorLook::kBlock},         // half the cell
      {0x0507, 8, true, 5, 7, CursorLook::kUnderline},
      {0x0103, 16, true, 2, 7, CursorLook::kUnderline},    // grows with the cell
      {0x000C, 8, true, 0, 7, CursorLook::kBlock},         // cut at the cell's end
      {0x2000, 16, false, 0, 0, CursorLook::kHidden},      // bit 13
      {0x2607, 16, false, 0, 0, CursorLook::kHidden},
      {0x0706, 16, false, 0, 0, CursorLook::kHidden},      // start after end
      {0x1010, 16, false, 0, 0, CursorLook::kHidden},      // below the cell
  };
  for (const auto& c : cases) {
    int first = -1, last = -1;
    // The lines are compared just for a shape that is shown, so nothing is asked of first and last
    // when CursorLines returns false.
    ASSERT_EQ(pc::CursorLines(c.shape, c.lines, &first, &last), c.shown) << std::hex << c.shape;
    if (c.shown) {
      EXPECT_EQ(first, c.first) << std::hex << c.shape << std::dec << " in " << c.lines;
      EXPECT_EQ(last, c.last) << std::hex << c.shape << std::dec << " in " << c.lines;
    }
    // Half the cell or more counts as a block: 0x0407 covers 4 lines of 8, while 0x0507 covers 3
    // and is an underline. A false second argument hides the cursor whatever its shape.
    EXPECT_EQ(pc::CursorLookOf(c.shape, true, c.lines), c.look) << std::hex << c.shape;
    EXPECT_EQ(pc::CursorLookOf(c.shape, false, c.lines), CursorLook::kHidden) << std::hex << c.shape;
  }
}

// ---- The terminal's cells and bytes ----

// Text memory of blanks in light grey, with some cells set.
struct Memory {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(pc::kTextMemorySize);
  Memory() {
    for (int i = 0; i < pc::kTextMemorySize; i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = 0x07;
    }
  }
  // There is no check of the range: the caller keeps column below 80 and row below 25. The last
  // cell, 79 and 24, is at byte (24 * 80 + 79) * 2 = 3998.
  void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    bytes[(row * 80 + column) * 2] = ch;
    bytes[(row * 80 + column) * 2 + 1] = attribute;
  }
};

TEST(TerminalText, TheTextScreenIsCentredWhenItFits) {
  // Spare columns and rows are halved and rounded down: 100x30 leaves 20 and 5, so left is 10 and
  // top is 2. One spare row, as in 81x26, stays below. A height of 24 is still accepted with one
  // row fewer shown, but 23 rows or 79 columns are refused.
  const struct {
    int columns, rows;
    bool fits;
    int left, top;
  } cases[] = {
      {80, 25, true, 0, 0},   {100, 30, true, 10, 2}, {81, 26, true, 0, 0}, {80, 24, true, 0, 0},
      {120, 24, true, 20, 0}, {79, 25, false, 0, 0},  {80, 23, false, 0, 0}, {0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    CellArea area;
    ASSERT_EQ(pc::FitText(c.columns, c.rows, &area), c.fits) << c.columns << "x" << c.rows;
    // After a refusal the area is not looked at, so these cases ask nothing of its contents.
    if (!c.fits) continue;
    EXPECT_EQ(area.left, c.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(area.top, c.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(area.columns, 80);
    EXPECT_EQ(area.rows, c.rows == 24 ? 24 : 25);
    EXPECT_EQ(area.first_row, 0);
  }
}

// vdpen's screens as a terminal of 24 rows shows them.
struct Screen : Memory {
  // The desktop: a frame in dark grey on light grey over rows 1 to 24, the
  // banner on its bottom line, row 25 black.
  Screen() {
    for (int c = 0; c < 80; ++c) {
      for (int r = 0; r < 24; ++r) Put(c, r, ' ', 0x78);
      Put(c, 0, 0xC4, 0x78);
      Put(c, 23, 0xC4, 0x78);
      Put(c, 24, ' ', 0x00);
    }
    Text(2, 23, "VD converter", 0x78);
  }
  // The text is written as CP866 bytes and is not wrapped: past column 79 it would run on into the
  // next row, because Put counts cells in one line. Callers choose a column that leaves room.
  void Text(int column, int row, const char* text, uint8_t attribute) {
    for (; *text; ++text) Put(column++, row, static_cast<uint8_t>(*text), attribute);
  }
  void StatusLine() { Text(1, 24, " F2 Info  F3 Display  F10 Exit ", 0x2F); }
  // The bar is 30 blanks told apart by their background alone, so a row may matter even where its
  // characters are spaces.
  void ProgressBar() {
    for (int c = 0; c < 30; ++c) Put(c, 24, ' ', 0x30);
    Text(38, 24, "42.5 %", 0x07);
  }
};

TEST(TerminalText, TwentyFourRowsLeaveOutARowThatHoldsNothingNeeded) {
  const int kNoCursor = -1;
  // Each case gets a desktop of its own, changed in place by the function passed in and then
  // returned, so no case sees what another has drawn.
  auto with = [](auto change) {
    Screen s;
    change(s);
    return s;
  };
  // The answer is 0 when the bottom row is left out and 1 when the top row is. The row with the
  // cursor has to be shown; otherwise the contents decide, and the previous answer settles a tie,
  // as with "Title" against "Hint.", five characters each. The 80 frame characters of the top row
  // do not count as text, or they would win over the status line.
  const struct {
    const char* what;
    Screen screen;
    int cursor_row, previous, first;
  } cases[] = {
      {"the desktop leaves out its top frame", Screen(), kNoCursor, 0, 1},
      {"and keeps it out", Screen(), kNoCursor, 1, 1},
      {"an empty top row goes before an empty bottom row", with([](Screen& s) { s.bytes = Memory().bytes; }),
       kNoCursor, 0, 1},
      {"the status line stays in view", with([](Screen& s) { s.StatusLine(); }), kNoCursor, 0, 1},
      {"so does the progress bar", with([](Screen& s) { s.ProgressBar(); }), kNoCursor, 1, 1},
      {"a window over the top row shows it; row 25 is empty",
       with([](Screen& s) { s.Text(10, 0, "\xC9\xCD\xCD\xBB", 0x1F); }), kNoCursor, 1, 0},
      {"the one with fewer characters goes",
       with([](Screen& s) { s.Text(10, 0, "Title", 0x1F); s.StatusLine(); }), kNoCursor, 1, 1},
      {"a status line longer than the top row's text stays",
       with([](Screen& s) { s.Text(10, 0, "A long title over the whole top row of it", 0x1F); s.StatusLine(); }),
       kNoCursor, 1, 0},
      {"the row of the cursor is shown", Screen(), 0, 1, 0},
      {"the bottom row too", Screen(), 24, 0, 1},
      {"equal rows keep the choice",
       with([](Screen& s) { s.Text(10, 0, "Title", 0x1F); s.Text(10, 24, "Hint.", 0x4F); }), kNoCursor, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::FirstShownRow(c.screen.bytes.data(), c.cursor_row, c.previous), c.first) << c.what;
}

TEST(TerminalText, TwentyFourRowsShowTheRowsFromTheFirstShown) {
  Screen s;
  s.StatusLine();
  CellArea area;
  ASSERT_TRUE(pc::FitText(80, 24, &area));
  // FitText leaves first_row at 0, so the choice has to be stored in the area before TextCells
  // reads it. Here it is 1: terminal row r then shows row r + 1 of the screen, and index 22 holds
  // the banner written to row 23.
  area.first_row = pc::FirstShownRow(s.bytes.data(), -1, 0);
  std::vector<TermCell> cells;
  pc::TextCells(s.bytes.data(), false, true, 80, 24, area, cells);
  ASSERT_EQ(cells.size(), 80u * 24u);
  EXPECT_EQ(cells[22 * 80 + 2].ch, U'V');     // the banner, row 24 of the screen
  EXPECT_EQ(cells[23 * 80 + 2].ch, U'F');     // the status line, row 25
  EXPECT_EQ(cells[0].ch, U' ');               // row 2 of the desktop
  // A blank keeps the foreground of its attribute: 0x78 gives 8 on 7, although the 8 cannot be
  // seen.
  EXPECT_EQ(cells[0], (TermCell{U' ', 8, 7}));
}

TEST(TerminalText, CellsTakeTheirCharacterAndColours) {
  Memory m;
  m.Put(0, 0, 0xC9, 0x1F);
  m.Put(79, 24, 0x01, 0xCF);
  m.Put(40, 12, 0x8F, 0x30);
  std::vector<TermCell> cells;
  CellArea area;
  // An 82x27 terminal leaves one cell on every side, so the screen's cell 0,0 lands at 1,1 and its
  // last cell 79,24 at 80,25. The outermost cells are then the surround, light grey on black.
  ASSERT_TRUE(pc::FitText(82, 27, &area));
  pc::TextCells(m.bytes.data(), false, true, 82, 27, area, cells);
  ASSERT_EQ(cells.size(), 82u * 27u);
  // The vector is captured by reference because the second TextCells call fills it again, and the
  // same lambda then has to read the new cells.
  auto at = [&](int column, int row) { return cells[static_cast<std::size_t>(row) * 82 + column]; };
  EXPECT_EQ(at(1, 1), (TermCell{U'╔', 15, 1}));
  EXPECT_EQ(at(80, 25), (TermCell{U'☺', 15, 4}));
  EXPECT_EQ(at(41, 13), (TermCell{U'П', 0, 3}));
  EXPECT_EQ(at(2, 1), (TermCell{U' ', 7, 0}));
  EXPECT_EQ(at(0, 0), (TermCell{U' ', 7, 0}));  // around the screen
  EXPECT_EQ(at(81, 26), (TermCell{U' ', 7, 0}));
  // The same memory in the other blink phase: the cell with bit 7 turns to 4 on 4, while the frame
  // corner without it keeps its colours.
  pc::TextCells(m.bytes.data(), false, false, 82, 27, area, cells);
  EXPECT_EQ(at(80, 25), (TermCell{U'☺', 4, 4}));
  EXPECT_EQ(at(1, 1), (TermCell{U'╔', 15, 1}));
}

// What goes to the terminal for the cells drawn, from a screen it already shows.
std::string Sent(const Memory& before, const Memory& after, bool blink_on = true) {
  std::vector<TermCell> shown, wanted;
  CellArea area{0, 0, 80, 25};
  pc::TextCells(before.bytes.data(), false, true, 80, 25, area, shown);
  pc::TextCells(after.bytes.data(), false, blink_on, 80, 25, area, wanted);
  std::string out;
  pc::DrawChangedCells(wanted, shown, 80, out);
  EXPECT_EQ(shown, wanted);
  return out;
}

TEST(TerminalText, OnlyTheChangedCellIsSentInItsColours) {
  // Column 10 of row 5 becomes 6;11, since terminal positions count from 1 with the row first.
  // Colour 6 is brown, 170;85;0, with half the green that a plain mix of red and green would have.
  // The last case puts back what is already there and sends nothing.
  const struct {
    uint8_t ch, attribute;
    bool blink_on;
    const char* sent;
  } cases[] = {
      {'A', 0x1F, true, "\x1B[6;11H\x1B[38;2;255;255;255;48;2;0;0;170mA"},    // bright white on blue
      {'A', 0x0E, true, "\x1B[6;11H\x1B[38;2;255;255;85;48;2;0;0;0mA"},      // yellow on black
      {'A', 0x61, true, "\x1B[6;11H\x1B[38;2;0;0;170;48;2;170;85;0mA"},      // blue on brown
      {'A', 0x78, true, "\x1B[6;11H\x1B[38;2;85;85;85;48;2;170;170;170mA"},  // the desktop
      {0xC4, 0x4F, true, "\x1B[6;11H\x1B[38;2;255;255;255;48;2;170;0;0m\u2500"},
      {'!', 0xCF, true, "\x1B[6;11H\x1B[38;2;255;255;255;48;2;170;0;0m!"},    // blinking, shown
      {'!', 0xCF, false, "\x1B[6;11H\x1B[38;2;170;0;0;48;2;170;0;0m!"},       // blinking, hidden
      {' ', 0x30, true, "\x1B[6;11H\x1B[48;2;0;170;170m "},                   // a blank needs no foreground
      {'A', 0x07, true, "\x1B[6;11H\x1B[38;2;170;170;170;48;2;0;0;0mA"},
      {' ', 0x07, true, ""},                                                  // no change
  };
  Memory before;
  for (const auto& c : cases) {
    Memory after;
    after.Put(10, 5, c.ch, c.attribute);
    EXPECT_EQ(Sent(before, after, c.blink_on), c.sent) << std::hex << int(c.ch) << " " << int(c.attribute);
  }
}

// On a terminal of fewer colours a colour goes by number: the 16 standard
// ones (the PC's blue is the terminal's colour 4), or the nearest of the
// 256-colour palette.
TEST(TerminalText, ColoursFollowWhatTheTerminalCanShow) {
  // The PC has blue in bit 0 and red in bit 2, the terminal the other way round, so these two bits
  // change places. Foreground 3 becomes 6 and is sent as 36; background 6 becomes 3 and is sent as
  // 43. Bright foregrounds count from 90: 14 becomes 93. In the 256-colour palette, 19 is 0;0;175,
  // close to the PC's blue of 0;0;170.
  const struct {
    uint8_t attribute;
    pc::ColourDepth depth;
    const char* sent;
  } cases[] = {
      {0x1F, pc::ColourDepth::k16, "\x1B[6;11H\x1B[97;44mA"},
      {0x4E, pc::ColourDepth::k16, "\x1B[6;11H\x1B[93;41mA"},
      {0x78, pc::ColourDepth::k16, "\x1B[6;11H\x1B[90;47mA"},
      {0x63, pc::ColourDepth::k16, "\x1B[6;11H\x1B[36;43mA"},
      {0x1F, pc::ColourDepth::k256, "\x1B[6;11H\x1B[38;5;231;48;5;19mA"},
      {0x78, pc::ColourDepth::k256, "\x1B[6;11H\x1B[38;5;240;48;5;248mA"},
      {0x2E, pc::ColourDepth::k256, "\x1B[6;11H\x1B[38;5;227;48;5;34mA"},
  };
  for (const auto& c : cases) {
    Memory before, after;
    after.Put(10, 5, 'A', c.attribute);
    // Sent takes no colour depth, so its steps are repeated here with the depth passed on to
    // DrawChangedCells.
    std::vector<TermCell> shown, wanted;
    CellArea area{0, 0, 80, 25};
    pc::TextCells(before.bytes.data(), false, true, 80, 25, area, shown);
    pc::TextCells(after.bytes.data(), false, true, 80, 25, area, wanted);
    std::string out;
    pc::DrawChangedCells(wanted, shown, 80, out, c.depth);
    EXPECT_EQ(out, c.sent) << std::hex << int(c.attribute);
  }
}

// Without colours (NO_COLOR) a cell's colours become attributes: reverse
// where the background is the lighter, bold for a bright foreground,
// underline for a coloured one; a blank shows only whether it is reversed.
TEST(TerminalText, WithoutColoursAttributesStandForThem) {
  // Every sequence starts with 0, because these attributes add up and an earlier one would stay
  // on. White, grey and black are not coloured, so 0x1F is bold without an underline. Dark grey
  // gets no bold though its bright bit is set, as 0x78 shows.
  const struct {
    uint8_t ch, attribute;
    const char* sent;
  } cases[] = {
      {'A', 0x07, "\x1B[6;11H\x1B[0mA"},        // grey on black: plain
      {'A', 0x1F, "\x1B[6;11H\x1B[0;1mA"},      // the menus: bright white on blue
      {'A', 0x30, "\x1B[6;11H\x1B[0;7mA"},      // the selected line: black on cyan
      {'A', 0x78, "\x1B[6;11H\x1B[0;7mA"},      // the desktop
      {'A', 0x1E, "\x1B[6;11H\x1B[0;1;4mA"},    // yellow on blue
      {'A', 0x04, "\x1B[6;11H\x1B[0;4mA"},      // red on black
      {'A', 0x74, "\x1B[6;11H\x1B[0;4;7mA"},    // red on grey: the grey is lighter
      {' ', 0x1E, "\x1B[6;11H\x1B[0m "},
      {' ', 0x70, "\x1B[6;11H\x1B[0;7m "},
  };
  for (const auto& c : cases) {
    Memory before, after;
    after.Put(10, 5, c.ch, c.attribute);
    std::vector<TermCell> shown, wanted;
    CellArea area{0, 0, 80, 25};
    pc::TextCells(before.bytes.data(), false, true, 80, 25, area, shown);
    pc::TextCells(after.bytes.data(), false, true, 80, 25, area, wanted);
    std::string out;
    pc::DrawChangedCells(wanted, shown, 80, out, pc::ColourDepth::kNone);
    EXPECT_EQ(out, c.sent) << std::hex << int(c.ch) << " " << int(c.attribute);
  }
  // NO_COLOR counts when set and not empty, whatever the terminal's colours.
  EXPECT_EQ(pc::TextColourDepthOf("1", "truecolor", "xterm-256color"), pc::ColourDepth::kNone);
  EXPECT_EQ(pc::TextColourDepthOf("", "truecolor", "xterm"), pc::ColourDepth::kTrue);
  EXPECT_EQ(pc::TextColourDepthOf(nullptr, nullptr, "xterm-256color"), pc::ColourDepth::k256);
}

TEST(TerminalText, TheColourDepthComesFromTheTerminalsSettings) {
  // A colorterm of truecolor or 24bit decides by itself, whatever the terminal's name. Another
  // value, an empty one or none leaves it to the name, where 256color gives 256 colours; the rest,
  // a missing name included, fall back to 16.
  const struct {
    const char *colorterm, *term;
    pc::ColourDepth depth;
  } cases[] = {
      {"truecolor", "xterm", pc::ColourDepth::kTrue},     {"24bit", "screen", pc::ColourDepth::kTrue},
      {nullptr, "xterm-256color", pc::ColourDepth::k256}, {"", "tmux-256color", pc::ColourDepth::k256},
      {"yes", "xterm", pc::ColourDepth::k16},             {nullptr, "linux", pc::ColourDepth::k16},
      {nullptr, nullptr, pc::ColourDepth::k16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::ColourDepthOf(c.colorterm, c.term), c.depth) << (c.term ? c.term : "no TERM");
  // Each of the 16 colours has an entry of its own, and black and white are exact.
  std::set<int> entries;
  // The set drops duplicates, so 16 entries mean that no two colours were mapped to the same
  // number. Black and white are corners of the palette's 6x6x6 cube: 16, and 16 + 5 * 36 + 5 * 6 +
  // 5 = 231.
  for (uint8_t colour = 0; colour < 16; ++colour) entries.insert(pc::Nearest256(colour));
  EXPECT_EQ(entries.size(), 16u);
  EXPECT_EQ(pc::Nearest256(0), 16);
  EXPECT_EQ(pc::Nearest256(15), 231);
}

// Neighbours in one row go in one run; colours are sent only where they change.
TEST(TerminalText, ARunOfCellsSharesItsColours) {
  Memory before, after;
  // From b to c the background stays blue, so just the foreground is sent. The gap before d is in
  // the same row and takes a column move, while e is in another row and takes a full position.
  // Neither repeats the colours, which are still in force.
  after.Put(3, 0, 'a', 0x1F);
  after.Put(4, 0, 'b', 0x1F);
  after.Put(5, 0, 'c', 0x1E);
  after.Put(9, 0, 'd', 0x1E);
  after.Put(0, 24, 'e', 0x1E);
  EXPECT_EQ(Sent(before, after),
            "\x1B[1;4H\x1B[38;2;255;255;255;48;2;0;0;170mab\x1B[38;2;255;255;85m"
            "c\x1B[10Gd\x1B[25;1He");
}

// The blink phase changes only the blinking cells.
TEST(TerminalText, BlinkingRedrawsOnlyTheBlinkingCells) {
  Memory m;
  m.Put(0, 0, 'x', 0x4F);
  // This is the one cell with the blink bit. In the off phase its white becomes the red of its
  // background, so the character is sent again in red on red.
  m.Put(7, 3, 'y', 0xCF);
  m.Put(8, 3, 'z', 0x4F);
  EXPECT_EQ(Sent(m, m, false), "\x1B[4;8H\x1B[38;2;170;0;0;48;2;170;0;0my");
}

// Splits the grid into one UTF-8 string for a row. The number of cells must be a multiple of
// columns, or the inner loop would read past the end. A string may have more bytes than columns,
// since characters such as × take more than one.
std::vector<std::string> Rows(const std::vector<TermCell>& cells, int columns) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < cells.size(); i += columns) {
    std::string row;
    for (int c = 0; c < columns; ++c) pc::AppendUtf8(row, cells[i + c].ch);
    rows.push_back(row);
  }
  return rows;
}

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  // A string of blanks has no first character to find and gives an empty string. This is tested
  // before b is used, which would be just as invalid then.
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

TEST(TerminalText, ASmallTerminalIsAskedToGrow) {
  std::vector<TermCell> cells;
  pc::TooSmallCells(70, 20, cells);
  ASSERT_EQ(cells.size(), 70u * 20u);
  std::vector<std::string> rows = Rows(cells, 70);
  std::vector<int> text_rows;
  for (int r = 0; r < 20; ++r)
    if (!Trim(rows[r]).empty()) text_rows.push_back(r);
  // The count is asserted first, because the lines after it index text_rows. Two lines in 20 rows
  // leave 18, so the text starts at row 9.
  ASSERT_EQ(text_rows.size(), 2u);
  EXPECT_EQ(text_rows[0], 9);  // centred
  EXPECT_EQ(text_rows[1], 10);
  EXPECT_EQ(Trim(rows[9]), "Please make this terminal at least 80 × 24 characters.");
  EXPECT_EQ(Trim(rows[10]), "It is 70 × 20 now.");
  // The second line is 18 characters wide, with × counted as one, so (70 - 18) / 2 = 26 blanks
  // stand before it.
  EXPECT_EQ(rows[10].find_first_not_of(' '), (70u - 18u) / 2);
  for (const TermCell& c : cells) {
    EXPECT_EQ(c.fg, 7);
    EXPECT_EQ(c.bg, 0);
  }
}

// However narrow, the words are wrapped within the width and centred.
TEST(TerminalText, TheRequestWrapsToAnyWidth) {
  for (int columns : {1, 5, 12, 20, 40, 79}) {
    for (int rows : {1, 3, 24}) {
      std::vector<TermCell> cells;
      pc::TooSmallCells(columns, rows, cells);
      ASSERT_EQ(cells.size(), static_cast<std::size_t>(columns) * rows);
      std::string words;
      for (const std::string& row : Rows(cells, columns)) {
        std::string text = Trim(row);
        if (text.empty()) continue;
        std::size_t left = row.find_first_not_of(' ');
        // Both margins consist of one-byte blanks, so bytes equal columns here even when the text
        // between them holds a ×. An odd blank goes to the right: 25 spare columns are split into
        // 12 and 13.
        std::size_t right = row.size() - 1 - row.find_last_not_of(' ');
        EXPECT_TRUE(right == left || right == left + 1) << columns << "x" << rows << ": [" << row << "]";
        // Lines are joined with one space, so a phrase wrapped between two words can still be
        // found below. A word that had to be split would come out with a space inside it.
        words += (words.empty() ? "" : " ") + text;
      }
      if (columns >= 12 && rows >= 24) {
        EXPECT_NE(words.find("80 × 24"), std::string::npos) << columns;
      }
      if (columns >= 20 && rows >= 24) {
        std::string now = "It is " + std::to_string(columns) + " × " + std::to_string(rows) + " now.";
        EXPECT_NE(words.find(now), std::string::npos) << columns << ": " << words;
      }
    }
  }
}

TEST(TerminalText, TheCursorIsPlacedShapedOrHidden) {
  // Column 4 and row 2 are sent as 3;5, row first and from 1. The position and the shape go out
  // before the cursor is switched on, so it does not appear in its old place or form. A hidden one
  // needs neither.
  const struct {
    TermCursor cursor;
    const char* sent;
  } cases[] = {
      {{CursorLook::kHidden, 4, 2}, "\x1B[?25l"},
      {{CursorLook::kUnderline, 4, 2}, "\x1B[3;5H\x1B[3 q\x1B[?25h"},
      {{CursorLook::kBlock, 79, 24}, "\x1B[25;80H\x1B[1 q\x1B[?25h"},
  };
  for (const auto& c : cases) {
    std::string out;
    pc::AppendCursor(c.cursor, out);
    EXPECT_EQ(out, c.sent);
  }
  // A hidden cursor is hidden wherever it is.
  EXPECT_EQ((TermCursor{CursorLook::kHidden, 1, 1}), (TermCursor{CursorLook::kHidden, 5, 9}));
  EXPECT_NE((TermCursor{CursorLook::kUnderline, 1, 1}), (TermCursor{CursorLook::kUnderline, 2, 1}));
  EXPECT_NE((TermCursor{CursorLook::kUnderline, 1, 1}), (TermCursor{CursorLook::kBlock, 1, 1}));
}

// ---- The text screen as a picture and as text ----

void Video(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  pc::Int10(r);
}

class TextPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetAdapter(pc::Adapter::kVga);
    Video(0x0003);
  }
  static void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    pc::TextMemory()[(row * 80 + column) * 2] = ch;
    pc::TextMemory()[(row * 80 + column) * 2 + 1] = attribute;
  }
  // Pixel rows y0..y1 of a cell, each as 8 colours.
  static std::vector<std::vector<uint8_t>> CellPixels(const std::vector<uint8_t>& picture, int column, int row) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < 16; ++y) {
      const uint8_t* p = &picture[(row * 16 + y) * 640 + column * 8];
      rows.emplace_back(p, p + 8);
    }
    return rows;
  }
  // Builds the expected cell straight from the font, independently of the renderer. A character
  // takes height bytes in a row, one for each line, with the leftmost pixel in bit 7. The caller
  // must keep offset + height * scale within 16, because the lines are written without a check.
  static std::vector<std::vector<uint8_t>> Glyph(const uint8_t* font, int height, uint8_t code, uint8_t fg,
                                                 uint8_t bg, int offset = 0, int scale = 1) {
    std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(8, bg));
    for (int y = 0; y < height * scale; ++y)
      for (int x = 0; x < 8; ++x)
        if (font[code * height + y / scale] >> (7 - x) & 1) rows[offset + y][x] = fg;
    return rows;
  }
  std::vector<uint8_t> picture;
  int width = 0, height = 0;
};

TEST_F(TextPicture, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  Put(1, 1, 'A', 0xCE);
  Put(2, 1, 'A', 0x4E);
  // The first flag of TextLook is the phase of the characters and the second that of the cursor.
  // With both off, the cell with bit 7 is solid 4, while its steady neighbour still shows 14 on 4.
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{false, false}));
  EXPECT_EQ(CellPixels(picture, 1, 1), Glyph(pc::RomFont(16), 16, 'A', 4, 4));
  EXPECT_EQ(CellPixels(picture, 2, 1), Glyph(pc::RomFont(16), 16, 'A', 14, 4));
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{true, false}));
  EXPECT_EQ(CellPixels(picture, 1, 1), Glyph(pc::RomFont(16), 16, 'A', 14, 4));
}

TEST_F(TextPicture, TheCursorIsDrawnInTheForegroundOfItsCell) {
  Put(6, 3, 'x', 0x1E);
  // The row goes in the high byte of dx and the column in the low byte, so row 3 and column 6 make
  // 0x0306.
  Video(0x0200, 0, 3 << 8 | 6);
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{true, true}));
  auto want = Glyph(pc::RomFont(16), 16, 'x', 14, 1);
  // The underline replaces whole lines, lit and unlit pixels alike, with the cell's foreground.
  want[14].assign(8, 14);
  want[15].assign(8, 14);
  EXPECT_EQ(CellPixels(picture, 6, 3), want);
  // Out of its phase, hidden, or as a block.
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{true, false}));
  EXPECT_EQ(CellPixels(picture, 6, 3), Glyph(pc::RomFont(16), 16, 'x', 14, 1));
  // Bit 13 of the shape hides the cursor even in its on phase, so the plain character is expected
  // again.
  Video(0x0100, 0x2607);
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{true, true}));
  EXPECT_EQ(CellPixels(picture, 6, 3), Glyph(pc::RomFont(16), 16, 'x', 14, 1));
  Video(0x0100, 0x0007);
  ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height, pc::TextLook{true, true}));
  // A block covers all 16 lines in the foreground colour, and the character under it can no longer
  // be seen.
  EXPECT_EQ(CellPixels(picture, 6, 3), std::vector<std::vector<uint8_t>>(16, std::vector<uint8_t>(8, 14)));
}

// The sets of the other adapters: 14 rows centred in the cell, 8 rows doubled.
TEST(TextPictureSets, SmallerSetsFillTheCell) {
  const struct {
    pc::Adapter adapter;
    int rows, offset, scale;
  } cases[] = {{pc::Adapter::kEga, 14, 1, 1}, {pc::Adapter::kCga, 8, 0, 2}};
  for (const auto& c : cases) {
    pc::SetAdapter(c.adapter);
    pc::TextMemory()[(2 * 80 + 3) * 2] = 0xC9;
    pc::TextMemory()[(2 * 80 + 3) * 2 + 1] = 0x1F;
    std::vector<uint8_t> picture;
    int width = 0, height = 0;
    ASSERT_TRUE(pc::RenderTextColours(picture, &width, &height));
    ASSERT_EQ(height, 400);
    const uint8_t* font = pc::RomFont(c.rows);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        int glyph_row = (y - c.offset) / c.scale;
        bool lit = y >= c.offset && glyph_row < c.rows && (font[0xC9 * c.rows + glyph_row] >> (7 - x) & 1);
        ASSERT_EQ(picture[(2 * 16 + y) * 640 + 3 * 8 + x], lit ? 15 : 1) << c.rows << " rows: " << x << "," << y;
      }
  }
}

TEST_F(TextPicture, TheTextSnapshotShowsTheScreensCharacters) {
  const uint8_t row[] = {0xC9, 0xCD, 0x01, 0x1E, 0x7F, 0x00, 0xB0, 0x8F, 0xBB};
  for (int i = 0; i < 9; ++i) Put(i, 24, row[i], 0x1F);
  testing_support::ScratchDir dir;
  std::string path = dir / "screen.txt";
  ASSERT_TRUE(pc::WriteSnapshot(path));
  std::string text = testing_support::ReadFile(path);
  // The search starts before the final line end, so it finds the one that closes the line above;
  // the text after that is the last row. Its 9 characters and 71 blanks make up 80 columns, with
  // code 0 shown as a space among them.
  std::string last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_EQ(last_line, "╔═☺▲⌂ ░П╗" + std::string(71, ' ') + "\n");
}

}  // namespace
