// rastergen: turns raster font picture sources into a C++ table.
//
//   rastergen [--first CODE] [--rows N] [--include HEADER] <source.txt>... <output.cpp> <table name>
//
// A source holds a line "height H" and then, for each of its codes, a line
// starting with the code followed by H rows of 8 pixels ('#' lit, '.' dark),
// top row first. Blank lines and lines starting with ';' are ignored.
// Together the sources give every code from the table's first code (32
// unless --first says otherwise) to 255, each once, all of one height.
//
// --rows H-2 makes a table two rows lower than its sources (see TrimGlyph).
// --include names the header that declares the table (the default
// dosgraphics/fonts/rasterfont.h); a table name of the form ns::name is defined in
// namespace ns.
//
// Any fault in a source is reported with its line number and the exit
// status is 1, so that a broken source stops the build.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLastCode = 255;
constexpr int kMaxHeight = 32;

using Glyph = std::vector<uint8_t>;

struct Font {
  int first = 32;
  int height = 0;
  std::vector<Glyph> glyphs;
  std::vector<bool> seen;
};

struct Reader {
  std::string path;
  int line_number = 0;
  bool failed = false;

  void Fail(const std::string& message) {
    std::cerr << path << ":" << line_number << ": " << message << "\n";
    failed = true;
  }
};

bool IsIgnored(const std::string& line) {
  return line.empty() || line[0] == ';' || line.find_first_not_of(" \t\r") == std::string::npos;
}

bool IsPixelRow(const std::string& line) {
  return !line.empty() && line.find_first_not_of(".#") == std::string::npos;
}

uint8_t RowByte(const std::string& row) {
  uint8_t b = 0;
  for (int x = 0; x < 8; ++x)
    if (row[x] == '#') b |= static_cast<uint8_t>(0x80 >> x);
  return b;
}

// The code at the start of a glyph header line, or -1.
int HeaderCode(const std::string& line) {
  std::size_t digits = 0;
  while (digits < line.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(line[digits])))
    ++digits;
  if (digits == 0 || (digits < line.size() && line[digits] != ' ')) return -1;
  return std::stoi(line.substr(0, digits));
}

int ParseHeight(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int h = 0;
  std::string rest;
  if (!(in >> word >> h) || word != "height" || (in >> rest)) return -1;
  return h >= 1 && h <= kMaxHeight ? h : -1;
}

// Ends the glyph being read: it must have exactly `height` rows.
void CloseGlyph(Reader& r, const Font& font, int code) {
  if (code < 0) return;
  int rows = static_cast<int>(font.glyphs[code - font.first].size());
  if (rows != font.height)
    r.Fail("glyph " + std::to_string(code) + " has " + std::to_string(rows) + " rows, expected " +
           std::to_string(font.height));
}

// The source's "height H" line; every source of a font has the same.
bool ReadHeight(Reader& r, Font& font, const std::string& line) {
  int height = ParseHeight(line);
  if (height < 0) {
    r.Fail("expected \"height H\" with H from 1 to " + std::to_string(kMaxHeight));
    return false;
  }
  if (font.height != 0 && height != font.height) {
    r.Fail("height " + std::to_string(height) + " differs from the other sources' " + std::to_string(font.height));
    return false;
  }
  font.height = height;
  return true;
}

// Reads one source's glyphs into the font.
void ReadSource(std::istream& in, Reader& r, Font& font) {
  std::string line;
  bool have_height = false;
  int code = -1;  // glyph being read
  while (std::getline(in, line)) {
    ++r.line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsIgnored(line)) continue;
    if (!have_height) {
      if (!ReadHeight(r, font, line)) return;
      have_height = true;
      continue;
    }
    if (IsPixelRow(line)) {
      if (code < 0) {
        r.Fail("pixel row before the first glyph header");
        continue;
      }
      if (line.size() != 8) {
        r.Fail("row of " + std::to_string(line.size()) + " pixels, expected 8");
        continue;
      }
      font.glyphs[code - font.first].push_back(RowByte(line));
      continue;
    }
    int next = HeaderCode(line);
    if (next < 0) {
      r.Fail("neither a glyph header nor a row of '.' and '#': \"" + line + "\"");
      continue;
    }
    CloseGlyph(r, font, code);
    code = -1;
    if (next < font.first || next > kLastCode) {
      r.Fail("code " + std::to_string(next) + " outside " + std::to_string(font.first) + "..255");
      continue;
    }
    if (font.seen[next - font.first]) {
      r.Fail("code " + std::to_string(next) + " repeated");
      continue;
    }
    font.seen[next - font.first] = true;
    code = next;
  }
  CloseGlyph(r, font, code);
  if (!have_height) r.Fail("empty source");
}

void ReportMissing(Reader& r, const Font& font) {
  for (std::size_t i = 0; i < font.seen.size(); ++i)
    if (!font.seen[i]) r.Fail("code " + std::to_string(font.first + static_cast<int>(i)) + " missing");
}

bool IsBlank(const Glyph& g, int row) { return g[row] == 0; }

// The index of the first row, from `from` on, that repeats the row below it; -1: none.
int FirstRepeatedRow(const Glyph& g, int from) {
  for (int y = from; y + 1 < static_cast<int>(g.size()); ++y)
    if (g[y] == g[y + 1]) return y;
  return -1;
}

// A glyph two rows lower: the bottom row goes, and the top row, as both are
// blank in a letter and only carry lines on to the cell's edge in a
// box-drawing character or shade (the rows next to them carry them as well, so
// lines still join from cell to cell). A mark in the top row of a glyph that
// does not reach the bottom (the breve of Й) stays; the first row that
// repeats the one below it goes instead, so that the letter keeps its
// baseline.
Glyph TrimGlyph(const Glyph& g) {
  int last = static_cast<int>(g.size()) - 1;
  int top = 0;
  bool own_mark = !IsBlank(g, 0) && g[0] != g[1] && IsBlank(g, last);
  if (own_mark && FirstRepeatedRow(g, 1) >= 0) top = FirstRepeatedRow(g, 1);
  Glyph trimmed;
  for (int y = 0; y < last; ++y)
    if (y != top) trimmed.push_back(g[y]);
  return trimmed;
}

std::string Hex(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

struct Output {
  std::vector<std::string> sources;
  std::string path;
  std::string table;
  std::string include = "dosgraphics/fonts/rasterfont.h";
  int rows = 0;  // 0: the sources' height
};

void WriteTable(std::ostream& out, const Font& font, const Output& o) {
  std::string files;
  for (const std::string& s : o.sources) files += (files.empty() ? "" : " and ") + FileName(s);
  std::string ns, name = o.table;
  std::size_t colons = name.rfind("::");
  if (colons != std::string::npos) {
    ns = name.substr(0, colons);
    name = name.substr(colons + 2);
  }
  int count = static_cast<int>(font.glyphs.size());
  out << "// Generated by rastergen from " << files << "; edit the source, not this file.\n"
      << "#include \"" << o.include << "\"\n\n";
  if (!ns.empty()) out << "namespace " << ns << " {\n\n";
  out << "const uint8_t " << name << "[" << count * o.rows << "] = {\n";
  for (int i = 0; i < count; ++i) {
    out << "    ";
    for (uint8_t b : font.glyphs[i]) out << Hex(b) << ", ";
    out << "// " << i + font.first << "\n";
  }
  out << "};\n";
  if (!ns.empty()) out << "\n}  // namespace " << ns << "\n";
}

bool ParseArguments(int argc, char** argv, Font& font, Output& o) {
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--first" && has_value) {
      font.first = std::atoi(argv[++i]);
    } else if (a == "--rows" && has_value) {
      o.rows = std::atoi(argv[++i]);
    } else if (a == "--include" && has_value) {
      o.include = argv[++i];
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() < 3 || font.first < 0 || font.first > kLastCode) return false;
  o.table = plain.back();
  plain.pop_back();
  o.path = plain.back();
  plain.pop_back();
  o.sources = plain;
  font.glyphs.assign(kLastCode - font.first + 1, Glyph());
  font.seen.assign(font.glyphs.size(), false);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Font font;
  Output o;
  if (!ParseArguments(argc, argv, font, o)) {
    std::cerr << "usage: rastergen [--first CODE] [--rows N] [--include HEADER] <source.txt>... <output.cpp> "
                 "<table name>\n";
    return 2;
  }
  Reader reader;
  for (const std::string& source : o.sources) {
    std::ifstream in(source);
    if (!in) {
      std::cerr << source << ": cannot open\n";
      return 1;
    }
    bool failed = reader.failed;
    reader = Reader{source};
    reader.failed = failed;
    ReadSource(in, reader, font);
  }
  ReportMissing(reader, font);
  if (reader.failed) return 1;
  if (o.rows == 0) o.rows = font.height;
  if (o.rows != font.height && !(o.rows == font.height - 2 && font.height >= 3)) {
    std::cerr << "--rows " << o.rows << ": a table has the sources' " << font.height << " rows or two fewer\n";
    return 2;
  }
  if (o.rows != font.height)
    for (Glyph& g : font.glyphs) g = TrimGlyph(g);
  std::ostringstream table;
  WriteTable(table, font, o);
  std::ofstream out(o.path, std::ios::binary);
  if (!(out << table.str()) || !out.flush()) {
    std::cerr << o.path << ": cannot write\n";
    return 1;
  }
  return 0;
}
