// The information screen: its text for every form of drawing, its window,
// and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "converter/infoscreen.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "converter/conversions.h"
#include "pc/base/codepage.h"
#include "tests/kit_harness.h"

namespace {

using kit_harness::AllAttributes;
using kit_harness::CharAt;
using kit_harness::FillScreen;
using kit_harness::hand;
using kit_harness::Screen;
using kit_harness::TextAt;
using kit_harness::Type;
using kit_harness::WholeScreen;

using kit_harness::Cp866;

// The example drawing: new header form, 5 March 1993, 9:07.
DrawingInfoRecord House() {
  DrawingInfoRecord d;
  d.f_file = "c:\\draw\\house.vd";
  // Format 0 lets the two name lines appear; the old-form test sets -1 instead.
  d.f_format = 0;
  d.f_ymax = 349;
  d.f_nsym = 1;
  d.f_program = "CAD";
  d.f_name_r = Cp866("Дом");
  d.FileSize = 2344;
  d.f_numcom = 1150;
  d.f_num_color = 4;
  d.f_year = 1993;
  d.f_month = 3;
  d.f_day = 5;
  d.f_hour = 9;
  d.f_minute = 7;
  // 25649 / 50 gives 512 with 49 left over, so rounding up or to the nearest unit would show 513
  // and fail.
  d.f_size_x = 512 * 50 + 49;  // the units shown drop the remainder
  d.f_size_y = 390 * 50;
  return d;
}

// The tests pick these lines by index: 0 to 2 come first in both forms, 3 and 4 are the names that
// may be missing, and 5 to 9 are the figures. A line added or moved here means changing those
// loops too.
const char* const kHouseLines[] = {
    "Имя файла: c:\\draw\\house.vd",
    "Дата создания файла: 5 марта 1993 г.",
    "Время создания файла: 9:07",
    "Файл создан системой 'CAD'",
    "Рисунок: 'Дом'",
    "Длина файла: 2344",
    "Количество графических команд в файле: 1150",
    "Размер рисунка в файле: 512 * 390 условных единиц",
    "Число цветов: 4",
    "Использованный набор символов: 1",
};

// Newlines go between lines and not after the last. The separator depends on text already being
// there, so the first line must not be empty. Conversion to CP866 is done once, on the whole text.
std::string Joined(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += (text.empty() ? "" : "\n") + std::string(line);
  return Cp866(text);
}

// ---- The text ----

TEST(FileInfoText, TheExampleDrawing) {
  // FileInfoText takes no arguments and reads the global DrawingInfo, so each test fills the whole
  // record first and inherits nothing from the test before.
  DrawingInfo = House();
  std::string expected;
  for (const char* line : kHouseLines) expected += (expected.empty() ? "" : "\n") + std::string(line);
  EXPECT_EQ(FileInfoText(), Cp866(expected));
}

// Day and hour are shown without a leading zero, minutes with two digits. The table has every
// month but March, which the example drawing covers, and months 0 and 13, just outside the range,
// must give a question mark.
TEST(FileInfoText, DatesAndTimes) {
  const struct {
    int day, month, year, hour, minute;
    const char* date;
    const char* time;
  } cases[] = {
      {1, 1, 1980, 0, 0, "Дата создания файла: 1 января 1980 г.", "Время создания файла: 0:00"},
      {28, 2, 1999, 14, 5, "Дата создания файла: 28 февраля 1999 г.", "Время создания файла: 14:05"},
      {30, 4, 2024, 23, 59, "Дата создания файла: 30 апреля 2024 г.", "Время создания файла: 23:59"},
      {9, 5, 2001, 10, 10, "Дата создания файла: 9 мая 2001 г.", "Время создания файла: 10:10"},
      {1, 6, 2001, 1, 9, "Дата создания файла: 1 июня 2001 г.", "Время создания файла: 1:09"},
      {1, 7, 2001, 1, 0, "Дата создания файла: 1 июля 2001 г.", "Время создания файла: 1:00"},
      {1, 8, 2001, 1, 0, "Дата создания файла: 1 августа 2001 г.", "Время создания файла: 1:00"},
      {1, 9, 2001, 1, 0, "Дата создания файла: 1 сентября 2001 г.", "Время создания файла: 1:00"},
      {1, 10, 2001, 1, 0, "Дата создания файла: 1 октября 2001 г.", "Время создания файла: 1:00"},
      {1, 11, 2001, 1, 0, "Дата создания файла: 1 ноября 2001 г.", "Время создания файла: 1:00"},
      {31, 12, 2107, 1, 0, "Дата создания файла: 31 декабря 2107 г.", "Время создания файла: 1:00"},
      {3, 0, 2000, 1, 0, "Дата создания файла: 3 ? 2000 г.", "Время создания файла: 1:00"},
      {3, 13, 2000, 1, 0, "Дата создания файла: 3 ? 2000 г.", "Время создания файла: 1:00"},
  };
  for (const auto& c : cases) {
    DrawingInfo = House();
    DrawingInfo.f_day = static_cast<int16_t>(c.day);
    DrawingInfo.f_month = static_cast<int16_t>(c.month);
    DrawingInfo.f_year = static_cast<int16_t>(c.year);
    DrawingInfo.f_hour = static_cast<int16_t>(c.hour);
    DrawingInfo.f_minute = static_cast<int16_t>(c.minute);
    // The lines are views, so the text is kept in a named variable that outlives them.
    const std::string text = FileInfoText();
    const std::vector<std::string_view> lines = TextLines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], Cp866(c.date)) << c.month;
    EXPECT_EQ(lines[2], Cp866(c.time)) << c.hour << ":" << c.minute;
  }
}

// An empty name drops its line altogether instead of showing empty quotes. With both names empty,
// eight lines are left of the ten.
TEST(FileInfoText, NamesOfTheNewForm) {
  const struct {
    const char* program;
    const char* picture;
    std::initializer_list<const char*> name_lines;
  } cases[] = {
      {"CAD", "", {"Файл создан системой 'CAD'"}},
      {"", "Дом", {"Рисунок: 'Дом'"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    DrawingInfo = House();
    DrawingInfo.f_program = c.program;
    DrawingInfo.f_name_r = Cp866(c.picture);
    std::string expected = Joined({kHouseLines[0], kHouseLines[1], kHouseLines[2]});
    for (const char* line : c.name_lines) expected += "\n" + Cp866(line);
    // The figures must follow directly after whatever name lines there are, with no gap for a
    // missing one.
    for (int i = 5; i < 10; ++i) expected += "\n" + Cp866(kHouseLines[i]);
    EXPECT_EQ(FileInfoText(), expected) << c.program << "/" << c.picture;
  }
}

// The old form shows no names, whatever the record holds, and ends with the
// screen mode the drawing was made for.
TEST(FileInfoText, TheOldFormTellsTheScreenMode) {
  // The mode is told by the exact highest row: 199, 349 or 479. The value 200 is there to show
  // that a near miss is not rounded to a mode.
  const struct {
    int ymax;
    const char* line;
  } cases[] = {
      {199, "Построения велись в режиме CGAHI"},
      {349, "Построения велись в режиме EGAHI"},
      {479, "Построения велись в режиме VGAHI"},
      {200, "Построения велись в ?"},
      {0, "Построения велись в ?"},
  };
  for (const auto& c : cases) {
    DrawingInfo = House();
    // House still holds both names, so their absence from the expected text shows that the form
    // decides, not the contents.
    DrawingInfo.f_format = -1;
    DrawingInfo.f_ymax = static_cast<int16_t>(c.ymax);
    std::string expected = Joined({kHouseLines[0], kHouseLines[1], kHouseLines[2]});
    for (int i = 5; i < 10; ++i) expected += "\n" + Cp866(kHouseLines[i]);
    expected += "\n" + Cp866(c.line);
    EXPECT_EQ(FileInfoText(), expected) << c.ymax;
  }
}

TEST(FileInfoText, NumbersInFull) {
  DrawingInfo = House();
  DrawingInfo.f_size_x = 0;
  // 49 is the largest size that still gives 0 units, since 49 / 50 drops to 0.
  DrawingInfo.f_size_y = 49;
  // The largest signed 32-bit number, which must come out with all ten digits and no sign.
  DrawingInfo.FileSize = 2147483647;
  DrawingInfo.f_numcom = 1000000;
  DrawingInfo.f_num_color = 16;
  DrawingInfo.f_nsym = 2;
  const std::string text = FileInfoText();
  const std::vector<std::string_view> lines = TextLines(text);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], Cp866("Длина файла: 2147483647"));
  EXPECT_EQ(lines[6], Cp866("Количество графических команд в файле: 1000000"));
  EXPECT_EQ(lines[7], Cp866("Размер рисунка в файле: 0 * 0 условных единиц"));
  EXPECT_EQ(lines[8], Cp866("Число цветов: 16"));
  EXPECT_EQ(lines[9], Cp866("Использованный набор символов: 2"));
}

// ---- The screen ----

class InfoScreen : public kit_harness::KitTest {
 protected:
  // The base class is set up first, then the globals that ShowFileInfo depends on. DrawingChecked
  // must be true, or message 14 would come up in place of the window. The copy in `before` is
  // taken last, from the filled screen.
  void SetUp() override {
    KitTest::SetUp();
    ConverterSettings.BatchMode = 0;
    DrawingInfo = House();
    ConverterSettings.DrawingChecked = true;
    FillScreen();
    before = WholeScreen();
  }
  Screen before;
};

// Ten lines and the footer: a window 51 wide, from column 15 to 67 and row 6
// to 19, each line centred in it.
TEST_F(InfoScreen, TheWindowCellByCell) {
  Type({"", "x"});
  ShowFileInfo();
  ASSERT_EQ(hand.pictures.size(), 1u);
  const Screen& shown = hand.pictures[0].screen;
  EXPECT_EQ(CharAt(shown, 15, 6), 218);
  EXPECT_EQ(CharAt(shown, 67, 6), 191);
  EXPECT_EQ(CharAt(shown, 15, 19), 192);
  EXPECT_EQ(CharAt(shown, 67, 19), 217);
  // The colour reaches one column beyond the frame on each side, 14 to 68, which makes 55 cells.
  for (int y = 6; y <= 19; ++y) EXPECT_TRUE(AllAttributes(shown, 14, y, 55, 0x2F)) << "row " << y;
  const std::string footer = Cp866(" Нажмите любую клавишу для продолжения ");
  EXPECT_EQ(TextAt(shown, 16, 19, static_cast<int>(footer.size())), footer);
  // The footer has 39 characters and ends in column 54; the bottom frame line goes on from column
  // 55.
  EXPECT_EQ(CharAt(shown, 16 + static_cast<int>(footer.size()), 19), 196);
  for (int i = 0; i < 10; ++i) {
    const std::string line = Cp866(kHouseLines[i]);
    const int length = static_cast<int>(line.size());
    // The frame is 53 wide. The longest line has 49 characters and starts at 15 + 4 / 2 = 17. With
    // 26 characters, 27 cells are spare: 13 go left and 14 right, so the line starts at 28.
    const int x = 15 + (53 - length) / 2;
    EXPECT_EQ(TextAt(shown, x, 8 + i, length), line) << "line " << i;
    // Blanks on both sides show that nothing longer than the expected line was drawn.
    EXPECT_EQ(CharAt(shown, x - 1, 8 + i), ' ') << "line " << i;
    EXPECT_EQ(CharAt(shown, x + length, 8 + i), ' ') << "line " << i;
  }
  EXPECT_EQ(TextAt(shown, 16, 7, 51), std::string(51, ' '));
  EXPECT_EQ(TextAt(shown, 16, 18, 51), std::string(51, ' '));
  // The shadow: column 69 and row 20 dimmed, the characters kept.
  EXPECT_EQ(CharAt(shown, 69, 10), CharAt(before, 69, 10));
  EXPECT_EQ(CharAt(shown, 40, 20), CharAt(before, 40, 20));
  EXPECT_NE(kit_harness::AttrAt(shown, 40, 20), kit_harness::AttrAt(before, 40, 20));
  // Outside the window nothing changed.
  EXPECT_EQ(TextAt(shown, 1, 1, 80), TextAt(before, 1, 1, 80));
  EXPECT_EQ(WholeScreen(), before) << "a key closes it and the screen is back";
}

TEST_F(InfoScreen, AnyKeyClosesIt) {
  // The list mixes keys that give a character with F1 and Up, which give only a scan code.
  for (const char* key : {"Esc", "Enter", "F1", "a", "Up"}) {
    Type({"", key});
    ShowFileInfo();
    EXPECT_EQ(hand.pictures.size(), 1u) << key;
    EXPECT_EQ(WholeScreen(), before) << key;
  }
}

TEST_F(InfoScreen, WithoutACheckedDrawingMessage14) {
  ConverterSettings.DrawingChecked = false;
  Type({"", "Esc"});
  ShowFileInfo();
  ASSERT_EQ(hand.pictures.size(), 1u);
  const std::string_view text = MessageText(14);
  // Message 14 has 23 characters, which puts its text at column 29 of the error window.
  EXPECT_EQ(TextAt(hand.pictures[0].screen, 29, 11, static_cast<int>(text.size())), text);
  EXPECT_EQ(WholeScreen(), before);
}

// The menus' reader acts on F2 and reads on, as their hot keys do.
int HotKeysWithF2() {
  for (;;) {
    const int key = ReadKeyWithoutHotKeys();
    // A key without a character has its scan code in the high byte and zero in the low one, so F2
    // is 0x3C00.
    if (key != kScanF2 * 256) return key;
    // This call comes while the first ShowFileInfo still waits for its key, which is the nested
    // case the next test needs.
    ShowFileInfo();
  }
}

TEST_F(InfoScreen, AskedForAgainWhileShownMessage4) {
  HotKeys = HotKeysWithF2;
  // The first picture shows the information screen. F2 brings the refusal, seen in the second; Esc
  // closes only that, giving the third, and x then closes the information screen.
  Type({"", "F2", "Esc", "x"});
  ShowFileInfo();
  ASSERT_EQ(hand.pictures.size(), 3u);
  const Screen& info = hand.pictures[0].screen;
  const Screen& refused = hand.pictures[1].screen;
  const std::string_view text = MessageText(4);
  // The error window centres its text on column 40: for 23 characters, 40 - 27 / 2 + 2 = 29.
  const int x = 40 - (static_cast<int>(text.size()) + 4) / 2 + 2;
  EXPECT_EQ(TextAt(refused, x, 11, static_cast<int>(text.size())), text);
  EXPECT_EQ(hand.pictures[2].screen, info) << "after Esc the information screen is still there";
  EXPECT_EQ(WholeScreen(), before);
  // Closed, it opens again.
  Type({"", "x"});
  // Whatever marks the screen as shown must be cleared when it closes, or this call would give
  // message 4 again.
  ShowFileInfo();
  ASSERT_EQ(hand.pictures.size(), 1u);
  EXPECT_EQ(hand.pictures[0].screen, info);
}

}  // namespace
