/*
 * Turns the text of a key script into keystrokes, and finds the make code behind a bare BIOS key
 * word. KeysOfScript splits the text at blanks and hands each word to ScriptWord, which either
 * opens an "@" file and comes back for its words, or asks KeysOfWord for the keys. KeysOfWord
 * tries the word as one key with KeyFromName and, failing that, as a run of characters. Named keys
 * have their codes in a table; those of character keys are worked out from rows of adjacent keys.
 */
#include "pc/machine/keyscript.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "pc/base/codepage.h"

namespace pc {
namespace {

// ---- Key names and codes ----

struct NamedKey {
  const char* name;
  uint8_t make;
  // BIOS words for the key alone and with each modifier. The high byte need not be `make`:
  // Shift+F1 is 5400h though the key makes 3Bh, so MakeCodeOf has to search this table.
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

// The character keys: the row of keys from `first_scan` on, unshifted and
// shifted, on the US layout and on the Russian one (in CP866).
struct KeyRow {
  // The key at index i has scan code first_scan + i, so a row may have no gaps and both strings
  // must be equally long: in the row from 10h, "e" at index 2 is 12h.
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

// The rows point into the constants above, which therefore have to outlive them.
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
  // Built once, on the first call. Characters that no row holds keep scan 0.
  static const std::array<CharacterKey, 256> table = [] {
    std::array<CharacterKey, 256> t{};
    auto add = [&t](const KeyRow& row) {
      for (int i = 0; row.plain[i]; ++i) {
        uint8_t scan = static_cast<uint8_t>(row.first_scan + i);
        t[static_cast<uint8_t>(row.plain[i])] = {scan, false};
        // Space is the same with and without Shift; without this test its second entry would mark
        // it as shifted.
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
  // Takes a Cyrillic letter to the Latin one on the same key: "ф" has scan 1Eh, which is index 0
  // of the row from 1Eh, so "a".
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
  // Bytes left over after the first character mean that the word is longer than one.
  if (c < 0 || i != word.size()) return -1;
  return UnicodeToCp866(static_cast<char32_t>(c));
}

const NamedKey* FindNamedKey(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return &k;
  return nullptr;
}

// Refuses -1 (no single character) and 0. A character that no key gives still succeeds, with make
// code 0 and the bare character as its code. "A" gives code 1E41h, make 1Eh and the left Shift.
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
      // Alt+1 is 7800h and Alt+= (index 11) is 8300h; MakeCodeOf undoes this range.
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
  // Not an unshifted character of either layout, so already what Shift gives: Shift+A stays "A".
  return c;
}

// Takes one modifier: in "Ctrl+Alt+X" the rest is "Alt+X", neither a named key nor a single
// character, so it fails. On failure `key` may be partly filled in.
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
  // A character without a key can be typed alone but not combined, as there is no make code to
  // send.
  if (!CharacterKeyStroke(c, &plain) || plain.make == 0) return false;
  key->make = plain.make;
  key->shift = modifier;
  if (modifier == kShiftLeft) {
    // Shift+1: make 02h and "!" (21h) give 0221h.
    key->code = static_cast<uint16_t>(plain.make << 8 | ShiftedCharacter(static_cast<uint8_t>(c)));
    return true;
  }
  // Ctrl and Alt go by the key, not the character, so Ctrl with the Cyrillic "с" (scan 2Eh) also
  // gives 2E03h.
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

// Declared ahead because ScriptWord and ScriptFile call each other.
void ScriptWord(std::string_view word, int depth, std::vector<KeyStroke>& script);

void ScriptFile(const std::string& path, int depth, std::vector<KeyStroke>& script) {
  // The path is opened as written, so a relative one starts at the working directory, even when
  // another script file names it.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "VD_KEYS: cannot read %s\n", path.c_str());
    return;
  }
  std::string word;
  while (in >> word) ScriptWord(word, depth + 1, script);
}

void ScriptWord(std::string_view word, int depth, std::vector<KeyStroke>& script) {
  constexpr int kMaxFileDepth = 8;
  // A lone "@" is the character itself, not a file.
  if (word.size() > 1 && word[0] == '@') {
    // Ends the recursion when a file names itself. The script's own words have depth 0 and a
    // file's words one more than the word that opened it, so an "@" word at depth 8 is dropped
    // without a message.
    if (depth < kMaxFileDepth) ScriptFile(std::string(word.substr(1)), depth, script);
    return;
  }
  std::vector<KeyStroke> keys;
  if (!KeysOfWord(word, keys)) {
    std::fprintf(stderr, "VD_KEYS: no key is called %.*s\n", static_cast<int>(word.size()), word.data());
    return;
  }
  script.insert(script.end(), keys.begin(), keys.end());
}

}  // namespace

bool KeyFromName(std::string_view word, KeyStroke* key) {
  if (const NamedKey* k = FindNamedKey(word)) {
    *key = {k->plain, k->make, 0};
    return true;
  }
  std::string_view rest;
  // A word with a modifier prefix stands or falls as a combination; it is not tried as a
  // character.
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
  // A failed combination such as "Ctrl+Foo" is refused here, or its letters would be typed one by
  // one. A misspelt plain name is not caught: "Entr" types E, n, t, r.
  if (word.empty() || ModifierOf(word, &rest)) return false;
  // Collected apart, so that `keys` stays untouched when a later character fails.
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

uint8_t MakeCodeOf(uint16_t code) {
  uint8_t scan = code >> 8;
  for (const NamedKey& k : kNamedKeys)
    if (code == k.plain || code == k.shifted || code == k.ctrl || code == k.alt) return k.make;
  // 7900h (Alt+2) gives 79h - 78h + 2 = 03h, the make code of the "2" key.
  if (scan >= 0x78 && scan <= 0x83) return static_cast<uint8_t>(scan - 0x78 + 0x02);  // Alt+digit row
  return scan;
}


std::vector<KeyStroke> KeysOfScript(std::string_view words) {
  std::vector<KeyStroke> script;
  std::istringstream in{std::string(words)};
  std::string word;
  while (in >> word) ScriptWord(word, 0, script);
  return script;
}

}  // namespace pc
