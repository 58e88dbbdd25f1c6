/*
 * Checks how ShowMessage draws an error window, dims the screen, sounds the speaker, waits for Esc
 * or Space and puts the old screen back. Show fills the screen, keeps a copy in `before`, scripts
 * the keys and then calls ShowMessage, so the script must be set before the call that reads it.
 * The harness leaves one picture for each key group after the first, and the tests compare these
 * with `before`. Cases that end the program run in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "pc/base/codepage.h"
#include "pc/machine/timer.h"
#include "tests/kit_harness.h"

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

// The second letter of пpобел and of пpодолжения is a Latin p, so retyping them in Cyrillic would
// change the bytes compared.
constexpr auto kHint = CP866("Нажмите 'Esc' или пpобел для пpодолжения");
constexpr auto kNoCheckedFile = CP866("Нет проверенного файла!");
constexpr auto kUnidentified = CP866("НЕОПОЗНАННАЯ ОШИБКА! Сообщите автору!");

// The frequency the speaker really gives for a tone asked in hertz.
uint32_t Sounded(uint32_t hz) {
  // The divisor has 16 bits. With the PC timer's clock near 1.19 MHz, 2 Hz would need about
  // 596,000, so 65535 is used and about 18 Hz sounds.
  uint32_t divisor = std::min<uint32_t>(pc::kTimerHz / hz, 0xFFFF);
  return (pc::kTimerHz + divisor / 2) / divisor;
}

class ErrorWindow : public kit_harness::KitTest {
 protected:
  // Shows the message with `keys` typed after a first look at the window.
  Screen Show(int16_t code, const char* keys) {
    FillScreen();
    before = WholeScreen();
    Type({"", keys});
    ShowMessage(settings, static_cast<Message>(code));
    // ASSERT cannot be used in a function that returns a value, so the empty check below keeps a
    // failed run from indexing nothing.
    EXPECT_EQ(hand.pictures.size(), 1u);
    return hand.pictures.empty() ? Screen() : hand.pictures[0].screen;
  }
  Screen before;
  ConverterSettingsRecord settings;
};

TEST_F(ErrorWindow, NoCheckedFileCellByCell) {
  const Screen shown = Show(14, "Esc");
  // 23 characters: n = 27, x = 27, a double frame from (26, 9) to (54, 13).
  EXPECT_EQ(CharAt(shown, 26, 9), 201);
  EXPECT_EQ(CharAt(shown, 54, 9), 187);
  EXPECT_EQ(CharAt(shown, 26, 13), 200);
  EXPECT_EQ(CharAt(shown, 54, 13), 188);
  EXPECT_EQ(CharAt(shown, 30, 9), 205);
  EXPECT_EQ(CharAt(shown, 26, 11), 186);
  EXPECT_EQ(TextAt(shown, 37, 9, 7), " Error ");
  // 0xCF is 0x4F with the top bit set; the title's seven cells, 37 to 43, differ from the rest of
  // the window in this.
  EXPECT_TRUE(AllAttributes(shown, 37, 9, 7, 0xCF));
  EXPECT_EQ(AttrAt(shown, 36, 9), 0x4F);
  EXPECT_EQ(TextAt(shown, 29, 11, 23), kNoCheckedFile.view());
  EXPECT_TRUE(AllAttributes(shown, 29, 11, 23, 0x4F));
  for (int y = 9; y <= 13; ++y) {
    EXPECT_EQ(CharAt(shown, 25, y), ' ') << "margin, row " << y;
    EXPECT_EQ(CharAt(shown, 55, y), ' ') << "margin, row " << y;
  }
  EXPECT_TRUE(AllAttributes(shown, 25, 9, 12, 0x4F));
  EXPECT_TRUE(AllAttributes(shown, 44, 9, 12, 0x4F));
  for (int y = 10; y <= 13; ++y) EXPECT_TRUE(AllAttributes(shown, 25, y, 31, 0x4F)) << "row " << y;
  EXPECT_EQ(TextAt(shown, 27, 10, 27), std::string(27, ' '));
  EXPECT_EQ(TextAt(shown, 27, 11, 2), "  ");
  EXPECT_EQ(TextAt(shown, 52, 11, 2), "  ");
  // Row 25: the hint from column 7 on red, blanks around it.
  EXPECT_EQ(TextAt(shown, 7, 25, static_cast<int>(kHint.size)), kHint.view());
  EXPECT_TRUE(AllAttributes(shown, 1, 25, 80, 0x4F));
  EXPECT_EQ(TextAt(shown, 1, 25, 6), "      ");
  // The hint has 40 characters, so it ends in column 46 and 34 blanks follow.
  const int hint_end = 7 + static_cast<int>(kHint.size);
  EXPECT_EQ(TextAt(shown, hint_end, 25, 81 - hint_end), std::string(81 - hint_end, ' '));
  // Everything else is the old screen dimmed, and darker still under the shadow.
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 80; ++x) {
      const bool in_window = x >= 25 && x <= 55 && y >= 9 && y <= 13;
      // The shadow is the window's area, 25 to 55 by 9 to 13, moved one cell right and one down.
      const bool in_shadow = (x == 56 && y >= 10 && y <= 13) || (y == 14 && x >= 26 && x <= 56);
      if (in_window) continue;
      EXPECT_EQ(CharAt(shown, x, y), CharAt(before, x, y)) << x << "," << y;
      // Masking with 0x77 drops the two intensity bits, so 0x1F becomes 0x17.
      EXPECT_EQ(AttrAt(shown, x, y), in_shadow ? 0x08 : AttrAt(before, x, y) & 0x77) << x << "," << y;
    }
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(ErrorWindow, EscOrSpaceCloseItAndTheScreenIsAsBefore) {
  // The last key of each script closes the window; those before it must be passed over.
  for (const char* keys : {"Esc", "Space", "Enter a F1 Left Esc", "x Space"}) {
    Show(2, keys);
    EXPECT_EQ(WholeScreen(), before) << keys;
  }
}

TEST_F(ErrorWindow, WrongKeysLeaveItOpen) {
  FillScreen();
  Type({"", "Enter F10 Alt+X", "Esc"});
  ShowMessage(settings, kMessageReadError);
  // The second picture is taken after the wrong keys, so its presence shows that the window still
  // waited for a key.
  ASSERT_EQ(hand.pictures.size(), 2u);
  EXPECT_EQ(hand.pictures[1].screen, hand.pictures[0].screen);
}

TEST_F(ErrorWindow, DimsWithARisingToneThenBeepsBeforeEveryKey) {
  Show(14, "a Left Esc");
  const std::vector<pc::Tone>& tones = pc::PlayedTones();
  ASSERT_EQ(tones.size(), 2000u + 4u);
  // The tone rises with the dimming, from 2 Hz (as low as the timer goes) to 4000 Hz.
  EXPECT_EQ(tones.front().frequency_hz, Sounded(2));
  EXPECT_EQ(tones[999].frequency_hz, Sounded(2000));
  EXPECT_EQ(tones[1999].frequency_hz, Sounded(4000));
  // Neighbouring tones may be equal, since the lowest ones share the capped divisor.
  for (std::size_t i = 1; i < 2000; ++i) ASSERT_GE(tones[i].frequency_hz, tones[i - 1].frequency_hz) << i;
  // A 1999 Hz beep of 44 ms before each read: a, the two halves of Left, Esc.
  for (std::size_t i = 2000; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].frequency_hz, Sounded(1999));
    EXPECT_EQ(tones[i].duration_ms, 44u);
  }
  EXPECT_EQ(pc::SpeakerFrequency(), 0u);
}

TEST_F(ErrorWindow, TheLongestTextsFitTheScreen) {
  for (int16_t code : {11, 13}) {
    const std::string_view text = MessageText(code);
    ASSERT_EQ(text.size(), 58u);
    const Screen shown = Show(code, "Esc");
    // The frame is six cells wider than the text: 58 + 6 = 64, columns 8 to 71.
    EXPECT_EQ(CharAt(shown, 8, 9), 201) << code;
    EXPECT_EQ(CharAt(shown, 71, 13), 188) << code;
    EXPECT_EQ(CharAt(shown, 7, 11), ' ') << code;
    EXPECT_EQ(CharAt(shown, 72, 11), ' ') << code;
    EXPECT_EQ(TextAt(shown, 11, 11, 58), text) << code;
    EXPECT_EQ(TextAt(shown, 37, 9, 7), " Error ") << code;
  }
}

TEST_F(ErrorWindow, CodesOutsideTheTableAreUnidentified) {
  for (int16_t code : {-1, 17, 1000}) {
    const Screen shown = Show(code, "Esc");
    // 37 characters: the text from column 22.
    EXPECT_EQ(TextAt(shown, 22, 11, 37), kUnidentified.view()) << code;
  }
}

using ErrorWindowDeathTest = ErrorWindow;

// EXPECT_EXIT runs the block in a child process, so the exit with status 3 does not end the test
// run.
TEST_F(ErrorWindowDeathTest, CtrlCEndsTheProgram) {
  EXPECT_EXIT(
      {
        Type({"a Ctrl+C"});
        ShowMessage(settings, kMessageNotChecked);
      },
      ::testing::ExitedWithCode(3), "Abnormal program termination");
}

TEST_F(ErrorWindowDeathTest, BatchModePrintsTheMessageAndEnds) {
  EXPECT_EXIT(
      {
        settings.BatchMode = 1;
        ShowMessage(settings, kMessageNotChecked);
      },
      ::testing::ExitedWithCode(3), "Abnormal program termination");
}

}  // namespace
