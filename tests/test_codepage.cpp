/*
 * Checks the conversions between UTF-8 and the CP866 code page in which the program holds its
 * texts. Plain text must convert exactly both ways or be refused as a whole, terminal output
 * replaces control codes with visible signs, and file names use an escape so that no byte of a
 * host name is lost. The last test covers literals converted at compile time.
 */
#include <gtest/gtest.h>

#include "pc/base/codepage.h"

namespace {

struct CodePageCase {
  const char* utf8;
  std::string cp866;
};

TEST(CodePage, ConvertsBothWays) {
  const CodePageCase cases[] = {
      {"plain ASCII 123", "plain ASCII 123"},
      {"АЯаяпрё", "\x80\x9F\xA0\xEF\xAF\xE0\xF1"},
      {"Ёё№", "\xF0\xF1\xFC"},
      {"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐", "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"},
      {"└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"},
      {"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"},
      {"°∙·√¤■\u00A0", "\xF8\xF9\xFA\xFB\xFD\xFE\xFF"},
  };
  for (const auto& c : cases) {
    std::string cp866;
    ASSERT_TRUE(pc::Utf8ToCp866(c.utf8, cp866)) << c.utf8;
    EXPECT_EQ(cp866, c.cp866) << c.utf8;
    EXPECT_EQ(pc::Cp866ToUtf8(c.cp866), c.utf8);
  }
}

TEST(CodePage, TheTerminalGetsNoControlCodeButItsConsoleOnes) {
  // The first text begins with a zero byte, so its length is given explicitly; zero is shown as a
  // space. The codes 07h, 08h, 09h, 0Ah and 0Dh pass through as real control codes, while the
  // others become glyphs.
  struct { std::string cp866; const char* shown; } cases[] = {
      {std::string("\0\x01\x02\x03\x04\x05\x06", 7), " ☺☻♥♦♣♠"},
      {"\x07\x08\x09\x0A\x0D", "\a\b\t\n\r"},
      {"\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17", "♂♀♫☼►◄↕‼¶§▬↨"},
      {"\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F", "↑↓→←∟↔▲▼⌂"},
      {"\x84\xAE\xAC 1", "Дом 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::Cp866ToTerminal(c.cp866), c.shown) << c.shown;
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(pc::Utf8ToCp866(pc::Cp866ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(CodePage, RefusesWhatItCannotHold) {
  // Besides characters the code page lacks, these are malformed UTF-8: a lead byte without its
  // continuation, bytes that never occur, an overlong zero and a surrogate.
  const char* refused[] = {"日本", "€", "\xC3", "\xFF\xFE", "\xC0\x80", "\xED\xA0\x80\xED"};
  for (const char* text : refused) {
    std::string out = "untouched";
    EXPECT_FALSE(pc::Utf8ToCp866(text, out)) << text;
    // A refusal must leave the output string as it was, with no partly converted text.
    EXPECT_EQ(out, "untouched");
  }
}

TEST(CodePage, HostNamesKeepTheirBytesBothWays) {
  // The byte 10h marks that the next high byte is carried as it is. In the last row one bad byte
  // makes the whole name carried, so the valid pair D0 B4 becomes 10 D0 10 B4.
  struct { std::string host, held; } cases[] = {
      {"house.vd", "house.vd"},
      {"дом.vd", "\xA4\xAE\xAC.vd"},
      {"日本.vd", "日本.vd"},                                  // CP866 lacks it: held unchanged
      {"caf\xE9.vd", "caf\x10\xE9.vd"},                        // not UTF-8: each high byte carried
      {"\xFF\xD0\xB4/\xC3", "\x10\xFF\x10\xD0\x10\xB4/\x10\xC3"},  // valid parts too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::HostNameToCp866(c.host), c.held) << c.host;
    EXPECT_EQ(pc::Cp866NameToHost(c.held), c.host) << c.host;
  }
  // A name typed in CP866 beside carried bytes, and a marker without a high byte.
  EXPECT_EQ(pc::Cp866NameToHost("\x10\xE9-\xA4"), "\xE9-д");
  // The literal is split because the hex escape would otherwise take the letter a as another
  // digit.
  EXPECT_EQ(pc::Cp866NameToHost("\x10" "a\x10"), "\x10" "a\x10");
}

TEST(CodePage, CompileTimeTextsAreCp866Bytes) {
  constexpr auto text = CP866("Мало памяти для буфеpа диска");
  static_assert(text.size == 28, "one byte per character");
  // The Latin p (70h) inside the Russian word stays Latin.
  EXPECT_EQ(text.view(), "\x8C\xA0\xAB\xAE \xAF\xA0\xAC\xEF\xE2\xA8 \xA4\xAB\xEF \xA1\xE3\xE4\xA5p\xA0 "
                         "\xA4\xA8\xE1\xAA\xA0");
  // The size leaves out the terminating zero, which stands right after the text.
  EXPECT_EQ(text.c_str()[text.size], '\0');
}

}  // namespace
