// CSS as SVG uses it: declaration lists (the style attribute) and style
// sheets of rules whose selectors are matched against an XML tree.
#pragma once

#include <string>
#include <vector>

#include "vdplot/read/xml_tree.h"

namespace vdplot {

struct CssDeclaration {
  std::string name, value;
  bool important = false;
};

struct CssAttributeTest {
  std::string name, value;
  char op = 0;  // 0 present, '=' equal, '~' a word, '|' a prefix-, '^' '$' '*' substrings
};

// One compound selector: type (empty or "*": any), id, classes, attributes;
// `combinator` joins it to the compound on its left (' ' descendant, '>' child,
// '+' next sibling, 0 none).
struct CssCompound {
  std::string type, id;
  std::vector<std::string> classes;
  std::vector<CssAttributeTest> attributes;
  bool first_child = false;
  char combinator = 0;
};

struct CssRule {
  std::vector<CssCompound> selector;  // left to right
  int specificity = 0;  // ids * 10000 + classes and attributes * 100 + types
  std::vector<CssDeclaration> declarations;
};

// "name: value; ..." with !important; declarations that do not parse are dropped.
std::vector<CssDeclaration> ParseCssDeclarations(const std::string& text);

// Adds the rules of a sheet in their order; a selector list gives a rule per
// selector. At-rules are skipped; a rule with a selector it cannot read is
// dropped, as CSS does. Returns the count of dropped rules.
int ParseCssSheet(const std::string& text, std::vector<CssRule>* rules);

bool CssMatches(const std::vector<CssCompound>& selector, const XmlTree& tree, int element);

}  // namespace vdplot
