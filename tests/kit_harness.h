// An in-process harness for the text-mode kit: types keys into the BIOS key
// buffer in stages, takes a picture of the screen each time the program waits
// with a stage typed out, and reads cells and attributes of text memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>


#include "kit/kit.h"
#include "pc/base/codepage.h"
#include "pc/machine/frontend.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"
#include "pc/machine/video.h"

namespace kit_harness {

// A text written in UTF-8 as the program holds it, in CP866.
inline std::string Cp866(std::string_view utf8) {
  std::string text;
  EXPECT_TRUE(pc::Utf8ToCp866(utf8, text)) << utf8;
  return text;
}


using Screen = std::vector<uint8_t>;  // 4000 bytes: character, attribute, cell by cell

inline Screen WholeScreen() { return Screen(pc::TextMemory(), pc::TextMemory() + kWholeScreenBytes); }

inline uint8_t CharAt(const Screen& s, int x, int y) { return s[((y - 1) * 80 + (x - 1)) * 2]; }
inline uint8_t AttrAt(const Screen& s, int x, int y) { return s[((y - 1) * 80 + (x - 1)) * 2 + 1]; }
inline uint8_t CharAt(int x, int y) { return pc::TextMemory()[((y - 1) * 80 + (x - 1)) * 2]; }
inline uint8_t AttrAt(int x, int y) { return pc::TextMemory()[((y - 1) * 80 + (x - 1)) * 2 + 1]; }

// The characters of columns x..x + length - 1 of a row.
inline std::string TextAt(const Screen& s, int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(s, x + i, y));
  return text;
}
inline std::string TextAt(int x, int y, int length) { return TextAt(WholeScreen(), x, y, length); }

// True when every cell of columns x..x + length - 1 of a row has the attribute.
inline bool AllAttributes(const Screen& s, int x, int y, int length, uint8_t attribute) {
  for (int i = 0; i < length; ++i)
    if (AttrAt(s, x + i, y) != attribute) return false;
  return true;
}

// Every cell different from its neighbours, all 256 characters and
// attributes (blink and intensity bits included) appearing.
inline void FillScreen() {
  uint8_t* memory = pc::TextMemory();
  for (int i = 0; i < 2000; ++i) {
    memory[i * 2] = static_cast<uint8_t>(i * 7 + 33);
    memory[i * 2 + 1] = static_cast<uint8_t>(i * 37 + 11);
  }
}

// Bytes of the B800h segment just past the screen: nothing may write there.
constexpr int kGuardBytes = 64;
inline void SetGuard() { std::memset(pc::TextMemory() + kWholeScreenBytes, 0xA5, kGuardBytes); }
inline bool GuardIntact() {
  for (int i = 0; i < kGuardBytes; ++i)
    if (pc::TextMemory()[kWholeScreenBytes + i] != 0xA5) return false;
  return true;
}

// What the user saw while the program waited for a key.
struct Picture {
  Screen screen;
  int cursor_x = 0, cursor_y = 0;  // 1-based
  bool cursor_visible = false;
};

struct Hand {
  std::deque<std::string> stages;  // keys still to type, stage by stage
  std::vector<Picture> pictures;
};
inline Hand hand;

inline Picture TakePicture() {
  Picture p;
  p.screen = WholeScreen();
  pc::CursorPosition(&p.cursor_x, &p.cursor_y);
  ++p.cursor_x;
  ++p.cursor_y;
  p.cursor_visible = pc::CursorVisible();
  return p;
}

// The program waits with no typed key left: take a picture and type the next
// stage. With no stage left the test has lost count of its keys.
inline bool NextStage(int) {
  if (hand.stages.empty()) {
    ADD_FAILURE() << "the program waited for a key that the test did not type";
    std::fflush(nullptr);
    std::_Exit(2);
  }
  hand.pictures.push_back(TakePicture());
  pc::SetScriptedKeys(hand.stages.front());
  hand.stages.pop_front();
  return true;
}
inline void Nothing() {}
inline const pc::Frontend kHandFrontend = {"hand", Nothing, NextStage, Nothing, false};

// Stages of keys in VD_KEYS words: the first is typed at once, each further
// one after a picture when the program waits again.
inline void Type(std::initializer_list<std::string> stages) {
  hand.stages.assign(stages.begin(), stages.end());
  hand.pictures.clear();
  pc::SetScriptedKeys(hand.stages.empty() ? "" : hand.stages.front());
  if (!hand.stages.empty()) hand.stages.pop_front();
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::SetFrontend(&kHandFrontend);
    pc::SetAdapter(pc::Adapter::kVga);
    pc::ResetKeyboard();
    Type({});
    pc::NoSound();
    pc::ClearPlayedTones();
    HotKeys = ReadKeyWithoutHotKeys;
    MessageWindow(nullptr, 0, 0, nullptr);
    SetGuard();
  }
  void TearDown() override {
    EXPECT_TRUE(GuardIntact()) << "something was written past the screen";
    EXPECT_EQ(pc::ScriptedKeysLeft(), 0u) << "keys typed for nothing";
    EXPECT_TRUE(hand.stages.empty()) << "stages of keys never typed";
    pc::NoSound();
    pc::SetFrontend(nullptr);
  }
};

}  // namespace kit_harness
