#include "winsys/cp1251.h"

#include "pc/codepage.h"

namespace winsys {

namespace {
char32_t Character(char ch) {
  char32_t c = Cp1251ToUnicode(static_cast<uint8_t>(ch));
  return c == 0 && ch != 0 ? 0xFFFD : c;
}
}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) pc::AppendUtf8(out, Character(ch));
  return out;
}

std::string Cp1251ToTerminal(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) {
    const char32_t symbol = pc::TerminalControlSymbol(static_cast<uint8_t>(ch));
    pc::AppendUtf8(out, symbol ? symbol : Character(ch));
  }
  return out;
}

std::string OemToAnsi(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size());
  for (char ch : cp866) {
    int b = UnicodeToCp1251(pc::Cp866ToUnicode(static_cast<uint8_t>(ch)));
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace winsys
