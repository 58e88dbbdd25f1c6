#include "pc/machine/keyboard.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/machine/biosdata.h"
#include "pc/machine/bus.h"
#include "pc/base/codepage.h"
#include "pc/machine/frontend.h"
#include "pc/machine/interrupts.h"

namespace pc {
namespace {

// ---- Key names and codes ----

struct NamedKey {
  const char* name;
  uint8_t make;
  uint16_t plain, shifted, ctrl, alt;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x01, 0x011B, 0x011B, 0x011B, 0x0100},
    {"Backspace", 0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"Tab", 0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {"Enter", 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"Space", 0x39, 0x3920, 0x3920, 0x3920, 0x3920},
    {"F1", 0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x40, 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x41, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x42, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x43, 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x44, 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x57, 0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12", 0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {"Home", 0x47, 0x4700, 0x4700, 0x7700, 0x9700},
    {"Up", 0x48, 0x4800, 0x4800, 0x8D00, 0x9800},
    {"PgUp", 0x49, 0x4900, 0x4900, 0x8400, 0x9900},
    {"Left", 0x4B, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"Right", 0x4D, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {"End", 0x4F, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"Down", 0x50, 0x5000, 0x5000, 0x9100, 0xA000},
    {"PgDn", 0x51, 0x5100, 0x5100, 0x7600, 0xA100},
    {"Ins", 0x52, 0x5200, 0x5200, 0x9200, 0xA200},
    {"Del", 0x53, 0x5300, 0x5300, 0x9300, 0xA300},
};

constexpr uint8_t kScrollLockMake = 0x46;  // with Ctrl: Break

// The character keys: the row of keys from `first_scan` on, unshifted and
// shifted, on the US layout and on the Russian one (in CP866).
struct KeyRow {
  uint8_t first_scan;
  const char* plain;
  const char* shifted;
};

constexpr KeyRow kLatinRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

constexpr auto kCyrillicQ = CP866("йцукенгшщзхъ");
constexpr auto kCyrillicQShifted = CP866("ЙЦУКЕНГШЩЗХЪ");
constexpr auto kCyrillicA = CP866("фывапролджэё");
constexpr auto kCyrillicAShifted = CP866("ФЫВАПРОЛДЖЭЁ");
constexpr auto kCyrillicZ = CP866("ячсмитьбю");
constexpr auto kCyrillicZShifted = CP866("ЯЧСМИТЬБЮ");

const KeyRow kCyrillicRows[] = {
    {0x10, kCyrillicQ.c_str(), kCyrillicQShifted.c_str()},
    {0x1E, kCyrillicA.c_str(), kCyrillicAShifted.c_str()},
    {0x2C, kCyrillicZ.c_str(), kCyrillicZShifted.c_str()},
};

struct CharacterKey {
  uint8_t scan = 0;     // 0: no key gives this character
  bool shifted = false;
};

// The key of every CP866 character.
const std::array<CharacterKey, 256>& CharacterKeys() {
  static const std::array<CharacterKey, 256> table = [] {
    std::array<CharacterKey, 256> t{};
    auto add = [&t](const KeyRow& row) {
      for (int i = 0; row.plain[i]; ++i) {
        uint8_t scan = static_cast<uint8_t>(row.first_scan + i);
        t[static_cast<uint8_t>(row.plain[i])] = {scan, false};
        if (row.shifted[i] != row.plain[i]) t[static_cast<uint8_t>(row.shifted[i])] = {scan, true};
      }
    };
    for (const KeyRow& row : kLatinRows) add(row);
    for (const KeyRow& row : kCyrillicRows) add(row);
    return t;
  }();
  return table;
}

// The US character on a key: what Ctrl and Alt combine with.
char LatinOnKey(uint8_t scan) {
  for (const KeyRow& row : kLatinRows) {
    int i = scan - row.first_scan;
    if (i >= 0 && i < static_cast<int>(std::char_traits<char>::length(row.plain))) return row.plain[i];
  }
  return 0;
}

// The one CP866 character of a word, or -1.
int SingleCharacter(std::string_view word) {
  std::size_t i = 0;
  if (word.empty()) return -1;
  long c = DecodeUtf8(word, i);
  if (c < 0 || i != word.size()) return -1;
  return UnicodeToCp866(static_cast<char32_t>(c));
}

const NamedKey* FindNamedKey(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return &k;
  return nullptr;
}

bool CharacterKeyStroke(int c, KeyStroke* key) {
  if (c <= 0) return false;
  CharacterKey k = CharacterKeys()[c];
  key->code = static_cast<uint16_t>(k.scan << 8 | c);
  key->make = k.scan;
  key->shift = k.shifted ? kShiftLeft : 0;
  return true;
}

// Ctrl with a character key: letters give 1-26, and a few signs their control codes.
bool CtrlCharacter(char latin, KeyStroke* key) {
  static constexpr struct { char c; uint8_t code; } kSigns[] = {
      {'[', 0x1B}, {'\\', 0x1C}, {']', 0x1D}, {'6', 0x1E}, {'-', 0x1F}, {'2', 0x00}};
  if (latin >= 'a' && latin <= 'z') {
    key->code = static_cast<uint16_t>(key->make << 8 | (latin - 'a' + 1));
    return true;
  }
  for (const auto& s : kSigns)
    if (s.c == latin) {
      key->code = static_cast<uint16_t>(key->make << 8 | s.code);
      return true;
    }
  return false;
}

// Alt with a character key: an extended key; the digit row has codes of its own.
bool AltCharacter(char latin, KeyStroke* key) {
  static constexpr const char* kDigitRow = "1234567890-=";
  if (!latin || latin == ' ') return false;
  for (int i = 0; kDigitRow[i]; ++i)
    if (kDigitRow[i] == latin) {
      key->code = static_cast<uint16_t>((0x78 + i) << 8);
      return true;
    }
  key->code = static_cast<uint16_t>(key->make << 8);
  return true;
}

// The character a key gives with Shift, on the layout of `c`.
uint8_t ShiftedCharacter(uint8_t c) {
  auto find = [c](const KeyRow& row) -> int {
    for (int i = 0; row.plain[i]; ++i)
      if (static_cast<uint8_t>(row.plain[i]) == c) return static_cast<uint8_t>(row.shifted[i]);
    return -1;
  };
  for (const KeyRow& row : kLatinRows)
    if (int shifted = find(row); shifted >= 0) return static_cast<uint8_t>(shifted);
  for (const KeyRow& row : kCyrillicRows)
    if (int shifted = find(row); shifted >= 0) return static_cast<uint8_t>(shifted);
  return c;
}

bool CombinedKey(uint8_t modifier, std::string_view rest, KeyStroke* key) {
  if (const NamedKey* k = FindNamedKey(rest)) {
    key->make = k->make;
    key->code = modifier == kShiftLeft ? k->shifted : modifier == kShiftCtrl ? k->ctrl : k->alt;
    key->shift = modifier;
    return true;
  }
  if (modifier == kShiftCtrl && rest == "Break") {
    *key = {0x0000, kScrollLockMake, kShiftCtrl};
    return true;
  }
  int c = SingleCharacter(rest);
  KeyStroke plain;
  if (!CharacterKeyStroke(c, &plain) || plain.make == 0) return false;
  key->make = plain.make;
  key->shift = modifier;
  if (modifier == kShiftLeft) {
    key->code = static_cast<uint16_t>(plain.make << 8 | ShiftedCharacter(static_cast<uint8_t>(c)));
    return true;
  }
  char latin = LatinOnKey(plain.make);
  return modifier == kShiftCtrl ? CtrlCharacter(latin, key) : AltCharacter(latin, key);
}

// The modifier a word starts with ("Alt+", "Ctrl+", "Shift+"), 0 if none; `rest` the key after it.
uint8_t ModifierOf(std::string_view word, std::string_view* rest) {
  static constexpr struct { std::string_view prefix; uint8_t modifier; } kModifiers[] = {
      {"Alt+", kShiftAlt}, {"Ctrl+", kShiftCtrl}, {"Shift+", kShiftLeft}};
  for (const auto& m : kModifiers)
    if (word.substr(0, m.prefix.size()) == m.prefix) {
      *rest = word.substr(m.prefix.size());
      return m.modifier;
    }
  return 0;
}

// The make code of a BIOS key word.
uint8_t MakeCodeOf(uint16_t code) {
  uint8_t scan = code >> 8;
  for (const NamedKey& k : kNamedKeys)
    if (code == k.plain || code == k.shifted || code == k.ctrl || code == k.alt) return k.make;
  if (scan >= 0x78 && scan <= 0x83) return static_cast<uint8_t>(scan - 0x78 + 0x02);  // Alt+digit row
  return scan;
}

// ---- The key buffer in the BIOS data area ----

bool BufferEmpty() { return BdaWord(kBdaKeyHead) == BdaWord(kBdaKeyTail); }

uint16_t NextSlot(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= BdaWord(kBdaKeyBufferEnd) ? BdaWord(kBdaKeyBufferStart) : slot;
}

bool StoreKey(uint16_t code) {
  uint16_t tail = BdaWord(kBdaKeyTail);
  uint16_t next = NextSlot(tail);
  if (next == BdaWord(kBdaKeyHead)) return false;  // full: the key is lost
  SetBdaWord(tail, code);
  SetBdaWord(kBdaKeyTail, next);
  return true;
}

uint16_t PeekKey() { return BdaWord(BdaWord(kBdaKeyHead)); }

uint16_t TakeKey() {
  uint16_t head = BdaWord(kBdaKeyHead);
  uint16_t code = BdaWord(head);
  SetBdaWord(kBdaKeyHead, NextSlot(head));
  return code;
}

void EmptyBuffer() { SetBdaWord(kBdaKeyHead, BdaWord(kBdaKeyTail)); }

// ---- The keyboard hardware ----

struct Keyboard {
  uint8_t data_port = 0;    // port 60h
  bool key_down = false;    // the make code on port 60h comes with `code`
  uint16_t code = 0;        // the word the layout gives the key held
  bool script_read = false;
  std::deque<KeyStroke> script;
};
Keyboard keyboard;

void RaiseKeyboardInterrupt(uint8_t data) {
  keyboard.data_port = data;
  RaiseInterrupt(9);
}

void CtrlBreak() {
  EmptyBuffer();
  StoreKey(0x0000);
  SetBdaByte(kBdaBreak, BdaByte(kBdaBreak) | 0x80);
  RaiseInterrupt(0x1B);
}

// ---- Scripted keys ----

void ScriptWord(std::string_view word, int depth);

void ScriptFile(const std::string& path, int depth) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "VD_KEYS: cannot read %s\n", path.c_str());
    return;
  }
  std::string word;
  while (in >> word) ScriptWord(word, depth + 1);
}

void ScriptWord(std::string_view word, int depth) {
  constexpr int kMaxFileDepth = 8;
  if (word.size() > 1 && word[0] == '@') {
    if (depth < kMaxFileDepth) ScriptFile(std::string(word.substr(1)), depth);
    return;
  }
  std::vector<KeyStroke> keys;
  if (!KeysOfWord(word, keys)) {
    std::fprintf(stderr, "VD_KEYS: no key is called %.*s\n", static_cast<int>(word.size()), word.data());
    return;
  }
  keyboard.script.insert(keyboard.script.end(), keys.begin(), keys.end());
}

void ReadScript(std::string_view words) {
  keyboard.script.clear();
  keyboard.script_read = true;
  std::istringstream in{std::string(words)};
  std::string word;
  while (in >> word) ScriptWord(word, 0);
}

void ReadScriptOnce() {
  if (keyboard.script_read) return;
  const char* keys = std::getenv("VD_KEYS");
  ReadScript(keys ? keys : "");
}

// Presses the next scripted key. False when none is left, or while an
// interrupt handler runs (its key test must not type).
bool TypeScriptedKey() {
  if (InInterrupt()) return false;
  ReadScriptOnce();
  if (keyboard.script.empty()) return false;
  KeyStroke key = keyboard.script.front();
  keyboard.script.pop_front();
  PressKey(key);
  return true;
}

// Waits for the buffer to fill: scripted keys first, then the frontend's.
// With nobody left to type, the program ends here, as closed by its user.
void WaitForKey() {
  while (BufferEmpty()) {
    if (TypeScriptedKey()) continue;
    if (!WaitForInput(-1)) EndProgram(0);
  }
}

// A key test that finds nothing gives the script and the frontend their turn;
// inside an interrupt handler it is only a look at the buffer.
void PollForKey() {
  if (!BufferEmpty() || InInterrupt() || TypeScriptedKey()) return;
  if (!WaitForInput(1)) EndProgram(0);
}

}  // namespace

bool KeyFromName(std::string_view word, KeyStroke* key) {
  if (const NamedKey* k = FindNamedKey(word)) {
    *key = {k->plain, k->make, 0};
    return true;
  }
  std::string_view rest;
  if (uint8_t modifier = ModifierOf(word, &rest)) return CombinedKey(modifier, rest, key);
  return CharacterKeyStroke(SingleCharacter(word), key);
}

bool KeysOfWord(std::string_view word, std::vector<KeyStroke>& keys) {
  KeyStroke key;
  if (KeyFromName(word, &key)) {
    keys.push_back(key);
    return true;
  }
  std::string_view rest;
  if (word.empty() || ModifierOf(word, &rest)) return false;
  std::vector<KeyStroke> typed;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t start = i;
    DecodeUtf8(word, i);
    if (!CharacterKeyStroke(SingleCharacter(word.substr(start, i - start)), &key)) return false;
    typed.push_back(key);
  }
  keys.insert(keys.end(), typed.begin(), typed.end());
  return true;
}

void PressKey(const KeyStroke& key) {
  uint8_t held = BdaByte(kBdaShiftFlags);
  SetBdaByte(kBdaShiftFlags, held | key.shift);
  keyboard.key_down = true;
  keyboard.code = key.code;
  RaiseKeyboardInterrupt(key.make & 0x7F);
  keyboard.key_down = false;
  RaiseKeyboardInterrupt(key.make | 0x80);
  SetBdaByte(kBdaShiftFlags, held);
}

void PressKey(uint16_t code) { PressKey(KeyStroke{code, MakeCodeOf(code), 0}); }

void SetShiftState(uint8_t flags) { SetBdaByte(kBdaShiftFlags, flags); }

void KeyboardInterrupt() {
  uint8_t make = InByte(0x60);
  if (make & 0x80) return;  // a key let go
  if (make == kScrollLockMake && (BdaByte(kBdaShiftFlags) & kShiftCtrl)) {
    CtrlBreak();
    return;
  }
  if (keyboard.key_down) StoreKey(keyboard.code);
}

uint8_t KeyboardDataPort() { return keyboard.data_port; }

void Int16(Registers& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      WaitForKey();
      r.ax = TakeKey();
      break;
    case 0x01:
    case 0x11:
      PollForKey();
      r.zero_flag = BufferEmpty();
      if (!r.zero_flag) r.ax = PeekKey();
      break;
    case 0x02:
      r.set_al(BdaByte(kBdaShiftFlags));
      break;
    case 0x12:
      r.set_al(BdaByte(kBdaShiftFlags));
      r.set_ah(BdaByte(kBdaShiftFlags2));
      break;
    case 0x05:
      r.set_al(StoreKey(r.cx) ? 0 : 1);
      break;
  }
}

void SetScriptedKeys(std::string_view words) { ReadScript(words); }

std::size_t ScriptedKeysLeft() {
  ReadScriptOnce();
  return keyboard.script.size();
}

void ResetKeyboard() {
  EmptyBuffer();
  SetBdaWord(kBdaKeyHead, BdaWord(kBdaKeyBufferStart));
  SetBdaWord(kBdaKeyTail, BdaWord(kBdaKeyBufferStart));
  SetBdaByte(kBdaShiftFlags, 0);
  SetBdaByte(kBdaShiftFlags2, 0);
  SetBdaByte(kBdaBreak, 0);
  keyboard = Keyboard{};
  SetVector(9, KeyboardInterrupt);
}

}  // namespace pc
