// strokegen: turns the readable stroke font source into the two C++ tables.
//
//   strokegen symbset.txt out.cpp
//
// The source holds one line per character code 32..255, in order:
//
//   65 'A'  M0,3 3,12 6,3 M1,6 5,6
//
// the code, the character it stands for (checked against the font's layout),
// then grid points "column,row": "M" lifts the pen and moves, a plain point
// draws a line to it. A line "[vdshower]" starts the entries that replace
// glyphs in vdshower's table. Lines starting with '#' are comments.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/base/codepage.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;
constexpr int kColumns = 8;
constexpr int kTopRow = 14;

using Glyph = std::vector<int8_t>;

struct Font {
  std::vector<Glyph> vdpen;         // indexed by code - 32
  std::map<int, Glyph> shower;      // vdshower's replacements, by code
};

// The character each code stands for: CP866, but 127 is the house and
// 240..254 are the symbols of code page 437.
char32_t CharacterOf(int code) {
  static const char32_t kSymbols[] = {0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
                                      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219,
                                      0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0};
  if (code == 127) return 0x2302;
  if (code >= 240 && code <= 254) return kSymbols[code - 240];
  return pc::Cp866ToUnicode(static_cast<uint8_t>(code));
}

bool Fail(int line, const std::string& message) {
  std::cerr << "symbset source, line " << line << ": " << message << "\n";
  return false;
}

// "M3,5" or "3,9" to a glyph byte.
bool ParsePoint(const std::string& token, bool first, int8_t& byte, std::string& error) {
  bool pen_up = !token.empty() && token[0] == 'M';
  int column = 0, row = 0;
  char comma = 0, extra = 0;
  std::istringstream in(token.substr(pen_up ? 1 : 0));
  if (!(in >> column >> comma >> row) || comma != ',' || in >> extra) {
    error = "bad point '" + token + "'";
    return false;
  }
  if (column < 0 || column >= kColumns || row < 0 || row > kTopRow) {
    error = "point '" + token + "' is off the grid (columns 0-7, rows 0-14)";
    return false;
  }
  if (first && !pen_up) {
    error = "a glyph must start with a pen-up point";
    return false;
  }
  int value = row * kColumns + column + 1;
  byte = static_cast<int8_t>(pen_up ? -value : value);
  return true;
}

// Reads "'c'" at the front of `rest` and checks it is the character of `code`.
bool ParseLabel(std::string& rest, int code, std::string& error) {
  std::size_t i = 1;
  long c = rest.size() > 2 && rest[0] == '\'' ? pc::DecodeUtf8(rest, i) : -1;
  if (c < 0 || i >= rest.size() || rest[i] != '\'') {
    error = "expected the character in quotes after the code";
    return false;
  }
  if (static_cast<char32_t>(c) != CharacterOf(code)) {
    error = "the character in quotes is not the one of code " + std::to_string(code);
    return false;
  }
  rest.erase(0, i + 1);
  return true;
}

bool ParseEntry(const std::string& text, int& code, Glyph& glyph, std::string& error) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0) {
    error = "expected a character code";
    return false;
  }
  code = std::stoi(text.substr(0, digits));
  if (code < kFirstCode || code > 255) {
    error = "code " + std::to_string(code) + " is outside 32..255";
    return false;
  }
  std::string rest = text.substr(digits);
  rest.erase(0, rest.find_first_not_of(' '));
  if (!ParseLabel(rest, code, error)) return false;
  std::istringstream points(rest);
  std::string token;
  while (points >> token) {
    int8_t byte = 0;
    if (!ParsePoint(token, glyph.empty(), byte, error)) return false;
    glyph.push_back(byte);
  }
  return true;
}

bool ReadFont(std::istream& in, Font& font) {
  bool in_shower = false;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || text[start] == '#') continue;
    if (text == "[vdshower]") {
      in_shower = true;
      continue;
    }
    int code = 0;
    Glyph glyph;
    std::string error;
    if (!ParseEntry(text, code, glyph, error)) return Fail(line, error);
    if (in_shower) {
      if (!font.shower.emplace(code, glyph).second)
        return Fail(line, "code " + std::to_string(code) + " replaced twice");
    } else {
      if (code != kFirstCode + static_cast<int>(font.vdpen.size()))
        return Fail(line, "code " + std::to_string(code) + " out of order");
      font.vdpen.push_back(glyph);
    }
  }
  if (font.vdpen.size() != kGlyphCount) return Fail(0, "the codes must run from 32 to 255");
  return true;
}

// The glyphs one after another, each ended by a 0 byte.
std::vector<int8_t> BuildTable(const std::vector<Glyph>& glyphs, std::vector<int>& starts) {
  std::vector<int8_t> table;
  for (const Glyph& glyph : glyphs) {
    starts.push_back(static_cast<int>(table.size()));
    table.insert(table.end(), glyph.begin(), glyph.end());
    table.push_back(0);
  }
  return table;
}

void WriteTable(std::ostream& out, const char* name, const char* size_name,
                const std::vector<Glyph>& glyphs) {
  std::vector<int> starts;
  std::vector<int8_t> table = BuildTable(glyphs, starts);
  out << "static_assert(" << table.size() << " == " << size_name << ", \"symbset.txt gives "
      << name << " " << table.size() << " bytes, not the size its header sets\");\n";
  out << "const int8_t " << name << "[" << size_name << "] = {\n";
  for (int i = 0; i < kGlyphCount; ++i) {
    out << "    ";
    for (int8_t byte : glyphs[i]) out << static_cast<int>(byte) << ", ";
    out << "0,  // " << kFirstCode + i << "\n";
  }
  out << "};\n";
  out << "const uint16_t " << name << "_start[" << kGlyphCount << "] = {";
  for (int i = 0; i < kGlyphCount; ++i) out << (i % 16 == 0 ? "\n    " : " ") << starts[i] << ",";
  out << "\n};\n\n";
}

bool WriteTables(const Font& font, const std::string& path) {
  std::vector<Glyph> shower = font.vdpen;
  for (const auto& [code, glyph] : font.shower) shower[code - kFirstCode] = glyph;
  std::ofstream out(path);
  out << "// Written by strokegen from fonts/symbset.txt; do not edit.\n"
         "#include \"fonts/strokefont.h\"\n"
         "#include \"fonts/strokefont_index.h\"\n\n";
  WriteTable(out, "symbset", "kSymbsetSize", font.vdpen);
  WriteTable(out, "symbset_shower", "kSymbsetShowerSize", shower);
  out.close();
  if (!out) std::cerr << "strokegen: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: strokegen symbset.txt out.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "strokegen: cannot read " << argv[1] << "\n";
    return 1;
  }
  Font font;
  if (!ReadFont(in, font)) return 1;
  return WriteTables(font, argv[2]) ? 0 : 1;
}
