/*
 * Reads CSS text into rules and declarations, and tells whether a selector holds at an element of
 * an XML tree. A sheet is blanked of comments and cut at its braces, and each selector of a comma
 * list becomes a rule of its own with the same declarations. The parsing helpers share a cursor,
 * *at, which they move past what they read. Matching runs the other way, from the selector's last
 * part at the element leftwards through ancestors and previous siblings.
 */
#include "vdplot/read/css.h"

#include <cctype>
#include <cstring>

#include "vdplot/read/spaces.h"

namespace vdplot {

namespace {

// The text with comments and the CDATA and HTML comment markers blanked out.
std::string WithoutComments(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      std::size_t e = text.find("*/", i + 2);
      i = e == std::string::npos ? text.size() : e + 2;
      out += ' ';
    } else if (text.compare(i, 9, "<![CDATA[") == 0 || text.compare(i, 4, "<!--") == 0) {
      i += text[i + 2] == '[' ? 9 : 4;
    } else if (text.compare(i, 3, "]]>") == 0 || text.compare(i, 3, "-->") == 0) {
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Bytes from 0x80 up count, so UTF-8 letters stay whole in names. The cast is needed because
// isalnum is undefined for negative values.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Gives an empty string and leaves *at alone where no name starts; callers test for that.
std::string Name(const std::string& s, std::size_t* at) {
  std::size_t b = *at;
  while (*at < s.size() && IsNameChar(s[*at])) ++*at;
  return s.substr(b, *at - b);
}

// Reads from '[' to just past ']'. A bare [name] leaves op at 0, which asks only that the
// attribute exists. In [lang|=en] the '|' becomes op and the '=' must follow at once; a plain '='
// is its own op.
bool AttributeTest(const std::string& s, std::size_t* at, CssAttributeTest* t) {
  ++*at;  // '['
  while (*at < s.size() && IsSvgSpace(s[*at])) ++*at;
  t->name = Name(s, at);
  while (*at < s.size() && IsSvgSpace(s[*at])) ++*at;
  if (t->name.empty() || *at >= s.size()) return false;
  if (s[*at] == ']') return ++*at, true;
  if (std::strchr("~|^$*", s[*at]) != nullptr) t->op = s[(*at)++];
  if (*at >= s.size() || s[*at] != '=') return false;
  if (t->op == 0) t->op = '=';
  ++*at;
  while (*at < s.size() && IsSvgSpace(s[*at])) ++*at;
  if (*at < s.size() && (s[*at] == '"' || s[*at] == '\'')) {
    std::size_t e = s.find(s[*at], *at + 1);
    if (e == std::string::npos) return false;
    t->value = s.substr(*at + 1, e - *at - 1);
    *at = e + 1;
  } else {
    t->value = Name(s, at);
  }
  while (*at < s.size() && IsSvgSpace(s[*at])) ++*at;
  return *at < s.size() && s[(*at)++] == ']';
}

// One compound at *at; false on what it cannot read.
bool Compound(const std::string& s, std::size_t* at, CssCompound* c, int* specificity) {
  bool any = false;
  while (*at < s.size()) {
    char ch = s[*at];
    if (ch == '*') {
      // The universal selector adds nothing to the specificity, but it makes the compound count as
      // read.
      ++*at, any = true;
    } else if (ch == '#' || ch == '.') {
      ++*at;
      std::string n = Name(s, at);
      if (n.empty()) return false;
      // An id weighs 10000, a class, attribute test or :first-child 100, a type 1, so "#a .b p"
      // comes to 10101. A lower kind reaches the next one's weight only at a hundred parts.
      if (ch == '#') c->id = n, *specificity += 10000;
      else c->classes.push_back(n), *specificity += 100;
      any = true;
    } else if (ch == '[') {
      CssAttributeTest t;
      if (!AttributeTest(s, at, &t)) return false;
      c->attributes.push_back(t);
      *specificity += 100, any = true;
    } else if (ch == ':') {
      ++*at;
      // Other pseudo-classes make the selector unreadable, and so do pseudo-elements: after the
      // first colon of "::" the name is empty.
      if (Name(s, at) != "first-child") return false;
      c->first_child = true;
      *specificity += 100, any = true;
    } else if (IsNameChar(ch)) {
      // A type name may only come first: "[x]p" and "*p" are refused.
      if (any) return false;
      c->type = Name(s, at);
      *specificity += 1, any = true;
    } else {
      break;
    }
  }
  // False when nothing was read, so a true result means that *at has moved and Selector's loop
  // comes to an end.
  return any;
}

// Each compound keeps the combinator that stands before it, and the first keeps 0. In "g > path"
// the space sets ' ', then '>' replaces it and goes with "path".
bool Selector(const std::string& text, CssRule* rule) {
  std::string s = TrimSvgSpace(text);
  std::size_t at = 0;
  char combinator = 0;
  while (at < s.size()) {
    CssCompound c;
    c.combinator = combinator;
    if (!Compound(s, &at, &c, &rule->specificity)) return false;
    rule->selector.push_back(c);
    combinator = 0;
    while (at < s.size() && IsSvgSpace(s[at])) ++at, combinator = ' ';
    if (at < s.size() && (s[at] == '>' || s[at] == '+')) {
      combinator = s[at++];
      while (at < s.size() && IsSvgSpace(s[at])) ++at;
    }
    // Text is left but no combinator was found: the compound stopped at a character it cannot
    // take, as in "a~b".
    if (combinator == 0 && at < s.size()) return false;
  }
  // The text was trimmed, so a combinator still pending here is a '>' or '+' with nothing after
  // it.
  return !rule->selector.empty() && combinator == 0;
}

// Skips a block that starts at or after *at, braces nested.
void SkipBlock(const std::string& s, std::size_t* at) {
  int depth = 0;
  for (; *at < s.size(); ++*at) {
    // Outside braces a semicolon ends the statement, as after @import. Inside, only the matching
    // brace does: "@media x { a { } }" goes to depth 2 and ends back at 0, its inner rules skipped
    // too.
    if (s[*at] == ';' && depth == 0) return ++*at, void();
    if (s[*at] == '{') ++depth;
    if (s[*at] == '}' && --depth <= 0) return ++*at, void();
  }
}

bool HasWord(const std::string& list, const std::string& word) {
  for (std::size_t at = 0; at < list.size();) {
    while (at < list.size() && IsSvgSpace(list[at])) ++at;
    std::size_t e = at;
    while (e < list.size() && !IsSvgSpace(list[e])) ++e;
    // Whole words only: "pen" is not found in "pen-1 red". An empty word is never found.
    if (e > at && list.compare(at, e - at, word) == 0 && e - at == word.size()) return true;
    at = e;
  }
  return false;
}

bool AttributeHolds(const XmlElement& e, const CssAttributeTest& t) {
  const std::string* v = XmlAttribute(e, t.name.c_str());
  if (v == nullptr) return false;
  const std::string& a = *v;
  const std::size_t n = t.value.size();
  switch (t.op) {
    case 0: return true;
    case '=': return a == t.value;
    case '~': return HasWord(a, t.value);
    // "en" holds for "en" and "en-GB" but not for "english".
    case '|': return a == t.value || a.compare(0, n + 1, t.value + "-") == 0;
    // An empty value matches nothing with '^', '$' or '*'; without the test on n it would match
    // every attribute value.
    case '^': return n > 0 && a.compare(0, n, t.value) == 0;
    case '$': return n > 0 && a.size() >= n && a.compare(a.size() - n, n, t.value) == 0;
    case '*': return n > 0 && a.find(t.value) != std::string::npos;
  }
  return false;
}

bool CompoundHolds(const CssCompound& c, const XmlTree& tree, int index) {
  const XmlElement& e = tree.elements[static_cast<std::size_t>(index)];
  if (!c.type.empty() && c.type != "*" && c.type != e.name) return false;
  if (!c.id.empty()) {
    const std::string* id = XmlAttribute(e, "id");
    if (id == nullptr || *id != c.id) return false;
  }
  if (!c.classes.empty()) {
    const std::string* cls = XmlAttribute(e, "class");
    for (const std::string& k : c.classes)
      if (cls == nullptr || !HasWord(*cls, k)) return false;
  }
  for (const CssAttributeTest& t : c.attributes)
    if (!AttributeHolds(e, t)) return false;
  if (c.first_child) {
    // The root has no parent, so it is not a first child.
    if (e.parent < 0) return false;
    if (tree.elements[static_cast<std::size_t>(e.parent)].children.front() != index) return false;
  }
  return true;
}

// Gives -1 for the root and for a first child.
int PreviousSibling(const XmlTree& tree, int index) {
  int parent = tree.elements[static_cast<std::size_t>(index)].parent;
  if (parent < 0) return -1;
  int before = -1;
  for (int c : tree.elements[static_cast<std::size_t>(parent)].children) {
    if (c == index) return before;
    before = c;
  }
  return -1;
}

// Does the selector's part `k` and all left of it hold at `index`? The
// tries are counted in *work: past its bound the selector does not hold.
bool HoldsFrom(const std::vector<CssCompound>& sel, std::size_t k, const XmlTree& tree, int index, int* work) {
  // The count is shared by the whole recursion, so once it runs out every further try fails at
  // once and the search unwinds quickly.
  if (--*work < 0 || !CompoundHolds(sel[k], tree, index)) return false;
  if (k == 0) return true;
  const char comb = sel[k].combinator;
  if (comb == '+') {
    int prev = PreviousSibling(tree, index);
    return prev >= 0 && HoldsFrom(sel, k - 1, tree, prev, work);
  }
  for (int up = tree.elements[static_cast<std::size_t>(index)].parent; up >= 0;
       up = tree.elements[static_cast<std::size_t>(up)].parent) {
    // A failure further left does not settle it: for "a > b c", when the nearest b is not a child
    // of an a, a b higher up may be. A '>' allows the parent alone.
    if (HoldsFrom(sel, k - 1, tree, up, work)) return true;
    if (comb == '>') return false;
  }
  return false;
}

}  // namespace

// The last compound must hold at the element itself. Each call starts with a fresh bound, which
// keeps many descendant parts on a deep tree from multiplying without end.
bool CssMatches(const std::vector<CssCompound>& selector, const XmlTree& tree, int element) {
  int work = 100000;
  return !selector.empty() && HoldsFrom(selector, selector.size() - 1, tree, element, &work);
}

std::vector<CssDeclaration> ParseCssDeclarations(const std::string& text) {
  std::vector<CssDeclaration> out;
  std::string s = WithoutComments(text);
  for (std::size_t at = 0; at < s.size();) {
    std::size_t end = s.find(';', at);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(at, end - at);
    at = end + 1;
    // The first colon parts name from value, so a value may hold colons of its own. An item
    // without one is passed over.
    std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    CssDeclaration d;
    d.name = TrimSvgSpace(item.substr(0, colon));
    d.value = TrimSvgSpace(item.substr(colon + 1));
    // "Stroke: Red !important" gives the name "stroke", the value "Red" and the important flag;
    // only the name is lower-cased.
    std::size_t bang = d.value.rfind('!');
    if (bang != std::string::npos && TrimSvgSpace(d.value.substr(bang + 1)) == "important") {
      d.important = true;
      d.value = TrimSvgSpace(d.value.substr(0, bang));
    }
    for (char& c : d.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Tested after the flag is cut off, so a value of "!important" alone is dropped as well.
    if (!d.name.empty() && !d.value.empty()) out.push_back(d);
  }
  return out;
}

// Appends the readable rules to *rules and returns how many were dropped. Skipped @ rules are not
// counted, nor is trailing text without a '{'.
int ParseCssSheet(const std::string& text, std::vector<CssRule>* rules) {
  std::string s = WithoutComments(text);
  int dropped = 0;
  for (std::size_t at = 0; at < s.size();) {
    while (at < s.size() && IsSvgSpace(s[at])) ++at;
    if (at >= s.size()) break;
    if (s[at] == '@') {
      SkipBlock(s, &at);
      continue;
    }
    std::size_t open = s.find('{', at);
    if (open == std::string::npos) break;
    std::size_t close = s.find('}', open);
    // An unclosed last block is read to the end of the text.
    if (close == std::string::npos) close = s.size();
    std::vector<CssDeclaration> declarations = ParseCssDeclarations(s.substr(open + 1, close - open - 1));
    std::string selectors = s.substr(at, open - at);
    at = close + 1;
    // One selector that cannot be read drops the whole rule.
    std::vector<CssRule> list;
    bool readable = true;
    // With <= the empty piece after a trailing comma is tried too: for "a," b reaches 2, the size,
    // and Selector refuses the empty text. A block without a selector fails the same way.
    for (std::size_t b = 0; b <= selectors.size() && readable;) {
      std::size_t e = selectors.find(',', b);
      if (e == std::string::npos) e = selectors.size();
      CssRule rule;
      readable = Selector(selectors.substr(b, e - b), &rule);
      rule.declarations = declarations;
      list.push_back(rule);
      b = e + 1;
    }
    // Rules go in only once the whole list has been read, behind those already there, so sheet
    // order is kept.
    if (readable) rules->insert(rules->end(), list.begin(), list.end());
    else ++dropped;
  }
  return dropped;
}

}  // namespace vdplot
