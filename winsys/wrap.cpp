// Long lines of a box broken to fit the screen.
#include <string>

#include "winsys/screen.h"

namespace winsys {
namespace {

size_t NextCharacter(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

std::string WrapLine(const std::string& line, int max_width, const std::function<int(const std::string&)>& width) {
  std::string out;
  size_t start = 0;
  while (NextCharacter(line, start) < line.size() && width(line.substr(start)) > max_width) {
    // The longest piece that fits, at least one character.
    size_t end = NextCharacter(line, start), fits = end;
    while (end < line.size()) {
      end = NextCharacter(line, end);
      if (width(line.substr(start, end - start)) > max_width) break;
      fits = end;
    }
    // A break after a blank or a '/' in its last third, if there is one.
    size_t cut = fits;
    for (size_t k = fits; k > start + (fits - start) * 2 / 3; --k)
      if (line[k - 1] == ' ' || line[k - 1] == '/') {
        cut = k;
        break;
      }
    std::string piece = line.substr(start, cut - start);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    out += piece + "\n";
    start = cut;
  }
  return out + line.substr(start);
}

}  // namespace

std::string WrapText(const std::string& utf8, int max_width, const std::function<int(const std::string&)>& width) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t end = utf8.find('\n', start);
    out += WrapLine(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start), max_width,
                    width);
    if (end == std::string::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

}  // namespace winsys
