// pogen: turns a translation catalogue (a .po file) into a C++ table of
// CatalogueEntry records: pogen en.po out.cpp NAME.
// A translation must keep its original's line breaks and printf conversions;
// a catalogue that breaks either, or names a text twice, is refused.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses the catalogue into entries, checks each finished translation against its original, and
// collects the table text in memory. Faults go through one global counter, so a run reports as
// many as it finds instead of stopping at the first. The output is opened only when that counter
// is still zero, which leaves an earlier output untouched after a bad catalogue. The global path
// must be set before reading starts, as each message begins with it.
struct Entry {
  std::string id, str;
  int line = 0;
  bool fuzzy = false;
};

std::string path;
int errors = 0;

void Fail(int line, const std::string& message) {
  std::cerr << path << ":" << line << ": " << message << "\n";
  ++errors;
}

// The text of one quoted PO string, escapes undone; false when malformed.
bool Unquote(const std::string& s, std::size_t from, std::string& out) {
  // Text is appended to out, not assigned, which is how continuation lines join onto the string
  // begun above them.
  std::size_t i = s.find('"', from);
  if (i == std::string::npos) return false;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    // Only blanks may follow the closing quote.
    if (c == '"') return s.find_first_not_of(" \t\r", i + 1) == std::string::npos;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return false;
}

std::vector<Entry> Read(std::istream& in) {
  std::vector<Entry> entries;
  Entry e;
  std::string* target = nullptr;
  bool open = false;
  // Resets even when no msgid was seen, so a fuzzy mark followed by a blank line is dropped.
  auto finish = [&] {
    if (open) entries.push_back(e);
    e = Entry{};
    target = nullptr;
    open = false;
  };
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line.find_first_not_of(" \t\r") == std::string::npos) {
      finish();
    } else if (line[0] == '#') {
      // A comment after a msgstr belongs to the next entry. Closing the current one first keeps a
      // fuzzy mark from landing on the finished translation.
      if (open && target == &e.str) finish();
      if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) e.fuzzy = true;
    } else if (line.rfind("msgid ", 0) == 0) {
      if (open) finish();
      open = true;
      e.line = n;
      target = &e.id;
      if (!Unquote(line, 5, e.id)) Fail(n, "a malformed string");
    } else if (line.rfind("msgstr ", 0) == 0 && open) {
      target = &e.str;
      if (!Unquote(line, 6, e.str)) Fail(n, "a malformed string");
    } else if (line[0] == '"' && target) {
      if (!Unquote(line, 0, *target)) Fail(n, "a malformed string");
    } else {
      // Plural forms and msgctxt lines also end up here, since neither matches the prefixes above.
      Fail(n, "not understood: " + line);
    }
  }
  // The last entry may have no blank line after it.
  finish();
  return entries;
}

int Count(const std::string& s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

// The printf conversions of a text, in order ("%d", "%ld", "%s"...).
std::vector<std::string> Conversions(const std::string& s) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    std::size_t j = i + 1;
    while (j < s.size() && std::string("-+ #0123456789.lhz").find(s[j]) != std::string::npos) ++j;
    if (j < s.size()) found.push_back(s.substr(i, j - i + 1));
    // Resuming after the conversion letter keeps "%%" one item, so its second sign starts nothing
    // new. A space counts as a flag: "5% of" yields "% o".
    i = j;
  }
  return found;
}

std::string Literal(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that a UTF-8 byte such as 0xD0 prints as \320 and not as a sign-extended number.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char octal[8];
      // Always three digits, the most an octal escape takes, so a digit after it stays text: a
      // line break and "1" give \0121.
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pogen CATALOGUE.po OUTPUT.cpp NAME\n";
    return 2;
  }
  path = argv[1];
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot read\n";
    return 1;
  }
  std::vector<Entry> entries = Read(in);
  std::ostringstream table;
  std::set<std::string> seen;
  std::size_t count = 0;
  for (const Entry& e : entries) {
    if (e.id.empty() || e.str.empty() || e.fuzzy) continue;  // the header, or not translated yet
    // Skipped entries never reach this set, so an untranslated or fuzzy duplicate is no error.
    if (!seen.insert(e.id).second) Fail(e.line, "this text has a translation already");
    if (Count(e.id, '\n') != Count(e.str, '\n')) Fail(e.line, "the translation has other line breaks");
    if (Conversions(e.id) != Conversions(e.str)) Fail(e.line, "the translation has other % conversions");
    table << "    {" << Literal(e.id) << ",\n     " << Literal(e.str) << "},\n";
    ++count;
  }
  if (errors) return 1;
  std::ofstream out(argv[2], std::ios::trunc);
  // The count leaves out the closing null record, so the array holds one element more than its
  // Size constant says.
  out << "// Made by pogen from " << path << "; edit that file instead.\n"
      << "#include \"pc/base/language.h\"\n\nnamespace pc {\n\n"
      << "extern const CatalogueEntry " << argv[3] << "[] = {\n" << table.str() << "    {nullptr, nullptr}};\n"
      << "extern const std::size_t " << argv[3] << "Size = " << count << ";\n\n}  // namespace pc\n";
  return out ? 0 : 1;
}
