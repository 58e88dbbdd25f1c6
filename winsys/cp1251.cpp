#include "winsys/cp1251.h"

namespace winsys {

static void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) {
    char32_t c = Cp1251ToUnicode(static_cast<uint8_t>(ch));
    AppendUtf8(out, c == 0 && ch != 0 ? 0xFFFD : c);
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
