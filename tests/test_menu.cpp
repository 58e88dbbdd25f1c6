// vdpen's interactive side in-process: start-up and screen font, the main
// menu and its submenus, the function keys, the settings dialogs, and the
// conversions' waiting window and overwrite question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bios.h"
#include "converter/settings.h"
#include "kit/kit.h"
#include "converter/menu.h"
#include "kit/messages.h"
#include "converter/startup.h"
#include "dosgraphics/video.h"
#include "converter/conversions.h"
#include "pc/base/codepage.h"
#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"
#include "pc/machine/video.h"
#include "tests/kit_harness.h"
#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using kit_harness::AllAttributes;
using kit_harness::AttrAt;
using kit_harness::CharAt;
using kit_harness::FillScreen;
using kit_harness::hand;
using kit_harness::Screen;
using kit_harness::TextAt;
using kit_harness::Type;
using kit_harness::WholeScreen;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

constexpr auto kLeaveItem = CP866("F10 Выход из программы конвертeра");
// Four blanks take the place of "F10 " so that both labels of the exit submenu start their words
// in the same column.
constexpr auto kShellItem = CP866("    Вызов командного процессора");
constexpr auto kExists = CP866("уже существует.");
constexpr auto kOverwrite = CP866("П Е Р Е П И С А Т Ь ?");
constexpr auto kDefaultSizes = CP866("Размеры экрана: 160*120 мм");
constexpr char kStatusLine[] = " F2 Info  F3 Display  F5 Make PLT  F8 VIEW  F9 PLOT  F10 Exit ";
const std::string kDirectPlot = "SC .03937,.03937\r\nSP 2\r\nMA 40,90\r\nPA 80,90\r\nPA 80,30\r\n";
// The same two strokes as the direct plot, drawn from the other end: it starts at 80,30 and goes
// back to 40,90.
const std::string kOptimisedPlot = "SC .03937,.03937\r\nSP 2\r\nMA 80,30\r\nPA 80,90\r\nPA 40,90\r\n";

std::string Row(const Screen& s, int y) { return TextAt(s, 1, y, 80); }

using kit_harness::Cp866;

// Whether any row of the screen holds the text.
bool Shows(const Screen& s, std::string_view text) {
  // The text is looked for within single rows, so one that runs over a row's end is not found.
  for (int y = 1; y <= 25; ++y)
    if (Row(s, y).find(text) != std::string::npos) return true;
  return false;
}
bool ShowsMessage(const Screen& s, int16_t code) { return Shows(s, MessageText(code)); }

using test_drawings::FourCommands;

// A line across half the canvas: 16000 by 12000 units.
vdwrite::Drawing HalfWidth() {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 1);
  vdwrite::Move(d, 0, 0);
  // 16000 units are half the canvas, so on the default screen of 160 by 120 mm the picture
  // measures 80 by 60 mm, the sizes that the plot-file submenu shows.
  vdwrite::Line(d, 16000, 12000);
  return d;
}

// The commands are valid but draw nothing, so the drawing passes its check and still has no width
// to work out a size from.
vdwrite::Drawing OnlyColours() {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 1);
  vdwrite::Colour(d, 3);
  return d;
}

// Works in a scratch folder with fresh settings and menus.
class Interactive : public kit_harness::KitTest {
 protected:

  // The folder is entered first, since the tests use bare names such as "house.vd". The settings
  // and drawing records are globals and are reset before StartMenus, whose choice of the first
  // item depends on whether a drawing is checked.
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ConverterSettings = ConverterSettingsRecord{};
    DrawingInfo = DrawingInfoRecord{};
    StartMenus();
  }
  void TearDown() override {
    // Plain key reading replaces whatever function the menus put into HotKeys. The folder is then
    // left before `dir` is destroyed, so that the process does not stand in a folder that goes
    // away.
    HotKeys = ReadKeyWithoutHotKeys;
    ASSERT_EQ(chdir("/"), 0);
    KitTest::TearDown();
  }
  // `drawing` as house.vd, checked, with its plot name house.plt.
  void Checked(const vdwrite::Drawing& drawing) {
    // The steps build on each other: the file must exist for the check, the plot name comes from
    // the source name, and StartMenus goes last so that the main menu starts on the plot-file
    // item. A failed ASSERT_TRUE leaves just this helper, not the test that called it.
    vdwrite::WriteFile(drawing, dir / "house.vd");
    ConverterSettings.SourceName = "house.vd";
    ASSERT_TRUE(CheckSourceDrawing());
    DerivePlotName();
    StartMenus();
  }
  const Screen& Picture(std::size_t i) {
    // ASSERT macros cannot be used in a function that returns a value, so a missing picture is
    // reported by EXPECT_LT and answered with a screen of zeros. The checks after it then run on
    // that instead of reading past the vector.
    static const Screen none(kWholeScreenBytes, 0);
    EXPECT_LT(i, hand.pictures.size());
    return i < hand.pictures.size() ? hand.pictures[i].screen : none;
  }
  // A mode switch clears the whole display memory, past the screen too: the
  // guard then watches only what follows.
  void AfterModeSwitch() { kit_harness::SetGuard(); }
  ScratchDir dir;
};

// ---- Start-up and the screen font ----

using Startup = Interactive;

// The program's name is cut after its last backslash, slash or colon, and the character height
// with ".lfn" is put in place of the rest. A name with none of these gives the bare font name.
TEST(ScreenFont, IsLookedForInTheProgramsDirectory) {
  struct Case {
    const char* program;
    int height;
    const char* font;
  } cases[] = {
      {"C:\\VD\\VDPEN.EXE", 14, "C:\\VD\\14.lfn"},
      {"/opt/vd/bin/vdpen", 16, "/opt/vd/bin/16.lfn"},
      {"../build/vdpen", 16, "../build/16.lfn"},
      {"a:vdpen.exe", 14, "a:14.lfn"},
      {"vdpen", 16, "16.lfn"},
      {"", 14, "14.lfn"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenFontName(c.program, c.height), c.font) << c.program;
}

TEST_F(Startup, LoadsTheFontThatMatchesTheCharacterHeight) {
  // Just the directory part counts; no program file has to be there.
  ProgramPath = dir / "vdpen";
  std::vector<uint8_t> font14(14 * 256), font16(16 * 256);
  // The two patterns differ, so a font taken from the wrong file would not compare equal. 14 and
  // 16 bytes for each of 256 characters make 3584 and 4096 bytes.
  for (std::size_t i = 0; i < font14.size(); ++i) font14[i] = static_cast<uint8_t>(i * 13 + 1);
  for (std::size_t i = 0; i < font16.size(); ++i) font16[i] = static_cast<uint8_t>(i * 7 + 5);
  WriteFile(dir / "14.lfn", font14);
  WriteFile(dir / "16.lfn", font16);

  pc::SetAdapter(pc::Adapter::kVga);
  ASSERT_EQ(LoadScreenFont(), kFontLoaded);
  ASSERT_NE(pc::UserFont(), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pc::UserFont(), pc::UserFont() + font16.size()), font16);

  pc::SetAdapter(pc::Adapter::kEga);
  ASSERT_EQ(LoadScreenFont(), kFontLoaded);
  ASSERT_NE(pc::UserFont(), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pc::UserFont(), pc::UserFont() + font14.size()), font14);
  // The far heap must be empty again after both loads, whatever was taken to read the fonts.
  EXPECT_EQ(pc::FarHeapInUse(), 0u);
  pc::SetAdapter(pc::Adapter::kVga);
  AfterModeSwitch();
}

TEST_F(Startup, FontFailuresAreResultsAndLeaveNothingBehind) {
  ProgramPath = dir / "vdpen";
  // A short file, read far more often than there are DOS handles.
  WriteFile(dir / "16.lfn", std::vector<uint8_t>(16 * 256 - 1, 0x55));
  // A single byte of the 4096 is missing, and that is enough to refuse the font. Each round has to
  // close the file again, or the handles would run out before the fortieth.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(LoadScreenFont(), kFontShort) << i;
  EXPECT_EQ(pc::UserFont(), nullptr);
  int16_t handle;
  ASSERT_EQ(pc::DosOpen(dir / "16.lfn", &handle), pc::kDosOk) << "a handle was left open";
  pc::DosClose(handle);

  ProgramPath = dir / "elsewhere/vdpen";
  EXPECT_EQ(LoadScreenFont(), kFontNotOpened);
  // A CGA character is 8 lines high, a height that LoadScreenFont refuses before it looks for any
  // file: the folder named above does not exist either.
  pc::SetAdapter(pc::Adapter::kCga);
  EXPECT_EQ(LoadScreenFont(), kFontWrongHeight);
  pc::SetAdapter(pc::Adapter::kVga);
  AfterModeSwitch();
  pc::FarHeapSetLimit(1000);
  // ProgramPath still names a folder without a font, yet the result is about memory: the buffer of
  // 4096 bytes is asked for before the file is opened, and 1000 is not enough.
  EXPECT_EQ(LoadScreenFont(), kFontNoMemory);
  // The limit is machine-wide, so it goes back to a size with room for the later tests.
  pc::FarHeapSetLimit(512 * 1024);
  EXPECT_EQ(pc::FarHeapInUse(), 0u);
}

TEST_F(Startup, TheTextScreenFoundAtStartIsKept) {
  FillScreen();
  const Screen found = WholeScreen();
  // The screen must be recorded before it is cleared; in the other order the program could not put
  // back what it found.
  OpenTextScreen();
  EXPECT_TRUE(StartScreen.saved);
  EXPECT_EQ(StartScreen.mode, 3);
  EXPECT_EQ(Screen(StartScreen.cells, StartScreen.cells + kWholeScreenBytes), found);
  EXPECT_EQ(TextAt(1, 1, 80), std::string(80, ' ')) << "the screen is cleared";

  // Started from a graphics mode, it still ends in text mode 3, and the record keeps the mode that
  // was found.
  ASSERT_EQ(SetGraphicsMode(VGAHI), VGAHI);
  OpenTextScreen();
  EXPECT_EQ(StartScreen.mode, VGAHI);
  EXPECT_EQ(GetVideoMode(), 3);
  StartScreen = StartScreenRecord{};
  AfterModeSwitch();
}

TEST_F(Startup, TheDesktopWithItsBannerAndABlackStatusRow) {
  FillScreen();
  // Set beforehand so that the check below shows StartInteractiveWork clearing it.
  ConverterSettings.NoPause = true;
  StartInteractiveWork();
  StartScreen = StartScreenRecord{};
  AfterModeSwitch();
  EXPECT_FALSE(ConverterSettings.NoPause);
  EXPECT_FALSE(pc::CursorVisible());
  // Row 25 keeps the black frame of the clearing box, unseen, for the status line.
  EXPECT_TRUE(AllAttributes(WholeScreen(), 1, 25, 80, 0x00));
  for (int y = 1; y <= 24; ++y) EXPECT_TRUE(AllAttributes(WholeScreen(), 1, y, 80, 0x78)) << y;
  // The frame runs from column 2 to 79 because the margins take 1 and 80; its bottom row, 24,
  // carries the banner.
  EXPECT_EQ(CharAt(2, 1), 218);
  EXPECT_EQ(CharAt(79, 24), 217);
  EXPECT_EQ(TextAt(3, 24, static_cast<int>(BannerText().size())), BannerText());
  EXPECT_EQ(CharAt(79, 1), 191);
  EXPECT_LT(3 + BannerText().size(), 79u) << "the banner ends inside the frame";
}

// ---- The main menu ----

using MainMenuTest = Interactive;

TEST_F(MainMenuTest, StartsOnTheFirstItemOrOnThePlotFileItemAfterACheck) {
  FillScreen();
  // The empty stage gives a picture of the menu as it opens, before Down moves the selection.
  Type({"", "Down"});
  MainMenuRound();
  EXPECT_EQ(CharAt(Picture(0), 7, 5), 201) << "the frame at column 7, row 5";
  EXPECT_TRUE(AllAttributes(Picture(0), 8, 6, 10, 0x30));
  EXPECT_EQ(MenuSelections.main, 1);

  Checked(FourCommands());
  Type({"", "Down"});
  MainMenuRound();
  // Items start at row 6, so row 8 is item 2, where the selection stands once a drawing is
  // checked.
  EXPECT_TRUE(AllAttributes(Picture(0), 8, 8, 10, 0x30));
  EXPECT_TRUE(AllAttributes(Picture(0), 8, 6, 10, 0x1F));
}

TEST_F(MainMenuTest, EscOpensTheExitSubmenuOnItsLeaveItemAndEscClosesIt) {
  FillScreen();
  const Screen background = WholeScreen();
  // The first round takes both Esc keys, one to open the submenu and one to close it. Up then
  // belongs to the second round and moves the main menu from item 6 to 5.
  Type({"Esc", "Esc", "Up"});
  MainMenuRound();
  MainMenuRound();
  ASSERT_EQ(hand.pictures.size(), 2u);
  // From main item 6 the submenu opens at column 20, row 13.
  EXPECT_EQ(TextAt(Picture(0), 21, 14, static_cast<int>(kShellItem.view().size())), kShellItem.view());
  EXPECT_EQ(TextAt(Picture(0), 21, 15, static_cast<int>(kLeaveItem.view().size())), kLeaveItem.view());
  EXPECT_TRUE(AllAttributes(Picture(0), 21, 15, 10, 0x30));
  EXPECT_TRUE(AllAttributes(Picture(0), 8, 12, 10, 0x30)) << "the main menu on its exit item";
  EXPECT_FALSE(Shows(Picture(1), kLeaveItem.view()));
  // These cells begin inside the closed submenu and are clear of the main menu, so they must hold
  // the background again.
  EXPECT_EQ(TextAt(Picture(1), 45, 14, 20), TextAt(background, 45, 14, 20));
  EXPECT_EQ(MenuSelections.main, 5);
}

TEST_F(MainMenuTest, AnEmptyPlotFileSubmenuIsRefusedWithoutACheck) {
  FillScreen();
  const Screen before = WholeScreen();
  Type({"", "Esc"});
  // No drawing is checked, so the item ends with message 14. Esc closes that message, and no
  // submenu opens that would need another key.
  RunMainItem(2);
  EXPECT_TRUE(ShowsMessage(Picture(0), 14));
  EXPECT_EQ(WholeScreen(), before);
}

using MainMenuDeathTest = MainMenuTest;

TEST_F(MainMenuDeathTest, TheProgramEndsFromTheExitSubmenuF10AndCtrlC) {
  // The ways out are Enter on the leave item, F10 at once or after moving, and the leave item
  // reached again by going up and down. Each runs in its own child process, which must end with
  // code 0.
  for (const char* keys : {"Esc Enter", "F10", "Down Down Down F10", "Esc Up Down Enter"})
    EXPECT_EXIT(
        {
          Type({keys});
          MainMenu();
        },
        ::testing::ExitedWithCode(0), "")
        << keys;
  EXPECT_EXIT(
      {
        Type({"Down Ctrl+C"});
        MainMenu();
      },
      ::testing::ExitedWithCode(3), "Abnormal program termination");
}

// ---- Function keys ----

using HotKeysTest = Interactive;

TEST_F(HotKeysTest, TheStatusLineShowsWhileAKeyIsAwaitedAndRow25ComesBack) {
  FillScreen();
  const Screen before = WholeScreen();
  Type({"", "a"});
  EXPECT_EQ(MenuHotKeys(), 'a');
  const Screen& waiting = Picture(0);
  const int n = static_cast<int>(std::strlen(kStatusLine));
  EXPECT_EQ(TextAt(waiting, 2, 25, n), kStatusLine);
  EXPECT_TRUE(AllAttributes(waiting, 2, 25, n, 0x2F));
  // Column 1 and the 79 - n columns after the text are blank, 80 - n in all. The attribute 0x00
  // keeps the rest of the row black.
  EXPECT_EQ(TextAt(waiting, 1, 25, 1) + TextAt(waiting, n + 2, 25, 79 - n), std::string(80 - n, ' '));
  EXPECT_TRUE(AllAttributes(waiting, n + 2, 25, 79 - n, 0x00));
  EXPECT_EQ(WholeScreen(), before);
}

// Plain keys come back as their character code and extended ones as the scan code times 256, so F4
// is 0x3E00. F4 has no action of its own here and is passed on like the others.
TEST_F(HotKeysTest, OtherKeysAreTheResult) {
  struct Case {
    const char* keys;
    int result;
  } cases[] = {{"a", 'a'}, {"Enter", 13}, {"Esc", 27}, {"F4", 0x3E00}, {"Up", 0x4800}, {"Alt+X", 0x2D00}};
  for (const Case& c : cases) {
    Type({c.keys});
    EXPECT_EQ(MenuHotKeys(), c.result) << c.keys;
  }
}

TEST_F(HotKeysTest, ActionsRunWithTheirOwnMessagesAndTheKeyIsReadAgain) {
  for (const char* key : {"F2", "F3", "F5", "F8", "F9"}) {
    FillScreen();
    const Screen before = WholeScreen();
    // No drawing is checked, so each action stops with message 14. The first picture shows it with
    // row 25 already given back; the second, after Esc, shows the status line up again while the
    // next key, b, is awaited.
    Type({key, "Esc", "b"});
    EXPECT_EQ(MenuHotKeys(), 'b') << key;
    EXPECT_TRUE(ShowsMessage(Picture(0), 14)) << key;
    EXPECT_FALSE(Shows(Picture(0), kStatusLine)) << "row 25 is back while " << key << " acts";
    EXPECT_EQ(TextAt(Picture(1), 2, 25, static_cast<int>(std::strlen(kStatusLine))), kStatusLine);
    EXPECT_EQ(WholeScreen(), before);
  }
}

TEST_F(HotKeysTest, F5WritesThePlotFile) {
  Checked(FourCommands());
  FillScreen();
  const Screen before = WholeScreen();
  // F5 acts inside MenuHotKeys and is not returned; the x behind it is. No house.plt exists yet,
  // so no question about overwriting comes between.
  Type({"F5 x"});
  EXPECT_EQ(MenuHotKeys(), 'x');
  EXPECT_EQ(ReadFile(dir / "house.plt"), kDirectPlot);
  EXPECT_TRUE(ConverterSettings.PlotWritten);
  EXPECT_EQ(WholeScreen(), before);
}

using HotKeysDeathTest = HotKeysTest;

TEST_F(HotKeysDeathTest, F10LeavesAndCtrlCAborts) {
  EXPECT_EXIT(
      {
        Type({"F10"});
        MenuHotKeys();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        Type({"Ctrl+C"});
        MenuHotKeys();
      },
      ::testing::ExitedWithCode(3), "Abnormal program termination");
}

// ---- The source drawing ----

using SourceDialog = Interactive;

TEST_F(SourceDialog, ANewNameIsCheckedAndGivesThePlotName) {
  vdwrite::WriteFile(FourCommands(), dir / "house.vd");
  // Set beforehand: a new source drawing must make the program forget that a plot file was
  // written.
  ConverterSettings.PlotWritten = true;
  FillScreen();
  const Screen before = WholeScreen();
  Type({"", "h o u s e . v d Enter"});
  RunMainItem(0);
  // Prompt of 20 and field of 51: the dialog moves to column 3, row 7.
  const Screen& dialog = Picture(0);
  // Field and prompt must end within the limit of 74, and 74 - 51 - 20 gives column 3; the field
  // then starts at 3 + 2 + 20 = 25.
  EXPECT_EQ(CharAt(dialog, 3, 7), 201);
  EXPECT_EQ(TextAt(dialog, 5, 9, 20), CP866("Имя исходного файла:").view());
  EXPECT_EQ(TextAt(dialog, 25, 9, 4), ".vd ");
  EXPECT_EQ(AttrAt(dialog, 25, 9), 0x30 | 0x80) << "the offered name is marked";
  EXPECT_EQ(ConverterSettings.SourceName, "house.vd");
  EXPECT_TRUE(ConverterSettings.DrawingChecked);
  EXPECT_EQ(ConverterSettings.PlotName, "house.plt");
  EXPECT_FALSE(ConverterSettings.PlotWritten);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(SourceDialog, AFailedCheckIsShownAndAnEmptyNameChangesNothing) {
  Checked(FourCommands());
  FillScreen();
  const Screen before = WholeScreen();
  // A name without a point gets ".vd" as on the command line; its letters
  // stay as typed. The error window names the file under its message.
  Type({"N O S U C H Enter", "Esc"});
  RunMainItem(0);
  EXPECT_TRUE(ShowsMessage(Picture(0), 3));
  EXPECT_NE(TextAt(Picture(0), 1, 12, 80).find("NOSUCH.vd"), std::string::npos) << TextAt(Picture(0), 1, 12, 80);
  // The new name is kept though its check failed, with DrawingChecked false, while the plot name
  // still comes from the last good drawing.
  EXPECT_EQ(ConverterSettings.SourceName, "NOSUCH.vd");
  EXPECT_FALSE(ConverterSettings.DrawingChecked);
  EXPECT_EQ(ConverterSettings.PlotName, "house.plt");
  EXPECT_EQ(WholeScreen(), before);

  // NOSUCH.vd does not exist, so if the empty name led to another check, this flag would turn
  // false.
  ConverterSettings.DrawingChecked = true;
  Type({"Esc Enter"});
  RunMainItem(0);
  EXPECT_EQ(ConverterSettings.SourceName, "NOSUCH.vd");
  EXPECT_TRUE(ConverterSettings.DrawingChecked);
}

// Typed as on the command line: "HOUSE" finds house.vd; a file of the very
// name typed is taken as it is.
TEST_F(SourceDialog, ANameWithoutExtensionIsLookedUpAsTheCommandLineDoes) {
  Checked(FourCommands());
  Type({"H O U S E Enter"});
  RunMainItem(0);
  // The name stays as typed, with ".vd" added, and still opens house.vd: letter case does not
  // matter to the lookup.
  EXPECT_EQ(ConverterSettings.SourceName, "HOUSE.vd");
  EXPECT_TRUE(ConverterSettings.DrawingChecked);
}

// The words of VD_KEYS that type `text`.
std::string KeysFor(const std::string& text) {
  // A key script is a list of words with blanks between them, so "house" becomes "h o u s e". A
  // blank within the text could not be typed this way.
  std::string keys;
  for (char c : text) keys += std::string(keys.empty() ? "" : " ") + c;
  return keys;
}

// A name longer than the field is the name used, whole: cut to the field's
// 51 cells it would name another file.
TEST_F(SourceDialog, ALongNameIsUsedWholeNeverAsAnotherFilesName) {
  // `other` exists and fills the field's 51 cells exactly; `longer` is the same with 4 characters
  // more and does not exist. If a name were cut to the field, the drawing would be found where it
  // must not be.
  const std::string other = std::string(48, 'n') + ".vd";  // 51 characters
  const std::string longer = other + ".old";
  vdwrite::WriteFile(FourCommands(), dir / other);
  // The third case takes an n out and puts one in again, so the text is edited and yet comes out
  // the same, tail included. The last one really removes ".old" and so names the file that is
  // there.
  struct {
    std::string offered;
    std::string keys;
    std::string used;
  } cases[] = {
      {longer, "Enter", longer},
      {".vd", KeysFor(longer) + " Enter", longer},
      {longer, "Home Right Right Del Left Left n Enter", longer},
      {std::string(68, 'n') + ".vd", "Enter", std::string(68, 'n') + ".vd"},
      {longer, "End Backspace Backspace Backspace Backspace Enter", other},
  };
  for (const auto& c : cases) {
    ConverterSettings.SourceName = c.offered;
    ConverterSettings.DrawingChecked = false;
    const bool found = c.used == other;
    if (found)
      Type({c.keys});
    else
      Type({c.keys, "Esc"});  // the error window of a file that is not there
    RunMainItem(0);
    EXPECT_EQ(ConverterSettings.SourceName, c.used) << c.keys;
    EXPECT_EQ(ConverterSettings.DrawingChecked, found) << c.keys;
    if (!found) {
      EXPECT_TRUE(ShowsMessage(Picture(0), 3)) << c.keys;
    }
  }
}

// ---- The plot-file submenu ----

using PlotFileMenu = Interactive;

TEST_F(PlotFileMenu, LabelsShowTheSizesAndThePlotName) {
  Checked(HalfWidth());
  FillScreen();
  const Screen before = WholeScreen();
  Type({"", "Esc"});
  // Item 0 stands in row 10, so the sizes of items 1 and 3 are in rows 11 and 13, and the direct
  // plot, item 4, is in row 14 and selected at first.
  RunMainItem(2);
  const Screen& menu = Picture(0);
  // At column 23, row 9: the items from (24, 10).
  EXPECT_EQ(CharAt(menu, 23, 9), 201);
  EXPECT_NE(Row(menu, 11).find(Cp866("   Изменить размеры экрана: 160 мм * 120 мм")), std::string::npos);
  // 16000 by 12000 canvas units of the default screen.
  EXPECT_NE(Row(menu, 13).find(Cp866("   Изменить размеры рисунка: 80 мм * 60 мм")), std::string::npos);
  EXPECT_EQ(TextAt(menu, 24, 14, 27), Cp866("F5 Записать файл: house.plt"));
  EXPECT_TRUE(AllAttributes(menu, 24, 14, 27, 0x30));
  EXPECT_EQ(WholeScreen(), before);
}

// Sizes are kept in tenths of a millimetre: 123.45 becomes 1234, and the height, three quarters of
// the width, becomes 925 with the rest dropped. Item 2 sets both freely and asks for both before
// it refuses. Item 3 takes the picture's width: the drawing is half the canvas wide, so 100 mm
// needs a screen of 200. A refusal changes neither size.
TEST_F(PlotFileMenu, SizeDialogsSetTheSizesOrRefuseThem) {
  struct Case {
    int item;
    const char* keys;  // after the item is chosen, up to the dialogs' last Enter
    int16_t message;   // 0: none
    int16_t width, height;
    const char* label;  // item 1's sizes afterwards
  } cases[] = {
      {1, "2 0 0 Enter", 0, 2000, 1500, "200 мм * 150 мм"},
      {1, "1 2 3 . 4 5 Enter", 0, 1234, 925, "123.4 мм * 92.5 мм"},
      {1, "Enter", 0, 1600, 1200, "160 мм * 120 мм"},
      {1, "0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {1, "Esc Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {1, ". 1 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {1, "5 0 0 0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {2, "2 5 0 . 5 Enter 1 0 0 Enter", 0, 2505, 1000, "250.5 мм * 100 мм"},
      {2, "1 0 0 Enter 0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {2, "Esc Enter 5 0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      // Picture widths against a drawing 16000 units wide.
      {3, "1 0 0 Enter", 0, 2000, 1500, "200 мм * 150 мм"},
      {3, "Enter", 0, 1600, 1200, "160 мм * 120 мм"},
      {3, "1 6 0 0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
      {3, "0 Enter", 10, 1600, 1200, "160 мм * 120 мм"},
  };
  Checked(HalfWidth());
  for (const Case& c : cases) {
    // Each case starts from the default size, since the one before may have changed it.
    ConverterSettings.ScreenWidth = 1600;
    ConverterSettings.ScreenHeight = 1200;
    MenuSelections.plot_file = c.item;
    const std::string keys = std::string("Enter ") + c.keys;
    // A refusal puts up a message that takes one Esc more and gives one more picture. The last
    // picture is in both cases the submenu, drawn again with the resulting sizes.
    if (c.message)
      Type({keys, "Esc", "Esc"});
    else
      Type({keys, "Esc"});
    RunMainItem(2);
    SCOPED_TRACE(std::string("item ") + std::to_string(c.item) + ": " + c.keys);
    ASSERT_EQ(hand.pictures.size(), c.message ? 2u : 1u);
    if (c.message) {
      EXPECT_TRUE(ShowsMessage(Picture(0), c.message));
    }
    EXPECT_EQ(ConverterSettings.ScreenWidth, c.width);
    EXPECT_EQ(ConverterSettings.ScreenHeight, c.height);
    const Screen& menu = hand.pictures.back().screen;
    EXPECT_NE(Row(menu, 11).find(Cp866(std::string("размеры экрана: ") + c.label)), std::string::npos)
        << Row(menu, 11);
  }
}

TEST_F(PlotFileMenu, APictureSizeNeedsADrawingWithAWidth) {
  Checked(OnlyColours());
  MenuSelections.plot_file = 3;
  // Message 11 comes in place of the dialog: a screen width is worked out from the share of the
  // canvas the picture covers, and here that is nothing. The second Esc closes the submenu.
  Type({"Enter", "Esc", "Esc"});
  RunMainItem(2);
  EXPECT_TRUE(ShowsMessage(Picture(0), 11));
  EXPECT_EQ(ConverterSettings.ScreenWidth, 1600);
}

TEST_F(PlotFileMenu, TheDialogsStandBelowTheSubmenu) {
  Checked(HalfWidth());
  // The corner's row is 11 plus the item. At column 12 the field of item 0 would reach too far: 74
  // - 51 - 14 gives column 9.
  struct Case {
    int item;
    int x, y;  // the dialog's top left corner
    const char* prompt;
  } cases[] = {
      {0, 9, 11, "Имя PLT-файла:"},  // moved left to fit its field of 51
      {1, 12, 12, "Введите размер экрана по горизонтали в миллиметрах:"},
      {2, 12, 13, "Введите размер экрана по горизонтали в миллиметрах:"},
      {3, 12, 14, "Введите размер рисунка по горизонтали в миллиметрах:"},
  };
  for (const Case& c : cases) {
    MenuSelections.plot_file = c.item;
    // Item 2 asks twice, for width and height in the same place, and so needs one stage more.
    if (c.item == 2)
      Type({"Enter", "Enter", "Enter", "Esc"});
    else
      Type({"Enter", "Enter", "Esc"});
    RunMainItem(2);
    ASSERT_EQ(hand.pictures.size(), c.item == 2 ? 3u : 2u);
    const std::string prompt = Cp866(c.prompt);
    EXPECT_EQ(CharAt(Picture(0), c.x, c.y), 201) << c.item;
    EXPECT_EQ(TextAt(Picture(0), c.x + 2, c.y + 2, static_cast<int>(prompt.size())), prompt) << c.item;
    if (c.item == 2) {
      const std::string height = Cp866("Введите размер экрана по вертикали в миллиметрах:");
      EXPECT_EQ(TextAt(Picture(1), c.x + 2, c.y + 2, static_cast<int>(height.size())), height);
      EXPECT_EQ(TextAt(Picture(1), c.x + 2 + static_cast<int>(height.size()), c.y + 2, 5), "120  ");
    }
  }
  // Enter on the offered sizes reads them back unchanged: 160 is 1600 tenths again.
  EXPECT_EQ(ConverterSettings.ScreenWidth, 1600);
  EXPECT_EQ(ConverterSettings.ScreenHeight, 1200);
}

TEST_F(PlotFileMenu, ALongPlotNameIsKeptWholeAndForgetsTheWrittenFile) {
  Checked(FourCommands());
  // 64 characters, more than the 51 cells of the field.
  ConverterSettings.PlotName = std::string(60, 'p') + ".plt";
  ConverterSettings.PlotWritten = true;
  MenuSelections.plot_file = 0;
  Type({"Enter Enter", "Esc"});
  RunMainItem(2);
  EXPECT_EQ(ConverterSettings.PlotName, std::string(60, 'p') + ".plt");
  // Confirming the same name is enough to clear the flag.
  EXPECT_FALSE(ConverterSettings.PlotWritten);
  EXPECT_NE(Row(Picture(0), 14).find(Cp866("F5 Записать файл: ") + std::string(51, 'p')), std::string::npos);

  // The offered name is marked, so the first letter typed replaces all 64 characters.
  Type({"Enter o u t . p l t Enter", "Esc"});
  RunMainItem(2);
  EXPECT_EQ(ConverterSettings.PlotName, "out.plt");
  EXPECT_EQ(MenuSelections.plot_file, 0) << "the selection survives";
}

TEST_F(PlotFileMenu, ALongPlotNameStillLeavesTheMenuOnTheScreen) {
  Checked(FourCommands());
  ConverterSettings.PlotName = std::string(68, 'q') + ".plt";
  FillScreen();
  Type({"", "Esc"});
  RunMainItem(2);
  const std::string label = Cp866("F5 Записать файл: ") + std::string(51, 'q');
  const std::size_t at = Row(Picture(0), 14).find(label);
  ASSERT_NE(at, std::string::npos) << Row(Picture(0), 14);
  // `at` counts from 0 and columns from 1, so the index of the label is the column of the cell
  // before it, where the frame runs. Row 9 is the menu's top.
  EXPECT_EQ(CharAt(Picture(0), static_cast<int>(at), 9), 201) << "the frame's corner just left of the items";
}

TEST_F(PlotFileMenu, BothItemsWriteThePlotFile) {
  Checked(FourCommands());
  FillScreen();
  const Screen before = WholeScreen();
  Type({"Enter", "Esc"});
  RunMainItem(2);
  EXPECT_EQ(ReadFile(dir / "house.plt"), kDirectPlot);
  EXPECT_TRUE(ConverterSettings.PlotWritten);
  EXPECT_EQ(WholeScreen(), before);

  // Removed so that the second conversion does not stop to ask about overwriting. The selection is
  // still on item 4, and Down leads to the optimised plot.
  std::remove((dir / "house.plt").c_str());
  Type({"Down Enter", "Esc"});
  RunMainItem(2);
  EXPECT_EQ(ReadFile(dir / "house.plt"), kOptimisedPlot);
  EXPECT_EQ(WholeScreen(), before);
}

// ---- The display submenu ----

// The pen thickness each time the program waited for a key.
std::vector<int16_t> thickness_seen;
// Writes down the thickness and then lets the scripted hand do its usual work, so the key stages
// go on as in the other tests.
bool NoteThickness(int timeout) {
  thickness_seen.push_back(ConverterSettings.PenThickness);
  return kit_harness::NextStage(timeout);
}
const pc::Frontend kThicknessFrontend = {"thickness", kit_harness::Nothing, NoteThickness, kit_harness::Nothing,
                                         false};

using DisplayMenu = Interactive;

TEST_F(DisplayMenu, ThePenIsThickOnlyWhileThisMenusPreviewRuns) {
  Checked(FourCommands());
  pc::SetFrontend(&kThicknessFrontend);
  struct Case {
    const char* keys;
    int16_t thickness;
  } cases[] = {{"Enter", 0}, {"Down Enter", 3}, {"Down Enter", 8}, {"F3", 0}, {"Home Space", 0}};
  // Set once, before the loop: the submenu keeps its selection between the cases, so the two Downs
  // lead on to items 1 and 2. F3 then previews with thickness 0 although the selection stood on
  // item 2, and Space chooses an item as Enter does.
  MenuSelections.display = 0;
  for (const Case& c : cases) {
    FillScreen();
    const Screen before = WholeScreen();
    thickness_seen.clear();
    Type({c.keys, "Space", "Esc"});
    RunMainItem(3);
    // The preview's closing key, then the menu's Esc.
    ASSERT_EQ(thickness_seen.size(), 2u) << c.keys;
    EXPECT_EQ(thickness_seen[0], c.thickness) << c.keys;
    // The thickness is back to 0 by the time the submenu waits again, so the thick pen does not
    // reach anything drawn later.
    EXPECT_EQ(thickness_seen[1], 0) << c.keys;
    EXPECT_EQ(ConverterSettings.PenThickness, 0);
    EXPECT_EQ(GetVideoMode(), 3);
    EXPECT_EQ(WholeScreen(), before) << c.keys;
  }
  // The front end outlasts this test, so the usual hand is put back; the guard is set again
  // because the previews switched the video mode.
  pc::SetFrontend(&kit_harness::kHandFrontend);
  AfterModeSwitch();
}

using ExitMenuDeathTest = Interactive;

TEST_F(ExitMenuDeathTest, ItsSecondItemLeaves) {
  // The second item is selected from the start, so Enter alone leaves.
  EXPECT_EXIT(
      {
        Type({"Enter"});
        RunMainItem(6);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- The conversions' window and question ----

using Conversions = Interactive;

// Both conversions take the settings by reference and report through PlotWritten. Index 0 is the
// direct one, 1 the optimised one.
void (*const kConversions[])(ConverterSettingsRecord&) = {ConvertDirect, ConvertOptimised};

// Enter or Space overwrites when "Да" is selected. "Нет" is selected first, so Left, Tab or Home
// leads to "Да", two Rights lead back to "Нет", and Esc means no even while "Да" is selected.
TEST_F(Conversions, AnExistingPlotFileIsOverwrittenOnlyAfterYes) {
  struct Case {
    const char* keys;
    bool overwritten;
  } cases[] = {{"Esc", false},        {"Enter", false},       {"Space", false},      {"Left Enter", true},
               {"Tab Space", true},   {"Left Esc", false},    {"Right Right Enter", false},
               {"Home Enter", true},  {"x Left Enter", true}};
  Checked(FourCommands());
  for (int which = 0; which < 2; ++which) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(which ? "optimised: " : "direct: ") + c.keys);
      // An earlier case may have overwritten the file, so the old content is written again and the
      // flag cleared.
      WriteFile(dir / "house.plt", std::string("old"));
      ConverterSettings.PlotWritten = false;
      FillScreen();
      const Screen before = WholeScreen();
      Type({"", c.keys});
      kConversions[which](ConverterSettings);
      const Screen& question = Picture(0);
      EXPECT_TRUE(Shows(question, kExists.view()));
      EXPECT_TRUE(Shows(question, kOverwrite.view()));
      EXPECT_TRUE(Shows(question, "house.plt"));
      // Five lines of text: the buttons' labels on row 17.
      const std::size_t no = Row(question, 17).find(Cp866(" Нет "));
      ASSERT_NE(no, std::string::npos) << Row(question, 17);
      // `no` is a 0-based index to the blank before the label, so adding 2 gives the 1-based
      // column of its first letter.
      EXPECT_EQ(AttrAt(question, static_cast<int>(no) + 2, 17), 0x30) << "Нет is offered first";
      EXPECT_NE(Row(question, 17).find(Cp866("Да")), std::string::npos);
      EXPECT_EQ(ReadFile(dir / "house.plt"), c.overwritten ? (which ? kOptimisedPlot : kDirectPlot) : "old");
      EXPECT_EQ(ConverterSettings.PlotWritten, c.overwritten);
      EXPECT_EQ(WholeScreen(), before);
    }
  }
}

TEST_F(Conversions, WithoutAnOldFileNothingIsAskedAndTheScreenComesBack) {
  Checked(FourCommands());
  for (auto convert : kConversions) {
    std::remove((dir / "house.plt").c_str());
    FillScreen();
    const Screen before = WholeScreen();
    // With no key queued, a question would find no answer here.
    Type({});
    convert(ConverterSettings);
    EXPECT_TRUE(ConverterSettings.PlotWritten);
    EXPECT_EQ(WholeScreen(), before);
  }
  // The optimised conversion ran last, so its plot is the one left.
  EXPECT_EQ(ReadFile(dir / "house.plt"), kOptimisedPlot);
}

TEST_F(Conversions, TheWaitingWindowNamesTheFilesAndTheScreenSize) {
  Checked(FourCommands());
  // There is no such folder, so the plot file cannot be created. The error message then holds the
  // program still while the waiting window can be looked at.
  ConverterSettings.PlotName = "nowhere/out.plt";
  for (auto convert : kConversions) {
    FillScreen();
    const Screen before = WholeScreen();
    Type({"", "Esc"});
    convert(ConverterSettings);
    // The file cannot be created: the message stands over the waiting window.
    const Screen& shown = Picture(0);
    EXPECT_TRUE(ShowsMessage(shown, 7));
    EXPECT_TRUE(Shows(shown, "nowhere/out.plt"));
    EXPECT_TRUE(Shows(shown, kDefaultSizes.view()));
    EXPECT_FALSE(ConverterSettings.PlotWritten);
    EXPECT_EQ(WholeScreen(), before);
  }
}

TEST_F(Conversions, ADrawingThatDisappearedAfterItsCheckIsReported) {
  Checked(FourCommands());
  // Set once before the loop: the direct conversion must leave it true, and the optimised one,
  // which runs second, then has to turn it false.
  ConverterSettings.PlotWritten = true;
  std::remove((dir / "house.vd").c_str());
  for (int which = 0; which < 2; ++which) {
    FillScreen();
    const Screen before = WholeScreen();
    Type({"", "Esc"});
    kConversions[which](ConverterSettings);
    EXPECT_TRUE(ShowsMessage(Picture(0), 3)) << which;
    EXPECT_EQ(WholeScreen(), before) << which;
    // The direct conversion opens the source first and stops before the plot
    // file; the optimised one has created the plot file already.
    EXPECT_EQ(ConverterSettings.PlotWritten, which == 0) << which;
  }
}

TEST_F(Conversions, TheCheckGivesTheScreenBackWhateverItsOutcome) {
  vdwrite::WriteFile(FourCommands(), dir / "house.vd");
  // A file that exists but holds no drawing, next to a good one and a missing one.
  WriteFile(dir / "bad.vd", std::string("xx"));
  for (const char* name : {"house.vd", "bad.vd", "missing.vd"}) {
    FillScreen();
    const Screen before = WholeScreen();
    // The outcome is not looked at here; what counts is that whatever the check put on the screen
    // is gone without a key being typed to close it.
    CheckDrawing(name, ConverterSettings);
    EXPECT_EQ(WholeScreen(), before) << name;
  }
}

}  // namespace
