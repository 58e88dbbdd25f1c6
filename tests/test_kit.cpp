/*
 * Drives the kit's text-screen routines, menus, input fields, buttons and key reading with
 * scripted keys, and compares the machine's screen, speaker and clock with exact values. A typical
 * test fills the screen, keeps a copy, queues keys with Type, calls a kit function and looks at
 * cells, cursor and result. Type takes stages: when one stage's keys are used up, a picture goes
 * into hand.pictures and the next stage is pressed, so an empty first stage shows the state before
 * any key. The screen-saver tests at the end replace this hand with IdleWait, which presses keys
 * by the machine's clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kit/bios.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "pc/base/codepage.h"
#include "tests/kit_harness.h"
#include "tests/support.h"

namespace {

using kit_harness::AllAttributes;
using kit_harness::AttrAt;
using kit_harness::CharAt;
using kit_harness::FillScreen;
using kit_harness::hand;
using kit_harness::KitTest;
using kit_harness::Screen;
using kit_harness::TextAt;
using kit_harness::Type;
using kit_harness::WholeScreen;

// Frame characters in CP866.
constexpr uint8_t kH = 196, kV = 179, kTL = 218, kTR = 191, kBL = 192, kBR = 217;
constexpr uint8_t kDH = 205, kDV = 186, kDTL = 201, kDTR = 187, kDBL = 200, kDBR = 188;

// ---- Cells, texts and rectangles ----

using Cells = KitTest;

// Cells run on through the rows, so a text at column 79 puts two characters into its row and goes
// on at column 1 of the next. Row 25 has no next row, so of "xyz" only "xy" is stored.
TEST_F(Cells, TextRunsOnIntoTheNextRowButNeverPastTheScreen) {
  PutText("abcd", 79, 3, 0x1F);
  EXPECT_EQ(TextAt(79, 3, 2), "ab");
  EXPECT_EQ(TextAt(1, 4, 2), "cd");
  EXPECT_EQ(AttrAt(2, 4), 0x1F);
  PutText("xyz", 79, 25, 0x4F);
  EXPECT_EQ(TextAt(79, 25, 2), "xy");
  PutCell('!', 81, 25, 0x4F);
  PutCell('!', 0, 1, 0x4F);
  // Columns -5 to 0 lie before the first cell and take the six letters of "before"; the blank
  // after them lands at column 1.
  PutText("before the screen", -5, 1, 0x4F);
  EXPECT_EQ(TextAt(1, 1, 11), " the screen");  // only the cells on the screen are written
  // The guard past the screen is checked when every test ends.
}

TEST_F(Cells, RectanglesAreSavedRowByRowAndRestoredExactly) {
  FillScreen();
  const Screen before = WholeScreen();
  // Columns 10 to 20 are 11 cells and rows 5 to 8 are four, at two bytes a cell: 88 bytes. The
  // caller owns the buffer, and SaveRect gets no size to check it against.
  std::vector<uint8_t> saved(11 * 4 * 2);
  SaveRect(10, 5, 20, 8, saved.data());
  EXPECT_EQ(saved[0], CharAt(10, 5));
  EXPECT_EQ(saved[1], AttrAt(10, 5));
  // The character comes before the attribute and rows follow without gaps: row 6 starts at byte
  // 22, and byte 87, the last, is the attribute of (20, 8).
  EXPECT_EQ(saved[11 * 2], CharAt(10, 6));
  EXPECT_EQ(saved[11 * 2 * 4 - 1], AttrAt(20, 8));
  // The box is larger than the saved rectangle on all four sides, so its corner at (8, 4) can show
  // that RestoreRect writes nothing beyond the rectangle.
  DrawBox(8, 4, 22, 9, kBoxFill, 0x1F);
  EXPECT_NE(WholeScreen(), before);
  // Only the rectangle comes back: the rest of the box stays.
  RestoreRect(10, 5, 20, 8, saved.data());
  EXPECT_EQ(TextAt(before, 10, 5, 11), TextAt(10, 5, 11));
  EXPECT_EQ(CharAt(8, 4), kTL);
}

// Lines are counted as newlines plus one, so an empty text has one line and "ends\n" has two.
// TrimBlanks takes spaces off both ends, but a newline at the end stays, and a text of nothing but
// spaces becomes empty.
TEST(TextHelpers, LinesAndBlanks) {
  struct Case {
    std::string text;
    int lines, longest;
    std::string trimmed;
  } cases[] = {
      {"", 1, 0, ""},
      {"one", 1, 3, "one"},
      {"  two words  ", 1, 13, "two words"},
      {"a\nlonger line\nb", 3, 11, "a\nlonger line\nb"},
      {"ends\n", 2, 4, "ends\n"},
      {"     ", 1, 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountLines(c.text), c.lines) << c.text;
    EXPECT_EQ(LongestLine(c.text), c.longest) << c.text;
    // TrimBlanks changes its argument in place, so it works on a copy of the constant case.
    std::string t = c.text;
    TrimBlanks(t);
    EXPECT_EQ(t, c.trimmed) << c.text;
  }
}

// ---- Boxes ----

using Boxes = KitTest;

// The margins are part of what DrawBox writes: for a frame from column 10 to 20 it also blanks
// columns 9 and 21. Without kBoxFill the 9 by 3 cells inside keep both character and attribute.
TEST_F(Boxes, SingleFrameWithMarginsLeavesTheInsideAlone) {
  FillScreen();
  const Screen before = WholeScreen();
  DrawBox(10, 5, 20, 9, 0, 0x1F);
  EXPECT_EQ(CharAt(10, 5), kTL);
  EXPECT_EQ(CharAt(20, 5), kTR);
  EXPECT_EQ(CharAt(10, 9), kBL);
  EXPECT_EQ(CharAt(20, 9), kBR);
  EXPECT_EQ(TextAt(11, 5, 9), std::string(9, static_cast<char>(kH)));
  EXPECT_EQ(TextAt(11, 9, 9), std::string(9, static_cast<char>(kH)));
  for (int y = 5; y <= 9; ++y) {
    if (y > 5 && y < 9) {
      EXPECT_EQ(CharAt(10, y), kV);
      EXPECT_EQ(CharAt(20, y), kV);
      EXPECT_EQ(TextAt(before, 11, y, 9), TextAt(11, y, 9)) << "inside, row " << y;
      EXPECT_EQ(AttrAt(11, y), AttrAt(before, 11, y));
    }
    EXPECT_EQ(CharAt(9, y), ' ') << "left margin, row " << y;
    EXPECT_EQ(CharAt(21, y), ' ') << "right margin, row " << y;
    EXPECT_EQ(AttrAt(9, y), 0x1F);
    EXPECT_EQ(AttrAt(21, y), 0x1F);
  }
  EXPECT_TRUE(AllAttributes(WholeScreen(), 10, 5, 11, 0x1F));
  EXPECT_TRUE(AllAttributes(WholeScreen(), 10, 9, 11, 0x1F));
  // Nothing outside the margins changes.
  for (auto [x, y] : {std::pair{8, 5}, {22, 7}, {15, 4}, {15, 10}})
    EXPECT_EQ(AttrAt(x, y), AttrAt(before, x, y)) << x << "," << y;
}

TEST_F(Boxes, DoubleFrameFilledWithAShadowThatDimsWhatIsUnder) {
  FillScreen();
  // Attributes under the shadow, and what the shadow makes of them.
  const std::pair<uint8_t, uint8_t> dims[] = {{0x1F, 0x07}, {0x4E, 0x06}, {0x70, 0x08},
                                              {0xCF, 0x07}, {0x07, 0x08}, {0x08, 0x00}};
  // The shadow lies two columns right of the frame, beyond the margin, and one row below it. These
  // cells are its ends, its corner and points between: column 22 from row 6 down, row 10 from
  // column 10 on.
  const std::pair<int, int> under[] = {{22, 6}, {22, 9}, {10, 10}, {15, 10}, {21, 10}, {22, 10}};
  // Known attributes go down before the box is drawn. In these pairs the background is dropped, a
  // bright colour loses its brightness bit (0x4E gives 0x06), and a colour below 8 becomes 0x08,
  // as 0x70 and 0x07 do.
  for (int i = 0; i < 6; ++i) PutCell('s', under[i].first, under[i].second, dims[i].first);
  const Screen before = WholeScreen();
  DrawBox(10, 5, 20, 9, kBoxDouble | kBoxFill | kBoxShadow, 0x1F);
  EXPECT_EQ(CharAt(10, 5), kDTL);
  EXPECT_EQ(CharAt(20, 5), kDTR);
  EXPECT_EQ(CharAt(10, 9), kDBL);
  EXPECT_EQ(CharAt(20, 9), kDBR);
  EXPECT_EQ(CharAt(15, 5), kDH);
  EXPECT_EQ(CharAt(10, 7), kDV);
  for (int y = 6; y <= 8; ++y) {
    EXPECT_EQ(TextAt(11, y, 9), std::string(9, ' '));
    EXPECT_TRUE(AllAttributes(WholeScreen(), 11, y, 9, 0x1F));
  }
  for (int i = 0; i < 6; ++i) {
    auto [x, y] = under[i];
    EXPECT_EQ(CharAt(x, y), 's') << "the shadow keeps the characters";
    EXPECT_EQ(AttrAt(x, y), dims[i].second) << x << "," << y;
  }
  // The shadow starts a row down and stops at the frame's left column.
  EXPECT_EQ(AttrAt(22, 5), AttrAt(before, 22, 5));
  EXPECT_EQ(AttrAt(9, 10), AttrAt(before, 9, 10));
  // Column 23 is untouched: the right shadow is a single column wide.
  EXPECT_EQ(AttrAt(23, 8), AttrAt(before, 23, 8));
}

// The frame is pulled in from 1 and 81 to columns 2 and 79, because the margins at 1 and 80 must
// fit on the screen too.
TEST_F(Boxes, AreKeptOnTheScreen) {
  FillScreen();
  const Screen before = WholeScreen();
  DrawBox(1, 3, 81, 25, kBoxShadow, 0x1F);
  EXPECT_EQ(CharAt(2, 3), kTL) << "a box from column 1 is drawn from column 2";
  EXPECT_EQ(CharAt(1, 3), ' ');
  EXPECT_EQ(AttrAt(1, 3), 0x1F);
  EXPECT_EQ(CharAt(79, 3), kTR);
  EXPECT_EQ(CharAt(80, 25), ' ');
  EXPECT_EQ(CharAt(79, 25), kBR);
  // A shadowed box reaching row 25 gets no bottom shadow; the right one is off the screen.
  FillScreen();
  // With the right edge at 30 the shadow falls in column 32 from row 21 on, so this cell goes from
  // 0x1F to 0x07. The comparison of row 20 with `before` relies on FillScreen painting the same
  // picture each time.
  PutCell('s', 32, 21, 0x1F);
  DrawBox(10, 20, 30, 25, kBoxShadow, 0x1F);
  EXPECT_EQ(CharAt(10, 25), kBL);
  EXPECT_EQ(AttrAt(32, 21), 0x07);
  EXPECT_EQ(AttrAt(32, 20), AttrAt(before, 32, 20));
}

// The time is read from the machine's own clock and compared to the millisecond: 2000 / 9 gives
// 222, half of that is 111, and 2 more make 113.
TEST_F(Boxes, OpeningAnimationWaitsLongerForSmallBoxes) {
  uint64_t start = pc::MachineMs();
  DrawBox(20, 10, 24, 14, kBoxAnimate, 0x1F);
  // One frame, (21,11)-(23,13), then a wait of (2000 / (3 * 3)) / 2 + 2 ms.
  EXPECT_EQ(pc::MachineMs() - start, 113u);
  // Boxes one column wide have no area: each frame waits the shortest time
  // (the formula would divide by zero or wait for ever).
  for (int x2 : {10, 11}) {
    start = pc::MachineMs();
    DrawBox(10, 5, x2, 20, kBoxAnimate, 0x1F);
    EXPECT_EQ(pc::MachineMs() - start, 12u) << "six frames of 2 ms, x2 " << x2;
  }
}

TEST_F(Boxes, OpeningAnimationLeavesNothingBehindAFilledBox) {
  FillScreen();
  DrawBox(5, 3, 60, 20, kBoxFill | kBoxShadow, 0x2F);
  const Screen plain = WholeScreen();
  FillScreen();
  const uint64_t start = pc::MachineMs();
  DrawBox(5, 3, 60, 20, kBoxFill | kBoxShadow | kBoxAnimate, 0x2F);
  // Proves that the animation ran at all; without it the equal pictures below would say nothing
  // about the frames it draws.
  EXPECT_GT(pc::MachineMs(), start);
  EXPECT_EQ(WholeScreen(), plain);
}

// ---- The message window ----

using Windows = KitTest;

// Each line is centred on its own in the 15 inner columns from 34: "Writing" leaves 8 blanks, so
// it starts 4 in, at 38, and the 13-character line starts 1 in, at 35. The footer is written over
// the bottom frame from its first inner column.
TEST_F(Windows, CentredWithFooterAndTheAreaUnderItGivenBack) {
  FillScreen();
  // A marked cell two columns right of the frame to come. It lets the shadow be checked (0x9C
  // becomes 0x04), and its return at the end proves that the shadow belongs to the saved area.
  PutCell('s', 51, 11, 0x9C);
  const Screen before = WholeScreen();
  MessageWindow("Writing\nthe plot file", 0x2F, kWindowSave | kWindowFooter, "Esc");
  // Width 13 + 2 = 15, height 4: columns 33..49, rows 10..15.
  EXPECT_EQ(CharAt(33, 10), kTL);
  EXPECT_EQ(CharAt(49, 10), kTR);
  EXPECT_EQ(CharAt(33, 15), kBL);
  EXPECT_EQ(CharAt(49, 15), kBR);
  EXPECT_EQ(CharAt(32, 12), ' ');
  EXPECT_EQ(CharAt(50, 12), ' ');
  EXPECT_EQ(AttrAt(51, 11), 0x04) << "shadow";
  EXPECT_EQ(TextAt(34, 15, 3), "Esc");
  EXPECT_EQ(TextAt(38, 12, 7), "Writing");
  EXPECT_EQ(TextAt(35, 13, 13), "the plot file");
  EXPECT_EQ(AttrAt(38, 12), 0x2F);
  EXPECT_EQ(TextAt(34, 11, 15), std::string(15, ' '));
  // A null text closes the window: the saved area, margins and shadow included, goes back to the
  // screen.
  MessageWindow(nullptr, 0, 0, nullptr);
  EXPECT_EQ(WholeScreen(), before);
}

// There is one slot for the area under a window, not a stack: the second save replaces the first.
// Closing once uncovers the first window, and closing again changes nothing, so the first window
// can no longer be removed this way.
TEST_F(Windows, OnlyTheLastSavedAreaComesBack) {
  FillScreen();
  const Screen before = WholeScreen();
  MessageWindow("first", 0x2F, kWindowSave, nullptr);
  const Screen with_first = WholeScreen();
  MessageWindow("a second and wider text", 0x1F, kWindowSave, nullptr);
  MessageWindow(nullptr, 0, 0, nullptr);
  EXPECT_EQ(WholeScreen(), with_first);
  MessageWindow(nullptr, 0, 0, nullptr);  // the slot is empty now
  EXPECT_EQ(WholeScreen(), with_first);
  // A window that saved nothing restores nothing.
  FillScreen();
  MessageWindow("unsaved", 0x2F, 0, nullptr);
  const Screen with_unsaved = WholeScreen();
  MessageWindow(nullptr, 0, 0, nullptr);
  EXPECT_EQ(WholeScreen(), with_unsaved);
  // Makes sure that the unsaved window did draw something, so the equality above does not compare
  // two untouched screens.
  EXPECT_NE(with_unsaved, before);
}

// A line of 100 characters cannot fit into 80 columns, so the window and its saved area have to be
// limited in the same way; otherwise the cells given back would not match the ones drawn over.
TEST_F(Windows, AWindowWiderThanTheScreenStaysInTextMemory) {
  FillScreen();
  const Screen before = WholeScreen();
  const std::string wide(100, 'w');
  MessageWindow(wide.c_str(), 0x2F, kWindowSave | kWindowFooter, "footer");
  MessageWindow(nullptr, 0, 0, nullptr);
  EXPECT_EQ(WholeScreen(), before);
}

// ---- Menus ----

using Menus = KitTest;

const std::vector<std::string> kThreeItems = {"One", "Second", "Three"};

// The item width is the longest label plus one, and labels are padded to it, so the highlight
// covers 7 cells whichever item is selected. The frame follows from it: 7 + 7 + 1 = 15 for the
// right column and 5 + 3 + 1 = 9 for the bottom row.
TEST_F(Menus, FrameAndItemsWithTheSelectionHighlighted) {
  DrawMenu(kThreeItems, 7, 5, 1, 0x1F, 0x30, true);
  // Width 6 + 1: the frame from column 7 to 15, rows 5 to 9.
  EXPECT_EQ(CharAt(7, 5), kDTL);
  EXPECT_EQ(CharAt(15, 5), kDTR);
  EXPECT_EQ(CharAt(7, 9), kDBL);
  EXPECT_EQ(CharAt(15, 6), kDV);
  EXPECT_EQ(AttrAt(17, 7), 0x08) << "shadow";
  EXPECT_EQ(TextAt(8, 6, 7), "One    ");
  EXPECT_EQ(TextAt(8, 7, 7), "Second ");
  EXPECT_EQ(TextAt(8, 8, 7), "Three  ");
  EXPECT_TRUE(AllAttributes(WholeScreen(), 8, 6, 7, 0x1F));
  EXPECT_TRUE(AllAttributes(WholeScreen(), 8, 7, 7, 0x30));
  EXPECT_TRUE(AllAttributes(WholeScreen(), 8, 8, 7, 0x1F));
  // Redrawing only the items moves the highlight and leaves the frame.
  PutCell('#', 7, 5, 0x1F);
  // With false as the last argument the frame is not drawn again, so the '#' set on its corner
  // survives while the items are rewritten.
  DrawMenu(kThreeItems, 7, 5, 2, 0x1F, 0x30, false);
  EXPECT_EQ(CharAt(7, 5), '#');
  EXPECT_TRUE(AllAttributes(WholeScreen(), 8, 7, 7, 0x1F));
  EXPECT_TRUE(AllAttributes(WholeScreen(), 8, 8, 7, 0x30));
}

// A right edge at 78 leaves column 79 for the margin and 80 for the shadow, and a bottom edge at
// 24 leaves row 25 for the shadow.
TEST_F(Menus, MoveLeftAndUpToFit) {
  DrawMenu(kThreeItems, 75, 22, 0, 0x1F, 0x30, true);
  // x + 7 + 1 > 78 gives x = 77 - 7; y + 3 + 1 > 24 gives y = 23 - 3.
  EXPECT_EQ(CharAt(70, 20), kDTL);
  EXPECT_EQ(CharAt(78, 24), kDBR);
  EXPECT_EQ(TextAt(71, 21, 3), "One");
}

// MenuKey handles one key for a menu of seven items. A move changes `selected` and gives 0; Enter,
// Esc and Space give their codes and leave it alone; a wrong key gives 0 too but starts a tone of
// 999 Hz.
TEST_F(Menus, KeysMoveTheSelectionAndWrap) {
  struct Case {
    const char* keys;
    int selected_before, selected_after, result;
    bool tone;
  } cases[] = {
      {"Up", 0, 6, 0, false},    {"Down", 6, 0, 0, false},  {"Up", 3, 2, 0, false},
      {"Down", 3, 4, 0, false},  {"Home", 3, 0, 0, false},  {"PgUp", 3, 0, 0, false},
      {"End", 3, 6, 0, false},   {"PgDn", 3, 6, 0, false},  {"Enter", 3, 3, 13, false},
      {"Esc", 3, 3, 27, false},  {"Space", 3, 3, 32, false}, {"x", 3, 3, 0, true},
      {"Left", 3, 3, 0, true},   {"F1", 3, 3, 0, true},
  };
  for (const Case& c : cases) {
    Type({c.keys});
    int selected = c.selected_before;
    EXPECT_EQ(MenuKey(7, selected), c.result) << c.keys;
    EXPECT_EQ(selected, c.selected_after) << c.keys;
    EXPECT_EQ(pc::SpeakerFrequency(), c.tone ? 999u : 0u) << c.keys;
    // The tone is still on when MenuKey returns, so it must be ended here or the next case, which
    // may expect silence, would find it sounding.
    pc::NoSound();
  }
}

// With nothing to choose between, MenuKey answers Enter at once and sets the selection to 0, even
// from an index of 4 that is out of range. The queued Esc stays unread, which the count of 1
// shows.
TEST_F(Menus, OneItemIsChosenWithoutAKey) {
  Type({"Esc"});
  int selected = 4;
  EXPECT_EQ(MenuKey(1, selected), 13);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(pc::ScriptedKeysLeft(), 1u);
  Type({});
}

// A key word keeps the scan code in its high byte and a character in its low byte; a zero low byte
// marks an extended key such as Down.
int DownFromTheHotKeys() { return kScanDown * 256; }

// No key is typed, so the Down that wraps the selection from 2 to 0 can only have come through the
// HotKeys function pointer.
TEST_F(Menus, ReadTheirKeysThroughHotKeys) {
  HotKeys = DownFromTheHotKeys;
  int selected = 2;
  EXPECT_EQ(MenuKey(3, selected), 0);
  EXPECT_EQ(selected, 0);
}

// ---- The input field ----

class Fields : public KitTest {
 protected:
  // Edits `text` in a field at column 10, row 5.
  int Edit(std::string& text, int length, bool marked, const char* keys) {
    // EditLine takes no position; it edits where the cursor stands, so the cursor has to be set
    // before the call.
    PutCursor(10, 5);
    Type({keys});
    return EditLine(text, length, 0x30, 0x70, marked);
  }
};

// On Enter the result is the length up to the last non-blank, taken before the text is trimmed:
// "abc  " gives 3, and " ab" also gives 3 although "ab" is stored. Tab, Up and Down end the edit
// with codes of their own and keep the text, while Esc empties it and editing goes on.
TEST_F(Fields, KeysEditTheText) {
  struct Case {
    const char* text;
    int length;
    bool marked;
    const char* keys;
    int result;
    const char* edited;
  } cases[] = {
      {"", 5, true, "Enter", 0, ""},
      {"abc  ", 5, false, "Enter", 3, "abc"},
      {"abc", 5, true, "x Enter", 1, "x"},                 // typing replaces the offered text
      {"abc", 5, true, "Right x Enter", 4, "axbc"},        // a cursor key first keeps it
      {"abc", 5, true, "End x Enter", 4, "abcx"},
      {"abc", 5, true, "End Home y Enter", 4, "yabc"},
      {"abcde", 5, true, "End x Enter", 6, "abcdex"},     // a full field scrolls on
      {"abcde", 5, true, "Home x Enter", 6, "xabcde"},    // and keeps its last character
      {"abcde", 5, true, "Right Right Right Right Right Right Right x Enter", 6, "abcdex"},
      {"abcdefgh", 5, true, "End Left Left Backspace Enter", 7, "abcdegh"},
      {"abcdefgh", 5, true, "End Home Del Enter", 7, "bcdefgh"},
      {"abc", 5, true, "End Backspace Enter", 2, "ab"},
      {"abc", 5, true, "Backspace Enter", 3, "abc"},      // nothing left of the first cell
      {"abc", 5, true, "Del Enter", 2, "bc"},
      {"abc", 5, true, "Right Right Del Del Enter", 2, "ab"},
      {"abc", 5, true, "Esc n Enter", 1, "n"},
      {"abc", 5, false, "Left Left Enter", 3, "abc"},
      {"abc", 5, true, "F1 PgUp Ins Enter", 3, "abc"},    // other extended keys do nothing
      {"", 3, false, "a b c d Enter", 4, "abcd"},         // a field of three cells
      {"abcdefgh", 5, true, "Enter", 8, "abcdefgh"},      // the whole text, not the field's
      {" ab", 5, true, "Enter", 3, "ab"},                 // counted before trimming
      {"abc", 5, true, "Tab", kEditTab, "abc"},
      {"abc", 5, true, "Up", kEditUp, "abc"},
      {"abc", 5, true, "Down", kEditDown, "abc"},
      {"abc", 5, false, "End я Ctrl+A Enter", 3, "abc"},  // only 32..127 are typed
      {"abc", 5, true, "я Enter", 0, ""},                 // but even those clear a marked field
      {"ab", 5, false, "End ~ Enter", 3, "ab~"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(Edit(text, c.length, c.marked, c.keys), c.result) << c.text << ": " << c.keys;
    EXPECT_EQ(text, c.edited) << c.text << ": " << c.keys;
  }
}

// A text longer than the field scrolls with the position; the first or last
// cell is a mark where it goes on beyond the field.
TEST_F(Fields, ALongTextScrollsWithMarksAtItsEdges) {
  const std::string before(1, '\x11'), after(1, '\x10');
  // The visible part moves just far enough to keep the cursor off the marks. With "abcdefgh" and
  // End, position 8 is shown from character 4 on: the mark covers e, then come f, g, h and a blank
  // for the cursor at 10 + 8 - 4 = 14. After four Rights the part shown starts at character 1, and
  // both edges are marks.
  struct Case {
    const char* text;
    const char* keys;
    std::string shown;
    int cursor_x;
  } cases[] = {
      {"abcdefgh", "", "abcd" + after, 10},
      {"abcdefgh", "End", before + "fgh ", 14},
      {"abcdefgh", "End Home", "abcd" + after, 10},
      {"abcdefgh", "Right Right Right Right", before + "cde" + after, 13},
      {"abcdefgh", "Right Right Right Right Left Left Left", "abcd" + after, 11},
      {"", "a b c d e f g", before + "efg ", 14},
      {"abcdefgh", "End Backspace Backspace Backspace Backspace", "abcd ", 14},
      {"abcdefgh", "Home Del Del Del", "defgh", 10},
      {"abcde", "End", before + "cde ", 14},
      {"abcde", "End Left", before + "cde ", 13},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The picture is taken between the two stages, after the case's keys and before Enter ends the
    // edit and redraws the field.
    Type({c.keys, "Enter"});
    PutCursor(10, 5);
    EditLine(text, 5, 0x30, 0x70, false);
    ASSERT_EQ(hand.pictures.size(), 1u) << c.keys;
    EXPECT_EQ(TextAt(hand.pictures[0].screen, 10, 5, 5), c.shown) << c.text << ": " << c.keys;
    EXPECT_EQ(hand.pictures[0].cursor_x, c.cursor_x) << c.text << ": " << c.keys;
    // Done, the field shows the text's start again.
    const std::string start = text.size() > 5 ? text.substr(0, 4) + after : text + std::string(5 - text.size(), ' ');
    EXPECT_EQ(TextAt(10, 5, 5), start) << c.text << ": " << c.keys;
  }
}

// The longest text is a limit that is kept, not a length to cut to.
TEST_F(Fields, AFullTextTakesNoMoreCharacters) {
  const std::string longest(kFieldTextLimit, 'n');
  for (const char* keys : {"End x Enter", "Home x Enter", "End Backspace y z Enter"}) {
    std::string text = longest;
    // The field is 51 cells wide, but its text may grow to kFieldTextLimit. At that length x is
    // refused at either end; typed at the start, it does not push the last character out.
    EXPECT_EQ(Edit(text, 51, false, keys), kFieldTextLimit) << keys;
    // Backspace frees one place, y fills it and z is refused. The text is one repeated letter, so
    // dropping the first n instead of the last gives the same string.
    EXPECT_EQ(text, std::string(keys).find('y') == std::string::npos ? longest : longest.substr(1) + "y") << keys;
  }
  // A longer text offered is neither cut nor grown.
  const std::string offered(kFieldTextLimit + 10, 'm');
  std::string text = offered;
  EXPECT_EQ(Edit(text, 51, false, "End x Enter"), kFieldTextLimit + 10);
  EXPECT_EQ(text, offered);
}

TEST_F(Fields, ShowTheMarkTheCursorAndTheDoneColour) {
  FillScreen();
  std::string text = "abc";
  PutCursor(10, 5);
  Type({"", "Right", "Enter"});
  // The field is drawn marked until the first key. 0xB0 is the field's 0x30 with the blink bit
  // 0x80 set, and Right both ends the marking and moves the cursor one cell on.
  EXPECT_EQ(EditLine(text, 5, 0x30, 0x70, true), 3);
  ASSERT_EQ(hand.pictures.size(), 2u);
  const auto& marked = hand.pictures[0];
  EXPECT_EQ(TextAt(marked.screen, 10, 5, 5), "abc  ");
  EXPECT_TRUE(AllAttributes(marked.screen, 10, 5, 5, 0xB0)) << "blinking while marked";
  EXPECT_EQ(AttrAt(marked.screen, 15, 5), AttrAt(WholeScreen(), 15, 5)) << "the field is five cells";
  EXPECT_TRUE(marked.cursor_visible);
  EXPECT_EQ(marked.cursor_x, 10);
  EXPECT_EQ(marked.cursor_y, 5);
  const auto& moved = hand.pictures[1];
  EXPECT_TRUE(AllAttributes(moved.screen, 10, 5, 5, 0x30));
  EXPECT_EQ(moved.cursor_x, 11);
  // Done: the field in its done colour, the cursor hidden at its start.
  EXPECT_TRUE(AllAttributes(WholeScreen(), 10, 5, 5, 0x70));
  EXPECT_EQ(TextAt(10, 5, 5), "abc  ");
  EXPECT_FALSE(pc::CursorVisible());
  int x = 0, y = 0;
  CursorAt(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
}

using FieldsDeathTest = Fields;

TEST_F(FieldsDeathTest, AltXAndF10LeaveCtrlCAborts) {
  // EXPECT_EXIT runs the edit in a child process, so an exit there ends the child and the loop
  // goes on. Alt+X and F10 leave with code 0, in the middle of an edit too; Ctrl+C gives code 3
  // and the message.
  for (const char* keys : {"Alt+X", "a F10"}) {
    std::string text = "abc";
    EXPECT_EXIT(Edit(text, 5, true, keys), ::testing::ExitedWithCode(0), "") << keys;
  }
  std::string text = "abc";
  EXPECT_EXIT(Edit(text, 5, true, "a Ctrl+C"), ::testing::ExitedWithCode(3), "Abnormal program termination");
  Type({});
}

TEST_F(FieldsDeathTest, LeavingPutsTheStartScreenBack) {
  testing_support::ScratchDir dir;
  const std::string shot = dir / "shot.txt";
  StartScreen.saved = true;
  StartScreen.mode = 3;
  // The record holds 2000 pairs of character and attribute, 80 columns by 25 rows. Dots instead of
  // blanks make each cell visible in the snapshot's text.
  for (int i = 0; i < 2000; ++i) {
    StartScreen.cells[i * 2] = '.';
    StartScreen.cells[i * 2 + 1] = 0x07;
  }
  const char start[] = "C:\\DRAW>vdpen";
  for (int i = 0; start[i]; ++i) StartScreen.cells[i * 2] = static_cast<uint8_t>(start[i]);
  FillScreen();
  // The child sets VD_SNAPSHOT for itself and leaves the program; the parent then reads the
  // picture from the scratch folder, which both can see.
  EXPECT_EXIT(
      {
        setenv("VD_SNAPSHOT", shot.c_str(), 1);
        LeaveProgram();
      },
      ::testing::ExitedWithCode(0), "");
  // The record is global; left marked as saved, it would reach the tests that follow.
  StartScreen = StartScreenRecord{};
  const std::string picture = testing_support::ReadFile(shot);
  EXPECT_EQ(picture.substr(0, 20), "C:\\DRAW>vdpen.......");
  // The start line is 13 characters long, so from there on nothing but dots and line ends may
  // follow; a cell left over from FillScreen would show up here.
  EXPECT_EQ(picture.find_first_not_of(".\n", 13), std::string::npos) << picture.substr(0, 200);
}

// ---- The input dialog ----

using Dialogs = KitTest;

// Tab, Up and Down end one edit, but the dialog starts another on the text as it stands, no longer
// marked. So after Esc has emptied the field, "new" is typed into an empty one, and Enter closes
// the dialog.
TEST_F(Dialogs, EndsOnlyWithEnterAndPutsItsRowsBack) {
  FillScreen();
  // Column 40 is two to the right of the dialog's frame at 38, where its shadow falls.
  PutCell('s', 40, 9, 0x4E);
  const Screen before = WholeScreen();
  std::string text = "house.vd";
  Type({"", "Tab", "Esc", "Up Down n e w Enter"});
  InputDialog(10, 7, "Name:", text, 20, 0x1F, 0x30, 0x70, kDialogRemove);
  EXPECT_EQ(text, "new");
  EXPECT_EQ(WholeScreen(), before);
  ASSERT_EQ(hand.pictures.size(), 3u);
  // The box from (10, 7) to (10 + 20 + 5 + 3, 11), the prompt at (12, 9), the field after it.
  const Screen& open = hand.pictures[0].screen;
  EXPECT_EQ(CharAt(open, 10, 7), kDTL);
  EXPECT_EQ(CharAt(open, 38, 11), kDBR);
  EXPECT_EQ(AttrAt(open, 40, 9), 0x06) << "shadow";
  EXPECT_EQ(TextAt(open, 12, 9, 5), "Name:");
  EXPECT_EQ(AttrAt(open, 12, 9), 0x1F);
  EXPECT_EQ(TextAt(open, 17, 9, 20), "house.vd            ");
  EXPECT_TRUE(AllAttributes(open, 17, 9, 20, 0xB0));
  EXPECT_EQ(hand.pictures[0].cursor_x, 17);
  // Tab ends one edit; the next starts unmarked on the same field.
  EXPECT_TRUE(AllAttributes(hand.pictures[1].screen, 17, 9, 20, 0x30));
  EXPECT_EQ(TextAt(hand.pictures[1].screen, 17, 9, 8), "house.vd");
  // Esc clears the field and the dialog stays.
  EXPECT_EQ(TextAt(hand.pictures[2].screen, 17, 9, 20), std::string(20, ' '));
  EXPECT_EQ(CharAt(hand.pictures[2].screen, 10, 7), kDTL);
}

TEST_F(Dialogs, MoveToFitAndNarrowALongPrompt) {
  const std::string prompt(10, 'p');
  std::string text;
  Type({"a Enter"});
  // The corner moves to 74 - 51 - 10 = 13. From there the frame ends at 13 + 51 + 10 + 3 = 77, the
  // prompt starts two columns in, at 15, and the field follows it at 25.
  InputDialog(60, 22, prompt, text, 51, 0x1F, 0x30, 0x70, 0);
  // 60 + 51 + 10 > 74 gives x = 13; y above 19 gives 19. Without the remove
  // flag the dialog stays, its field in the done colour.
  EXPECT_EQ(CharAt(13, 19), kDTL);
  EXPECT_EQ(CharAt(77, 23), kDBR);
  EXPECT_EQ(TextAt(15, 21, 10), prompt);
  EXPECT_EQ(TextAt(25, 21, 2), "a ");
  EXPECT_TRUE(AllAttributes(WholeScreen(), 25, 21, 51, 0x70));
  EXPECT_EQ(text, "a");
  // A prompt of 70 leaves a field of 3 cells, which scrolls.
  text = "";
  Type({"a b c d e f", "Enter"});
  InputDialog(1, 2, std::string(70, 'q'), text, 51, 0x1F, 0x30, 0x70, kDialogRemove);
  EXPECT_EQ(text, "abcdef");
  ASSERT_EQ(hand.pictures.size(), 1u);
  // Position 6 in three cells shows the text from character 4 on: a mark over e, then f and a
  // blank for the cursor. The literal is split because f is a hexadecimal digit and would
  // otherwise become part of the \x11 escape.
  EXPECT_EQ(TextAt(hand.pictures[0].screen, 73, 4, 3), "\x11" "f ");
}

// ---- Buttons ----

class Buttons : public KitTest {
 protected:
  const std::vector<std::string> yes_no = {"Yes", "No"};
  const std::vector<std::string> three = {"One", "Two", "Six"};
};

// Buttons are 5 columns wide and start 6 apart, the longest label plus 3, at columns 36 and 42.
// The shadow of the first, two columns right of its edge at 40, therefore falls on the frame of
// the second.
TEST_F(Buttons, DialogLayoutSelectionAndThePressedButton) {
  FillScreen();
  int selected = 0;
  Type({"", "Right", "Enter"});
  // Flags of 0 leave the dialog on the screen after the choice, so the pressed button can be read
  // there; the two pictures show the buttons before and after Right.
  EXPECT_EQ(ChooseButton("Overwrite?", 0x1F, yes_no, selected, 0x30, 0x70, 0), 13);
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(hand.pictures.size(), 2u);
  // Width 2 * (3 + 3) + 2 = 14, height 7: a single frame from (34, 10) to (48, 17).
  const Screen& first = hand.pictures[0].screen;
  EXPECT_EQ(CharAt(first, 34, 10), kTL);
  EXPECT_EQ(CharAt(first, 48, 17), kBR);
  EXPECT_EQ(TextAt(first, 37, 12, 10), "Overwrite?");
  // The selected button: a double frame in the selection colour, with a shadow.
  EXPECT_EQ(CharAt(first, 36, 14), kDTL);
  EXPECT_EQ(CharAt(first, 40, 16), kDBR);
  EXPECT_EQ(AttrAt(first, 36, 14), 0x30);
  EXPECT_EQ(TextAt(first, 37, 15, 3), "Yes");
  EXPECT_TRUE(AllAttributes(first, 37, 15, 3, 0x30));
  EXPECT_EQ(AttrAt(first, 42, 15), 0x07) << "shadow over the next button's frame";
  // The other: a single frame in the window's colour.
  EXPECT_EQ(CharAt(first, 46, 14), kTR);
  EXPECT_EQ(AttrAt(first, 46, 14), 0x1F);
  EXPECT_EQ(TextAt(first, 43, 15, 2), "No");
  const Screen& second = hand.pictures[1].screen;
  EXPECT_EQ(CharAt(second, 36, 14), kTL);
  EXPECT_EQ(AttrAt(second, 36, 14), 0x1F);
  EXPECT_EQ(CharAt(second, 42, 14), kDTL);
  EXPECT_TRUE(AllAttributes(second, 43, 15, 2, 0x30));
  // Pressed: a filled double box one column further left, in the done colour.
  EXPECT_EQ(CharAt(41, 14), kDTL);
  EXPECT_EQ(CharAt(45, 16), kDBR);
  EXPECT_EQ(AttrAt(41, 14), 0x70);
  EXPECT_EQ(TextAt(42, 15, 3), "No ");
  EXPECT_TRUE(AllAttributes(WholeScreen(), 42, 15, 3, 0x70));
}

// The selection wraps: Right three times from 1 passes 2 and 0 and ends at 1 again. An index
// beyond the last button, like 7, is brought to the last one, 2. The keys x, F1 and Up do not move
// it.
TEST_F(Buttons, KeysChooseAndWrap) {
  struct Case {
    const char* keys;
    int selected_before, result, selected_after;
  } cases[] = {
      {"Enter", 0, 13, 0},           {"Left Enter", 0, 13, 2},  {"Right Right Right Space", 1, 32, 1},
      {"Tab Tab Esc", 1, 27, 0},     {"Home Enter", 2, 13, 0},  {"PgUp Enter", 2, 13, 0},
      {"End Enter", 0, 13, 2},       {"PgDn Enter", 0, 13, 2},  {"Enter", 7, 13, 2},
      {"x F1 Up Enter", 1, 13, 1},
  };
  for (const Case& c : cases) {
    FillScreen();
    const Screen before = WholeScreen();
    Type({c.keys});
    int selected = c.selected_before;
    EXPECT_EQ(ChooseButton("Choose\none", 0x1F, three, selected, 0x30, 0x70, kButtonsSaveScreen), c.result) << c.keys;
    EXPECT_EQ(selected, c.selected_after) << c.keys;
    EXPECT_EQ(WholeScreen(), before) << c.keys << ": the whole screen comes back";
  }
}

TEST_F(Buttons, WrongKeysBeepUntilTheNextStep) {
  int selected = 0;
  Type({"x Left Enter"});
  ChooseButton("?", 0x1F, yes_no, selected, 0x30, 0x70, kButtonsSaveScreen);
  int beeps = 0;
  // Adds 1 for each tone of 999 Hz, the one a wrong key starts. Exactly one must be on record: x
  // sounds it and Left stops it.
  for (const pc::Tone& t : pc::PlayedTones()) beeps += t.frequency_hz == 999;
  EXPECT_EQ(beeps, 1);  // Left moves
  EXPECT_EQ(pc::SpeakerFrequency(), 0u);
}

TEST_F(Buttons, AMultiLineLabelIsRefused) {
  FillScreen();
  const Screen before = WholeScreen();
  int selected = 0;
  Type({"", "Esc"});
  // A line break in any label makes the call fail with -1, although the first label is good.
  // Message -1 is put up instead and waits for a key; Esc closes it and the screen is as before.
  EXPECT_EQ(ChooseButton("Text", 0x1F, {"Yes", "No\nway"}, selected, 0x30, 0x70, 0), -1);
  EXPECT_EQ(WholeScreen(), before);
  ASSERT_EQ(hand.pictures.size(), 1u);
  const std::string_view unidentified = MessageText(-1);
  EXPECT_EQ(TextAt(hand.pictures[0].screen, 22, 11, static_cast<int>(unidentified.size())), unidentified);
}

using ButtonsDeathTest = Buttons;

// Ctrl+A aborts here as Ctrl+C does, unlike in an input field, where it is ignored.
TEST_F(ButtonsDeathTest, CtrlAAndCtrlCAbort) {
  for (const char* keys : {"Right Ctrl+A", "Ctrl+C"}) {
    int selected = 0;
    EXPECT_EXIT(
        {
          Type({keys});
          ChooseButton("?", 0x1F, yes_no, selected, 0x30, 0x70, 0);
        },
        ::testing::ExitedWithCode(3), "Abnormal program termination")
        << keys;
  }
}

// ---- GetKey ----

using Keys = KitTest;

// GetKey splits an extended key over two calls: 0 first, then the scan code. Ctrl+2 gives 3 as its
// second half, the same number as the character of Ctrl+C, so the zero before it is what tells
// them apart.
TEST_F(Keys, ExtendedKeysArriveAsTwoCalls) {
  Type({"F1 a Ctrl+2 b Alt+X Enter"});
  const int expected[] = {0, 0x3B, 'a', 0, 3, 'b', 0, 0x2D, 13};
  for (int key : expected) EXPECT_EQ(GetKey(), key);
  // A key word of 0 is two zeros, and the next key comes as itself.
  pc::PressKey(uint16_t{0x0000});
  Type({"c"});
  // The second zero must come before 'c'. A pending half remembered just as a non-zero code would
  // be lost here, and the reading would slip by one. The int braces give the list a single type.
  for (int key : {0, 0, int{'c'}}) EXPECT_EQ(GetKey(), key);
}

// A hand that waits: time passes only while the program looks for a key,
// keys are pressed and the shift state changed at set times, and the screen
// is watched meanwhile.
struct Idle {
  uint64_t start = 0;
  std::vector<std::pair<uint64_t, uint16_t>> presses;  // at ms from the start
  uint64_t shift_at = 0;                               // 0: never
  Screen original;
  // The three flags are set by IdleWait and stay set; Wait clears them with a new Idle.
  bool saw_saver_text = false;
  bool screen_changed = false;
  bool restored_after_shift = false;
  // Time of the next look at the screen, so that copying and searching it is not done on each
  // call.
  uint64_t next_look = 0;
};
// IdleWait is a plain function that receives just a timeout, so its state has to be a global.
Idle idle;

bool SaverTextShown() {
  // Screen cells hold CP866 bytes, so the text is converted before it is looked for. It is found
  // wherever the saver put it, as long as it lies within one row.
  constexpr auto kText = CP866("НЕ СПИ!");
  const Screen s = WholeScreen();
  for (int y = 1; y <= 25; ++y)
    if (TextAt(s, 1, y, 80).find(kText.view()) != std::string::npos) return true;
  return false;
}

bool IdleWait(int timeout_ms) {
  // Time has to move on at each call, or the loop that waits for a key would go round for ever; a
  // timeout of zero or less counts as 10 ms.
  pc::DelayMs(timeout_ms > 0 ? static_cast<uint32_t>(timeout_ms) : 10);
  const uint64_t now = pc::MachineMs() - idle.start;
  // The screen is judged before this call changes the shift state or presses a key, so what is
  // seen here is not yet a reaction to them.
  if (now >= idle.next_look) {
    idle.next_look = now + 50;
    if (WholeScreen() != idle.original) idle.screen_changed = true;
    if (SaverTextShown()) idle.saw_saver_text = true;
    // Looks 50 ms apart give one or two chances in this window of 100 ms. It opens 300 ms after
    // the shift key so that the saver has time to clear up, and closes long before the next key is
    // due.
    if (idle.shift_at && now > idle.shift_at + 300 && now < idle.shift_at + 400 && WholeScreen() == idle.original)
      idle.restored_after_shift = true;
  }
  if (idle.shift_at && now >= idle.shift_at) pc::SetShiftState(pc::kShiftLeft);
  // Presses must be listed in order of time, since only the front one is compared with the clock.
  // The loop lets several that fall due in one step go in together, still in order.
  while (!idle.presses.empty() && now >= idle.presses.front().first) {
    pc::PressKey(idle.presses.front().second);
    idle.presses.erase(idle.presses.begin());
  }
  // Without a key GetKey would not return. After 200 seconds of machine time, far past the last
  // press of these tests, the whole test run is ended, because a recorded failure alone would not
  // stop the loop.
  if (now > 200000) {
    ADD_FAILURE() << "no key came";
    std::_Exit(2);
  }
  return true;
}
const pc::Frontend kIdleFrontend = {"idle", kit_harness::Nothing, IdleWait, kit_harness::Nothing, false};

class ScreenSaver : public KitTest {
 protected:
  // The screen is filled before it is copied, and the front end is switched last, so that the
  // first call of IdleWait finds a complete record. The times of the presses count from the clock
  // reading taken here.
  void Wait(std::vector<std::pair<uint64_t, uint16_t>> presses, uint64_t shift_at = 0) {
    FillScreen();
    idle = Idle{};
    idle.start = pc::MachineMs();
    idle.presses = std::move(presses);
    idle.shift_at = shift_at;
    idle.original = WholeScreen();
    pc::SetFrontend(&kIdleFrontend);
  }
};

TEST_F(ScreenSaver, StartsAfter800TicksAndSwallowsTheKeyThatStopsIt) {
  // A press is a key word: 0x1E61 is scan code 0x1E with 'a' (0x61), and 0x3062 is 'b'. The saver
  // starts after about 43.9 s, so 'a' at 50 s just wakes the screen, and 'b' two seconds later,
  // long before another start, is read.
  Wait({{50000, 0x1E61}, {52000, 0x3062}});
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_TRUE(idle.saw_saver_text);
  EXPECT_EQ(WholeScreen(), idle.original);
}

TEST_F(ScreenSaver, ShiftKeysStopItToo) {
  // Shift gives no key of its own, so GetKey goes on waiting until 60 s. The ten seconds in
  // between are too short for the saver to start again.
  Wait({{60000, 0x3062}}, 50000);
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_TRUE(idle.saw_saver_text);
  EXPECT_TRUE(idle.restored_after_shift);
  EXPECT_EQ(WholeScreen(), idle.original);
  // The shift state belongs to the machine, not to the test, so the key is released for the tests
  // that follow.
  pc::SetShiftState(0);
}

TEST_F(ScreenSaver, NotBeforeItsTime) {
  // 800 ticks are 43.9 seconds.
  Wait({{43500, 0x1E61}});
  // 43.5 s is 0.4 s short of the start, so this key is an ordinary one and must come through
  // unswallowed.
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(idle.screen_changed);
}

TEST_F(ScreenSaver, NeverInAGraphicsMode) {
  // The mode is set before Wait, because a mode switch changes screen memory and Wait's copy must
  // show what is there afterwards. By 90 s the saver would have been due twice.
  SetVideoMode(0x12);
  Wait({{90000, 0x1E61}});
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_FALSE(idle.screen_changed);
}

}  // namespace
