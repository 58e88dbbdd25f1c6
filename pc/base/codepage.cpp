/*
 * Carries text and file names between CP866 and UTF-8, byte by byte through the tables and
 * DecodeUtf8 of the header. Output text goes one way, with control codes drawn as symbols for a
 * terminal. Names go both ways: HostNameToCp866 marks bytes it cannot decode with kRawNameByte,
 * and Cp866NameToHost takes the marks out again, so the two must change together.
 */
#include "pc/base/codepage.h"

#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

bool IsValidUtf8(std::string_view s) {
  // DecodeUtf8 moves i on itself, even past a malformed byte, so the loop has no step of its own.
  for (std::size_t i = 0; i < s.size();)
    if (DecodeUtf8(s, i) < 0) return false;
  return true;
}

// A high byte carried after kRawNameByte starts at s[i].
bool IsRawNameByte(std::string_view s, std::size_t i) {
  // The marker counts only before a high byte; elsewhere 0x10 is an ordinary character.
  return s[i] == kRawNameByte && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 0x80;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are the longest form made, enough up to U+FFFF. For the two-byte form above,
    // U+041E gives D0 9E.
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

std::string Cp866ToTerminal(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    const auto b = static_cast<uint8_t>(ch);
    const char32_t symbol = TerminalControlSymbol(b);
    AppendUtf8(out, symbol ? symbol : Cp866ToUnicode(b));
  }
  return out;
}

std::string Cp866ToStandardOutput(std::string_view cp866) {
  // The environment is read once, at the first call; later changes to VD_CODEPAGE have no effect.
  static const bool raw = [] {
    const char* page = std::getenv("VD_CODEPAGE");
    return page && std::strcmp(page, "866") == 0;
  }();
  return raw ? std::string(cp866) : Cp866ToTerminal(cp866);
}

bool Utf8ToCp866(std::string_view utf8, std::string& out) {
  // Built apart from out, which stays untouched when the conversion fails partway.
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

std::string HostNameToCp866(std::string_view host) {
  std::string cp866;
  if (Utf8ToCp866(host, cp866)) return cp866;
  if (IsValidUtf8(host)) return std::string(host);
  for (char c : host) {
    // A lone host byte 0xFF becomes 10 FF, while ASCII bytes pass without a marker.
    if (static_cast<uint8_t>(c) >= 0x80) cp866 += kRawNameByte;
    cp866 += c;
  }
  return cp866;
}

std::string Cp866NameToHost(std::string_view name) {
  bool has_high = false;
  for (char c : name) has_high |= static_cast<uint8_t>(c) >= 0x80;
  // Pure ASCII is the same in both encodings, so such a name needs no decoding.
  if (!has_high) return std::string(name);
  std::string cp866;
  // Valid UTF-8 with characters CP866 lacks came from the host unchanged.
  if (IsValidUtf8(name) && !Utf8ToCp866(name, cp866)) return std::string(name);
  std::string host;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsRawNameByte(name, i)) {
      // Steps over the marker and copies the byte after it as it is, so 10 FF becomes FF again.
      host += name[++i];
    } else {
      AppendUtf8(host, Cp866ToUnicode(static_cast<uint8_t>(name[i])));
    }
  }
  return host;
}

}  // namespace pc
