#include "pc/host/terminal_keys.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "pc/base/codepage.h"

namespace pc {
namespace {

constexpr char kEsc = '\x1B';
// Longer escape sequences are garbage; dropping them keeps the input moving.
constexpr std::size_t kLongestSequence = 32;

enum class Outcome { kKey, kIgnored, kIncomplete };

// One key decoded from the front of the bytes, named as in VD_KEYS.
struct Decoded {
  Outcome outcome;
  std::size_t used;
  std::string word;
};

Decoded Key(std::string word, std::size_t used) { return {Outcome::kKey, used, std::move(word)}; }
Decoded Ignored(std::size_t used) { return {Outcome::kIgnored, used, {}}; }
Decoded Incomplete() { return {Outcome::kIncomplete, 0, {}}; }

bool HasModifier(const std::string& word) {
  for (const char* prefix : {"Ctrl+", "Alt+", "Shift+"}) {
    std::string p(prefix);
    if (word.size() > p.size() && word.compare(0, p.size(), p) == 0) return true;
  }
  return false;
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). A BIOS key has
// one modifier at most; Ctrl wins over Alt, Alt over Shift.
std::string WithModifier(const char* name, int parameter) {
  int m = parameter - 1;
  if (m <= 0) return name;
  const char* prefix = (m & 4) ? "Ctrl+" : (m & 2) ? "Alt+" : (m & 1) ? "Shift+" : "";
  return std::string(prefix) + name;
}

// Keys of the sequences that end in a letter (CSI and SS3 forms).
const char* LetterKey(char final) {
  switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    case 'M': return "Enter";  // keypad Enter in application mode
    default: return nullptr;
  }
}

// Keys of the CSI n ~ sequences.
const char* TildeKey(int n) {
  static constexpr struct { int n; const char* name; } kKeys[] = {
      {1, "Home"}, {2, "Ins"},  {3, "Del"},  {4, "End"},  {5, "PgUp"}, {6, "PgDn"},
      {7, "Home"}, {8, "End"},  {11, "F1"},  {12, "F2"},  {13, "F3"},  {14, "F4"},
      {15, "F5"},  {17, "F6"},  {18, "F7"},  {19, "F8"},  {20, "F9"},  {21, "F10"},
      {23, "F11"}, {24, "F12"},
  };
  for (const auto& k : kKeys)
    if (k.n == n) return k.name;
  return nullptr;
}

// Numbers separated by ';'. False when anything else is among them.
bool ParseParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.assign(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (numbers.back() < 10000) numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

Decoded ControlByte(uint8_t b) {
  switch (b) {
    case 0x0D: return Key("Enter", 1);
    case 0x09: return Key("Tab", 1);
    case 0x08:
    case 0x7F: return Key("Backspace", 1);
    case 0x00: return Key("Ctrl+2", 1);
    case 0x1C: return Key("Ctrl+Break", 1);  // Ctrl+\: a terminal has no Break key
    case 0x1D: return Key("Ctrl+]", 1);
    case 0x1E: return Key("Ctrl+6", 1);
    case 0x1F: return Key("Ctrl+-", 1);
    default: return Key(std::string("Ctrl+") + static_cast<char>('a' + b - 1), 1);
  }
}

Decoded Character(std::string_view s, bool complete) {
  auto lead = static_cast<uint8_t>(s[0]);
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4 : 1;
  if (s.size() < length) return complete ? Ignored(s.size()) : Incomplete();
  std::size_t i = 0;
  if (DecodeUtf8(s, i) < 0) return Ignored(1);
  return Key(std::string(s.substr(0, i)), i);
}

// Linux console F1-F5: ESC [ [ A .. ESC [ [ E.
Decoded ConsoleFunctionKey(std::string_view s) {
  if (s.size() < 4) return Incomplete();
  if (s[3] >= 'A' && s[3] <= 'E') return Key("F" + std::to_string(s[3] - 'A' + 1), 4);
  return Ignored(4);
}

// ESC [ parameters final. rxvt ends modified keys in '$' (Shift), '^' (Ctrl)
// and '@' (Ctrl+Shift) instead of '~'.
Decoded ControlSequence(std::string_view s) {
  if (s.size() > 2 && s[2] == '[') return ConsoleFunctionKey(s);
  std::size_t i = 2;
  while (i < s.size() && i < kLongestSequence) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c == '$' || (c >= 0x40 && c <= 0x7E)) break;
    if (c < 0x20 || c > 0x3F) return Ignored(i);
    ++i;
  }
  if (i >= kLongestSequence) return Ignored(i);
  if (i >= s.size()) return Incomplete();
  char final = s[i];
  std::size_t used = i + 1;
  std::vector<int> p;
  if (!ParseParameters(s.substr(2, i - 2), p)) return Ignored(used);
  int modifier = p.size() > 1 ? p[1] : 1;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    const char* name = TildeKey(p[0]);
    if (!name) return Ignored(used);
    if (final == '$') modifier = 2;
    if (final == '^' || final == '@') modifier = 5;
    return Key(WithModifier(name, modifier), used);
  }
  if (final == 'Z') return Key("Shift+Tab", used);
  const char* name = LetterKey(final);
  return name ? Key(WithModifier(name, modifier), used) : Ignored(used);
}

// ESC O [modifier] letter.
Decoded SingleShift(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && i < kLongestSequence && s[i] >= '0' && s[i] <= '9') ++i;
  if (i >= s.size()) return i >= kLongestSequence ? Ignored(i) : Incomplete();
  const char* name = LetterKey(s[i]);
  std::vector<int> p;
  ParseParameters(s.substr(2, i - 2), p);
  int modifier = i > 2 ? p[0] : 1;
  return name ? Key(WithModifier(name, modifier), i + 1) : Ignored(i + 1);
}

Decoded DecodeOne(std::string_view s, bool complete);

// Esc before a key's own sequence is Alt with that key (rxvt and others);
// Esc before anything else is the Esc key.
Decoded EscapedSequence(std::string_view s, bool complete) {
  if (s.size() == 2) return complete ? Key("Esc", 1) : Incomplete();
  if (s[2] != '[' && s[2] != 'O') return Key("Esc", 1);
  std::string_view rest = s.substr(1);
  Decoded d = s[2] == '[' ? ControlSequence(rest) : SingleShift(rest);
  if (d.outcome == Outcome::kIncomplete && !complete) return d;
  if (d.outcome != Outcome::kKey) return Key("Esc", 1);
  d.used += 1;
  if (!HasModifier(d.word)) d.word = "Alt+" + d.word;
  return d;
}

Decoded Escape(std::string_view s, bool complete) {
  if (s.size() == 1) return complete ? Key("Esc", 1) : Incomplete();
  if (s[1] == kEsc) return EscapedSequence(s, complete);
  if (s[1] == '[' || s[1] == 'O') {
    Decoded d = s[1] == '[' ? ControlSequence(s) : SingleShift(s);
    if (d.outcome != Outcome::kIncomplete || !complete) return d;
    return Key(std::string("Alt+") + s[1], 2);  // cut short: Alt with the character
  }
  Decoded d = DecodeOne(s.substr(1), complete);
  if (d.outcome == Outcome::kIncomplete) return d;
  d.used += 1;
  if (d.outcome == Outcome::kKey && !HasModifier(d.word)) d.word = "Alt+" + d.word;
  return d;
}

Decoded DecodeOne(std::string_view s, bool complete) {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == kEsc) return Escape(s, complete);
  if (b < 0x20 || b == 0x7F) return ControlByte(b);
  return Character(s, complete);
}

}  // namespace

std::size_t DecodeTerminalKeys(std::string_view bytes, bool complete, std::vector<KeyStroke>& keys) {
  std::size_t used = 0;
  while (used < bytes.size()) {
    Decoded d = DecodeOne(bytes.substr(used), complete);
    if (d.outcome == Outcome::kIncomplete) break;
    KeyStroke key;
    if (d.outcome == Outcome::kKey && KeyFromName(d.word, &key)) keys.push_back(key);
    used += d.used;
  }
  return used;
}

}  // namespace pc

namespace pc {

bool ParseKeyWait(const char* text, int* ms) {
  if (!text || !*text) return false;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > kLongestSequenceWaitMs) return false;
  }
  *ms = static_cast<int>(value);
  return true;
}

void AddKeyBytes(KeyBytes& input, std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  input.pending.append(bytes.data(), bytes.size());
  input.last_ms = now_ms;
}

namespace {

// A lone Esc may be the Esc key; more of a sequence is surely not a person.
int RestWaitMs(const KeyBytes& input) {
  return input.pending == "\x1B" ? input.escape_wait_ms : std::max(input.escape_wait_ms, input.sequence_wait_ms);
}

}  // namespace

void TakeKeys(KeyBytes& input, int64_t now_ms, bool closed, std::vector<KeyStroke>& keys) {
  if (input.pending.empty()) return;
  bool complete = closed || now_ms - input.last_ms >= RestWaitMs(input);
  input.pending.erase(0, DecodeTerminalKeys(input.pending, complete, keys));
}

int KeyBytesDueInMs(const KeyBytes& input, int64_t now_ms) {
  if (input.pending.empty()) return -1;
  return static_cast<int>(std::max<int64_t>(0, input.last_ms + RestWaitMs(input) - now_ms));
}

}  // namespace pc
