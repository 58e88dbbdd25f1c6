/*
 * Converts text between CP1251, UTF-8 and CP866, and looks up the English of Russian texts. A
 * character that CP1251 lacks travels inside a CP1251 string as a marker byte and its UTF-8 bytes;
 * one direction writes that form and the other unpacks it. The two conversions to UTF-8 share one
 * loop and differ only in the function that maps a single byte.
 */
#include "winsys/cp1251.h"

#include <unordered_map>

#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/base/standard_options.h"

namespace winsys {

namespace {

// The length of a carried character's UTF-8 bytes at s[i], 0 when none is there.
std::size_t ForeignLength(std::string_view s, std::size_t i) {
  std::size_t end = i;
  // ASCII and undecodable bytes both give 0, since the decoder reports the latter as a negative
  // value.
  if (i >= s.size() || pc::DecodeUtf8(s, end) < 0x80) return 0;
  return end - i;
}

char32_t Character(char ch) {
  char32_t c = Cp1251ToUnicode(static_cast<uint8_t>(ch));
  // The table's 0 marks an empty place, but a real NUL byte has to stay NUL.
  return c == 0 && ch != 0 ? 0xFFFD : c;
}

char32_t TerminalCharacter(char ch) {
  const char32_t symbol = pc::TerminalControlSymbol(static_cast<uint8_t>(ch));
  return symbol ? symbol : Character(ch);
}

// Carried characters pass as they are; every other byte goes through `character`.
std::string ToUtf8(std::string_view cp1251, char32_t (*character)(char)) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    char ch = cp1251[i];
    if (std::size_t n = ch == kForeignCharacter ? ForeignLength(cp1251, i + 1) : 0) {
      out.append(cp1251.substr(i + 1, n));
      // Ends on the last carried byte; the loop's own step moves past it.
      i += n;
      continue;
    }
    pc::AppendUtf8(out, character(ch));
  }
  return out;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) { return ToUtf8(cp1251, Character); }

std::string Cp1251ToTerminal(std::string_view cp1251) { return ToUtf8(cp1251, TerminalCharacter); }

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t start = i;
    long c = pc::DecodeUtf8(utf8, i);
    // Drops what was converted so far, so the result is never a mixture of both forms.
    if (c < 0) return std::string(utf8);
    int b = UnicodeToCp1251(static_cast<char32_t>(c));
    if (b >= 0) {
      out += static_cast<char>(b);
    } else {
      // U+042F becomes the single byte DF, while U+4E2D becomes 98 E4 B8 AD.
      out += kForeignCharacter;
      out.append(utf8.substr(start, i - start));
    }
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

namespace {

// An English text may hold "@VERSION@", the suite's version.
std::string WithVersion(std::string text) {
  constexpr std::string_view kVersion = "@VERSION@";
  for (std::size_t at; (at = text.find(kVersion)) != std::string::npos;)
    text.replace(at, kVersion.size(), std::string(pc::SuiteVersion()));
  return text;
}

}  // namespace

const char* Translated(const char* cp1251) {
  // Built once, on the first call, and not changed afterwards, so the returned pointers stay
  // valid. The keys are converted to CP1251 because callers pass that form.
  static const std::unordered_map<std::string, std::string> catalogue = [] {
    std::unordered_map<std::string, std::string> made;
    for (std::size_t i = 0; i < pc::kEnglishCatalogueSize; ++i)
      made.emplace(Utf8ToCp1251(pc::kEnglishCatalogue[i].russian),
                   Utf8ToCp1251(WithVersion(pc::kEnglishCatalogue[i].english)));
    return made;
  }();
  // The null test must precede the lookup, which makes a std::string from the pointer.
  if (!cp1251 || pc::TextLanguage() != pc::Language::kEnglish) return cp1251;
  const auto found = catalogue.find(cp1251);
  return found == catalogue.end() ? cp1251 : found->second.c_str();
}

}  // namespace winsys
