// Code page 1251, the window system's character set: the viewer's texts are held
// as CP1251 bytes and turned into UTF-8 only where they reach the screen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/base/codepage.h"

namespace winsys {

// Unicode code point of each CP1251 byte from 0x80 (0 where the code page has none).
constexpr std::array<char32_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0: а..я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr char32_t Cp1251ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp1251High[b - 0x80]; }

// The CP1251 byte of a code point, or -1 when the code page lacks it.
constexpr int UnicodeToCp1251(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (std::size_t i = 0; i < kCp1251High.size(); ++i)
    if (kCp1251High[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

// A character that CP1251 lacks (a file name in another script) is carried as
// this byte, which the code page leaves empty, followed by its UTF-8 bytes.
constexpr char kForeignCharacter = '\x98';

// Text for the screen; a byte the code page leaves empty shows as U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);
// The same for the user's terminal: control codes as pc::TerminalControlSymbol shows them.
std::string Cp1251ToTerminal(std::string_view cp1251);
// Text from the user's system: characters CP1251 lacks are carried as above;
// text that is not UTF-8 at all is kept byte for byte.
std::string Utf8ToCp1251(std::string_view utf8);
// OEM (CP866) to the window system's set, byte for byte; a CP866 character that
// CP1251 lacks (box drawing, shades) becomes '?'.
std::string OemToAnsi(std::string_view cp866);

// A text in the language chosen for the texts (pc/base/language.h): the
// English of a Russian text when English is chosen, else the text itself.
// CP1251 in and out; the result stays valid for the whole run.
const char* Translated(const char* cp1251);

// A text written in UTF-8 source and held as CP1251 bytes, made at compile time.
template <std::size_t N>
struct Cp1251Text {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr const char* c_str() const { return bytes.data(); }
};

inline void CharacterMissingFromCp1251() {}  // not constexpr: a compile-time error

template <std::size_t N>
constexpr Cp1251Text<N> MakeCp1251(const char (&utf8)[N]) {
  Cp1251Text<N> t;
  std::string_view s(utf8, N - 1);
  std::size_t i = 0;
  while (i < s.size()) {
    long c = pc::DecodeUtf8(s, i);
    int b = c < 0 ? -1 : UnicodeToCp1251(static_cast<char32_t>(c));
    if (b < 0) CharacterMissingFromCp1251();
    t.bytes[t.size++] = static_cast<char>(b);
  }
  return t;
}

}  // namespace winsys

#define CP1251(s) (::winsys::MakeCp1251(s))

// The same text as a pointer to static CP1251 bytes, for tables and calls.
#define CP1251_STR(s) ([]() -> const char* { static constexpr auto text = CP1251(s); return text.c_str(); }())
