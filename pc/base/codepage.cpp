#include "pc/base/codepage.h"

namespace pc {

void AppendUtf8(std::string& out, char32_t c) {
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

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) AppendUtf8(out, Cp866ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

bool Utf8ToCp866(std::string_view utf8, std::string& out) {
  std::string result;
  result.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    long c = DecodeUtf8(utf8, i);
    int b = c < 0 ? -1 : UnicodeToCp866(static_cast<char32_t>(c));
    if (b < 0) return false;
    result += static_cast<char>(b);
  }
  out = std::move(result);
  return true;
}

}  // namespace pc
