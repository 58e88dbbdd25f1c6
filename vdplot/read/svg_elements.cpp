/*
 * Sorts element names into groups by plain comparison and tests the conditional attributes of an
 * element. The names are matched exactly, case and prefix included.
 */
#include "vdplot/read/svg_elements.h"

namespace vdplot {

bool NeverDrawn(const std::string& name) {
  static const char* const kNames[] = {"defs", "clipPath", "mask", "marker", "pattern", "linearGradient",
                                       "radialGradient", "symbol", "style", "title", "desc", "metadata",
                                       "script", "filter", "font", "font-face", "cursor", "view"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

bool IsShape(const std::string& n) {
  return n == "path" || n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "polyline" ||
         n == "polygon";
}

bool IsContainer(const std::string& n) { return n == "g" || n == "a" || n == "switch" || n == "svg"; }

bool ConditionsHold(const XmlElement& e) {
  if (XmlAttribute(e, "requiredExtensions") != nullptr) return false;
  const std::string* lang = XmlAttribute(e, "systemLanguage");
  if (lang == nullptr) return true;
  // Goes through the list at its commas and stops at the first English entry: in "fr, en-GB" the
  // second word loses its blank and matches "en-". An empty list matches nothing.
  for (std::size_t at = 0; at < lang->size();) {
    std::size_t end = lang->find(',', at);
    if (end == std::string::npos) end = lang->size();
    std::string word = lang->substr(at, end - at);
    // For a word of blanks alone the search gives npos, and erase then empties the word.
    word.erase(0, word.find_first_not_of(" \t\r\n"));
    if (word == "en" || word.compare(0, 3, "en-") == 0) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace vdplot
