// White space as XML and CSS take it, for the SVG reader's parsers.
#pragma once

#include <string>

namespace vdplot {

inline bool IsSvgSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// `s` without its leading and trailing white space.
inline std::string TrimSvgSpace(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSvgSpace(s[b])) ++b;
  while (e > b && IsSvgSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace vdplot
