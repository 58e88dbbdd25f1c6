// Code page 866, the DOS programs' own character set, and its border with UTF-8.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Unicode code point of each CP866 byte (0x00-0x7F map to themselves).
constexpr std::array<char32_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr char32_t Cp866ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp866High[b - 0x80]; }

// What the PC's screen shows for each byte: the character above, except that
// the control codes 1-31 and 127 are the symbols of the adapter's character
// set (0 is a blank). One table for everything that shows text memory.
constexpr std::array<char32_t, 32> kPcControlSymbols = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kPcDelSymbol = 0x2302;

constexpr std::array<char32_t, 256> kCp866Screen = [] {
  std::array<char32_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = Cp866ToUnicode(static_cast<uint8_t>(b));
  for (int b = 0; b < 32; ++b) t[b] = kPcControlSymbols[b];
  t[0x7F] = kPcDelSymbol;
  return t;
}();

constexpr char32_t Cp866ScreenCharacter(uint8_t b) { return kCp866Screen[b]; }

// What a byte below 32, or 127, shows as on the user's terminal: the PC
// screen's symbol, so that no control sequence from a file's contents or a
// name reaches the terminal; 0 for CR, LF, backspace, tab and BEL, which keep
// their meaning there, and for every other byte.
constexpr char32_t TerminalControlSymbol(uint8_t b) {
  if (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == '\a') return 0;
  return b < 0x20 || b == 0x7F ? kCp866Screen[b] : 0;
}

// The CP866 byte of a code point, or -1 when the code page lacks it.
constexpr int UnicodeToCp866(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (std::size_t i = 0; i < kCp866High.size(); ++i)
    if (kCp866High[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 sequence at s[i] and advances i past it; -1 when malformed.
constexpr long DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0) return -1;
  long c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return -1;
    c = (c << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  constexpr long kSmallest[] = {0, 0x80, 0x800, 0x10000};
  return c < kSmallest[extra] || c > 0x10FFFF ? -1 : c;
}

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char32_t c);
std::string Cp866ToUtf8(std::string_view cp866);
// The same for the user's terminal: control codes as TerminalControlSymbol shows them.
std::string Cp866ToTerminal(std::string_view cp866);
// The same as the programs' output leaves: the raw bytes with VD_CODEPAGE=866.
std::string Cp866ToStandardOutput(std::string_view cp866);
// False when the text is not valid UTF-8 or holds a character CP866 lacks.
bool Utf8ToCp866(std::string_view utf8, std::string& out);

// A name from the host that is not UTF-8 carries each of its bytes from 0x80
// up as this byte (a control code no DOS name holds) and the byte itself.
constexpr char kRawNameByte = '\x10';
// A host name (a command-line word, a path) as the DOS programs hold it:
// CP866; a name with a character CP866 lacks passes unchanged; a name that is
// not UTF-8 carries its high bytes as above.
std::string HostNameToCp866(std::string_view host);
// The reverse: the bytes the host spells a DOS name with.
std::string Cp866NameToHost(std::string_view name);

// A program text written in UTF-8 source and held as CP866 bytes, made at
// compile time: CP866("Ошибка") is a constant of the CP866 bytes.
template <std::size_t N>
struct Cp866Text {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr const char* c_str() const { return bytes.data(); }
};

inline void CharacterMissingFromCp866() {}  // not constexpr: a compile-time error

template <std::size_t N>
constexpr Cp866Text<N> MakeCp866(const char (&utf8)[N]) {
  Cp866Text<N> t;
  std::string_view s(utf8, N - 1);
  std::size_t i = 0;
  while (i < s.size()) {
    long c = DecodeUtf8(s, i);
    int b = c < 0 ? -1 : UnicodeToCp866(static_cast<char32_t>(c));
    if (b < 0) CharacterMissingFromCp866();
    t.bytes[t.size++] = static_cast<char>(b);
  }
  return t;
}

}  // namespace pc

#define CP866(s) (::pc::MakeCp866(s))
