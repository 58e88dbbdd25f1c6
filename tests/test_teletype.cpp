/*
 * Exercises the PC's video BIOS text output through pc::Int10 and the DOS console output built
 * beside it, in text mode and in graphics modes 6, 10h and 12h. Tests put the cursor somewhere,
 * send characters or scroll requests, then read back text memory, the cursor and, for graphics,
 * the rendered colours compared with the ROM font. All of them share one emulated machine, so the
 * fixture sets the adapter anew before each test, and loops over cases do so again or set the
 * mode. The last test runs whole programs instead and reads the screenshot they leave.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "pc/machine/biosdata.h"
#include "pc/machine/bus.h"
#include "pc/machine/console.h"
#include "pc/machine/memory.h"
#include "pc/machine/romfont.h"
#include "pc/machine/timer.h"
#include "pc/machine/vga.h"
#include "pc/machine/video.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

// The registers are a local copy, so whatever the call returns in them is dropped; tests look at
// the cursor and the screen instead.
void Bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int10(r);
}

// AH=02h takes the row in DH and the column in DL, on page 0: column 5, row 3 is sent as DX =
// 0305h.
void SetCursor(int column, int row) { Bios(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column)); }
void Tty(uint8_t c, uint8_t colour = 7) { Bios(static_cast<uint16_t>(0x0E00 | c), colour); }
void Type(const std::string& text) {
  for (char c : text) Tty(static_cast<uint8_t>(c));
}

struct Place {
  int column, row;
  bool operator==(const Place& o) const { return column == o.column && row == o.row; }
};
std::ostream& operator<<(std::ostream& out, const Place& p) { return out << "(" << p.column << "," << p.row << ")"; }

Place Cursor() {
  Place p{};
  pc::CursorPosition(&p.column, &p.row);
  return p;
}

// A cell is two bytes, the character and then its attribute, in rows of 80: column 5, row 3 starts
// at byte (3 * 80 + 5) * 2 = 490. This holds for the text mode only.
uint8_t* Cell(int column, int row) { return pc::TextMemory() + (row * 80 + column) * 2; }

std::string RowText(int row, int columns = 80) {
  std::string s;
  for (int c = 0; c < columns; ++c) s += static_cast<char>(*Cell(c, row));
  return s;
}

// Each row's first cell holds a letter of its own, in attribute 0x10 + row.
void FillRows() {
  for (int row = 0; row < 25; ++row)
    for (int c = 0; c < 80; ++c) {
      Cell(c, row)[0] = static_cast<uint8_t>('a' + row);
      Cell(c, row)[1] = static_cast<uint8_t>(0x10 + row);
    }
}


// The tests count on SetUp for a text screen of blanks in attribute 7 with nothing left over from
// the test before.
class Teletype : public ::testing::Test {
 protected:
  void SetUp() override { pc::SetAdapter(pc::Adapter::kVga); }
};

// ---- Text modes ----

TEST_F(Teletype, WritesAtTheCursorKeepingTheAttributeAndMovesOn) {
  SetCursor(5, 3);
  // Only the first of the two cells gets an attribute of its own, so the checks below tell keeping
  // an attribute from writing a fixed one: 1Eh stays in one cell and 07h in the next.
  Cell(5, 3)[1] = 0x1E;
  Type("AB");
  EXPECT_EQ(RowText(3, 8), "     AB ");
  EXPECT_EQ(Cell(5, 3)[1], 0x1E);
  EXPECT_EQ(Cell(6, 3)[1], 0x07);
  EXPECT_EQ(Cursor(), (Place{7, 3}));
  // The BIOS data area keeps the position as one word, row in the high byte and column in the low
  // one: 0307h here.
  EXPECT_EQ(pc::BdaWord(pc::kBdaCursorPositions), 3 << 8 | 7);
}

TEST_F(Teletype, ControlCodesMoveTheCursorAsOnAPc) {
  struct Case {
    const char* name;
    uint8_t code;
    Place from, to;
  } cases[] = {
      {"CR", '\r', {10, 4}, {0, 4}},  {"LF", '\n', {10, 4}, {10, 5}}, {"BS", '\b', {10, 4}, {9, 4}},
      {"BS at the left edge", '\b', {0, 4}, {0, 4}}, {"BEL", '\a', {10, 4}, {10, 4}},
  };
  for (const Case& c : cases) {
    pc::SetAdapter(pc::Adapter::kVga);
    SetCursor(c.from.column, c.from.row);
    Tty(c.code);
    EXPECT_EQ(Cursor(), c.to) << c.name;
    EXPECT_EQ(RowText(4), std::string(80, ' ')) << c.name << " writes nothing";
  }
}

TEST_F(Teletype, BellSounds) {
  // Tones pile up in a list shared by the tests, so it is emptied before the count of one can mean
  // anything.
  pc::ClearPlayedTones();
  Tty('\a');
  ASSERT_EQ(pc::PlayedTones().size(), 1u);
  EXPECT_NEAR(pc::PlayedTones()[0].frequency_hz, 896, 2);
  EXPECT_GE(pc::PlayedTones()[0].duration_ms, 100u);
  EXPECT_EQ(pc::SpeakerFrequency(), 0u);
}

TEST_F(Teletype, WrapsAtColumn80) {
  SetCursor(79, 2);
  // X fills the last column, which takes the cursor to column 0 of row 3, and Y is written there.
  Type("XY");
  EXPECT_EQ(*Cell(79, 2), 'X');
  EXPECT_EQ(*Cell(0, 3), 'Y');
  EXPECT_EQ(Cursor(), (Place{1, 3}));
}

TEST_F(Teletype, ScrollsUpFromTheBottomLine) {
  struct Case {
    const char* name;
    Place from;
    std::string text;
    Place to;
  } cases[] = {
      {"LF on row 25", {7, 24}, "\n", {7, 24}},
      {"a character in the last cell", {79, 24}, "Z", {0, 24}},
  };
  for (const Case& c : cases) {
    pc::SetAdapter(pc::Adapter::kVga);
    FillRows();
    SetCursor(c.from.column, c.from.row);
    Type(c.text);
    EXPECT_EQ(Cursor(), c.to) << c.name;
    EXPECT_EQ(*Cell(0, 0), 'b') << c.name;
    EXPECT_EQ(Cell(0, 0)[1], 0x11) << c.name;
    EXPECT_EQ(*Cell(0, 23), 'y') << c.name;
    EXPECT_EQ(RowText(24), std::string(80, ' ')) << c.name;
    // The new line takes the attribute of the cell the cursor was on.
    EXPECT_EQ(Cell(40, 24)[1], 0x10 + 24) << c.name;
  }
  // Depends on the order of the cases: the last one wrote Z into the bottom right cell, and the
  // scroll then carried it up to row 23.
  EXPECT_EQ(*Cell(79, 23), 'Z');
}

TEST_F(Teletype, WriteCharactersRepeatsFromTheCursorWhichStays) {
  SetCursor(78, 0);
  // Three copies from column 78 fill columns 78 and 79 and go on in column 0 of the next row.
  Bios(0x0900 | 'Z', 0x004F, 3);
  EXPECT_EQ(RowText(0).substr(78), "ZZ");
  EXPECT_EQ(*Cell(0, 1), 'Z');
  EXPECT_EQ(Cell(78, 0)[1], 0x4F);
  EXPECT_EQ(Cell(0, 1)[1], 0x4F);
  EXPECT_EQ(*Cell(1, 1), ' ');
  EXPECT_EQ(Cursor(), (Place{78, 0}));
  // AH=0Ah keeps the attributes.
  SetCursor(0, 1);
  // The colour 70h passed here must have no effect: the first cell keeps the 4Fh that Z left in it
  // and the second its 07h.
  Bios(0x0A00 | 'q', 0x0070, 2);
  EXPECT_EQ(RowText(1, 3), "qq ");
  EXPECT_EQ(Cell(0, 1)[1], 0x4F);
  EXPECT_EQ(Cell(1, 1)[1], 0x07);
  // The last cell of the screen ends it.
  SetCursor(79, 24);
  // Of 500 copies only one has room. The rest must neither go round to the top of the screen nor
  // scroll it.
  Bios(0x0900 | 'E', 0x0007, 500);
  EXPECT_EQ(*Cell(79, 24), 'E');
  EXPECT_EQ(*Cell(0, 0), ' ');
}

TEST_F(Teletype, ScrollWindowMovesOnlyTheWindow) {
  struct Case {
    const char* name;
    uint16_t ax;
    int row2, row5;  // letters found in column 10 of rows 2 and 5 afterwards, 0: blank
  } cases[] = {
      {"up 1", 0x0601, 'd', 0},
      {"down 1", 0x0701, 0, 'e'},
      {"up 2", 0x0602, 'e', 0},
      {"clear", 0x0600, 0, 0},
      {"more lines than the window", 0x0609, 0, 0},
  };
  for (const Case& c : cases) {
    pc::SetAdapter(pc::Adapter::kVga);
    FillRows();
    // BH is the attribute for blanked lines, CX the top left corner (row 2, column 10) and DX the
    // bottom right (row 5, column 20), both inside the window. Its rows hold c, d, e, f, so up 1
    // leaves d in row 2, and down 1 leaves e in row 5. A count of 0, or one above the four rows,
    // blanks it all.
    Bios(c.ax, 0x3000, 2 << 8 | 10, 5 << 8 | 20);
    for (auto [row, letter] : {std::pair{2, c.row2}, std::pair{5, c.row5}}) {
      uint8_t* cell = Cell(10, row);
      if (letter) {
        EXPECT_EQ(cell[0], letter) << c.name << " row " << row;
      } else {
        EXPECT_EQ(cell[0], ' ') << c.name << " row " << row;
        EXPECT_EQ(cell[1], 0x30) << c.name << " row " << row;
      }
    }
    EXPECT_EQ(*Cell(9, 2), 'c') << c.name << ": left of the window";
    EXPECT_EQ(*Cell(21, 5), 'f') << c.name << ": right of the window";
    EXPECT_EQ(*Cell(10, 1), 'b') << c.name << ": above the window";
    EXPECT_EQ(*Cell(10, 6), 'g') << c.name << ": below the window";
  }
}

// ---- Graphics modes ----

struct GraphicsMode {
  uint8_t mode;
  int cell_height;
  int rows;
  // The colour a pixel drawn in `colour` reads as: mode 6 knows only bit 0.
  int Shown(int colour) const { return mode != 6 ? colour : (colour & 1) ? 15 : 0; }
};
// Height times rows gives the scan lines: 200, 350 and 480. Two later tests pick mode 12h as entry
// 2, so the order matters.
constexpr GraphicsMode kGraphicsModes[] = {{6, 8, 25}, {0x10, 14, 25}, {0x12, 16, 30}};

// The cell at (column, row) shows glyph `code` of the mode's font in `fg` on `bg`.
void ExpectGlyph(const GraphicsMode& m, int column, int row, uint8_t code, int fg, int bg) {
  // The ASSERTs here leave only this helper; the calling test goes on, and the message names the
  // mode, glyph and pixel.
  std::vector<uint8_t> colours;
  int width = 0, height = 0;
  ASSERT_TRUE(pc::RenderColours(colours, &width, &height));
  const uint8_t* glyph = pc::RomFont(m.cell_height) + code * m.cell_height;
  for (int y = 0; y < m.cell_height; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bit 7 of a font byte is the leftmost pixel, hence the shift by 7 - x.
      int want = (glyph[y] >> (7 - x) & 1) ? fg : bg;
      ASSERT_EQ(colours[(row * m.cell_height + y) * width + column * 8 + x], want)
          << "mode " << int(m.mode) << " glyph " << int(code) << " pixel " << x << "," << y;
    }
}

void FillScreen(const GraphicsMode& m, int colour) {
  for (int row = 0; row < m.rows; ++row) {
    // Function 09h does not move the cursor, so each row is addressed anew. Afterwards the cursor
    // stands on the last row, and callers must place it themselves.
    SetCursor(0, row);
    Bios(0x09DB, static_cast<uint16_t>(colour), 80);  // █
  }
}

TEST_F(Teletype, DrawsTheFontIntoTheCursorsCell) {
  for (const GraphicsMode& m : kGraphicsModes) {
    Bios(m.mode);
    // The filled screen shows two faults that a black one would hide: a glyph spilling into the
    // cells beside it, and old pixels left standing between its strokes.
    FillScreen(m, 9);
    SetCursor(3, 2);
    Tty('A', 11);
    ExpectGlyph(m, 3, 2, 'A', m.Shown(11), 0);
    ExpectGlyph(m, 2, 2, 0xDB, m.Shown(9), 0);
    ExpectGlyph(m, 4, 2, 0xDB, m.Shown(9), 0);
    EXPECT_EQ(Cursor(), (Place{4, 2})) << int(m.mode);
    // A glyph of the control codes too.
    Tty(0x03, 13);
    ExpectGlyph(m, 4, 2, 0x03, m.Shown(13), 0);
  }
}

TEST_F(Teletype, BitSevenOfTheColourDrawsByXor) {
  for (const GraphicsMode& m : kGraphicsModes) {
    Bios(m.mode);
    FillScreen(m, 5);
    SetCursor(0, 1);
    // 8Fh is colour 15 with bit 7 set. On colour 5 the lit pixels become 5 ^ 15 = 10 and the
    // others stay 5; writing the same glyph again turns 10 back into 5, so the full block returns.
    Bios(0x0900 | 'W', 0x8F, 1);
    int back = m.Shown(5);
    ExpectGlyph(m, 0, 1, 'W', m.Shown(5 ^ 15), back);
    Bios(0x0900 | 'W', 0x8F, 1);
    ExpectGlyph(m, 0, 1, 0xDB, back, 0);
  }
}

TEST_F(Teletype, LeavesTheGraphicsControllerAsTheProgramSetIt) {
  Bios(0x12);
  // The low byte of the word is the register number and the high byte its value. Left in force,
  // these would limit drawing to four pixels of each byte and force colour 12, so the BIOS must
  // set its own values to draw a whole block in colour 10, then put these back.
  pc::OutWord(0x3CE, 0x0F08);  // Bit Mask
  pc::OutWord(0x3CE, 0x0C00);  // Set/Reset
  pc::OutWord(0x3CE, 0x0F01);  // Enable Set/Reset
  Tty(0xDB, 10);
  ExpectGlyph(kGraphicsModes[2], 0, 0, 0xDB, 10, 0);
  pc::OutByte(0x3CE, 8);
  EXPECT_EQ(pc::InByte(0x3CF), 0x0F);
  pc::OutByte(0x3CE, 0);
  EXPECT_EQ(pc::InByte(0x3CF), 0x0C);
}

TEST_F(Teletype, GraphicsScreensScrollByACharacterRow) {
  for (const GraphicsMode& m : kGraphicsModes) {
    Bios(m.mode);
    SetCursor(5, m.rows - 1);
    Tty('M', 7);
    SetCursor(5, 1);
    Tty('N', 7);
    SetCursor(0, m.rows - 1);
    Tty('\n');
    EXPECT_EQ(Cursor(), (Place{0, m.rows - 1})) << int(m.mode);
    int fg = m.Shown(7);
    ExpectGlyph(m, 5, m.rows - 2, 'M', fg, 0);
    ExpectGlyph(m, 5, 0, 'N', fg, 0);
    ExpectGlyph(m, 5, m.rows - 1, ' ', fg, 0);
    // A window scrolled down in colour 2 (mode 6: lit).
    Bios(0x0701, 0x0200, 0 << 8 | 5, 1 << 8 | 5);
    // The line feed had taken N from row 1 to row 0; the window, column 5 of rows 0 and 1, brings
    // it down again.
    ExpectGlyph(m, 5, 1, 'N', fg, 0);
    ExpectGlyph(m, 5, 0, 0xDB, m.Shown(2), 0);
  }
}

// ---- The DOS console ----

TEST_F(Teletype, StandardOutputAppearsOnTheTextScreen) {
  SetCursor(0, 0);
  testing::internal::CaptureStdout();
  pc::WriteStandardOutput("Hi\n\x80\xAF there\nx\ty\t\tz");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Hi\nАп there\nx\ty\t\tz");
  EXPECT_EQ(RowText(0, 4), "Hi  ");
  EXPECT_EQ(RowText(1, 9), "\x80\xAF there ");
  // The host's output keeps the tabs, while the screen moves to the next multiple of 8: y lands in
  // column 8, two more tabs lead through 16 to 24, and z leaves the cursor at 25.
  EXPECT_EQ(RowText(2, 26), "x       y               z ");
  EXPECT_EQ(Cursor(), (Place{25, 2}));
}

TEST_F(Teletype, StandardOutputIsDrawnOverAGraphicsPicture) {
  const GraphicsMode& m = kGraphicsModes[2];
  Bios(m.mode);
  FillScreen(m, 1);
  SetCursor(0, 0);
  testing::internal::CaptureStdout();
  pc::WriteStandardOutput("\n *** X ***\n");
  testing::internal::GetCapturedStdout();
  // The text starts with a line feed, so row 0 keeps the picture, and so does column 11, just past
  // the ten characters of the message.
  ExpectGlyph(m, 0, 0, 0xDB, 1, 0);
  ExpectGlyph(m, 1, 1, '*', 7, 0);
  ExpectGlyph(m, 5, 1, 'X', 7, 0);
  ExpectGlyph(m, 11, 1, 0xDB, 1, 0);
  EXPECT_EQ(Cursor(), (Place{0, 2}));
}

// A viewer's format error printed over the part of the drawing it made.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

bool ReadPng(const std::string& path, Png* png) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set between the two calls: it makes libpng convert to three bytes a pixel,
  // and PNG_IMAGE_SIZE below works from it.
  image.format = PNG_FORMAT_RGB;
  png->width = static_cast<int>(image.width);
  png->height = static_cast<int>(image.height);
  png->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, png->rgb.data(), 0, nullptr) != 0;
}

// Cell (column, row) of 8 x 16 shows `code` in `fg` on black.
void ExpectCell(const Png& png, int column, int row, uint8_t code, uint32_t fg, const char* program) {
  const uint8_t* glyph = pc::RomFont(16) + code * 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(png.At(column * 8 + x, row * 16 + y), (glyph[y] >> (7 - x) & 1) ? fg : 0u)
          << program << " cell " << column << "," << row << " pixel " << x << "," << y;
}

TEST(TeletypeProgram, AFormatErrorAppearsOverThePicture) {
  testing_support::ScratchDir dir;
  vdwrite::Drawing d;
  ASSERT_TRUE(vdwrite::NewHeader(d, 479, 2, "SYS", "PIC"));
  vdwrite::Colour(d, 14);
  vdwrite::Move(d, 0, 23000);
  vdwrite::Line(d, 31999, 23000);
  vdwrite::Word(d, 32017);
  ASSERT_TRUE(vdwrite::WriteFile(d, dir / "broken.vd"));
  constexpr uint32_t kGrey = 0xAAAAAA, kYellow = 0xFFFF55;
  for (const char* program : {"vdshow/vdshow", "vdquick/vdquick"}) {
    auto r = testing_support::Run({testing_support::BuiltProgram(program), "broken.vd"}, dir.path(),
                                  {"VD_SCREEN=none", "VD_SNAPSHOT=shot.png", "VD_ADAPTER=vga"});
    EXPECT_EQ(r.status, 3) << program;
    Png png;
    ASSERT_TRUE(ReadPng(dir / "shot.png", &png)) << program;
    ASSERT_EQ(png.height, 480);
    // "vdshow: broken.vd: ..." from the top-left corner, where the mode switch
    // left the cursor.
    const int message = static_cast<int>(std::string(program).find('/') + std::string(": broken.vd: ").size());
    ExpectCell(png, 0, 0, 'v', kGrey, program);
    ExpectCell(png, message - 2, 0, ':', kGrey, program);
    ExpectCell(png, message, 0, 0x8D /* Н */, kGrey, program);
    // The abnormal end follows on the next line.
    ExpectCell(png, 0, 1, 'A', kGrey, program);
    EXPECT_EQ(png.At(320, 460), kYellow) << program << ": the picture stays";
  }
}

}  // namespace
