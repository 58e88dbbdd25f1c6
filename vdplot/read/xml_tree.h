// An XML document read whole into a tree of elements, as the SVG reader
// walks it: local names, attributes in document order, the text of each
// element, and where each element starts in the file.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vdplot {

struct XmlElement {
  std::string name;  // the local name, its prefix dropped
  std::vector<std::pair<std::string, std::string>> attributes;  // qualified names
  std::string text;  // character data directly inside, CDATA included
  std::vector<int> children;
  int parent = -1;
  int line = 0, column = 0;
};

// Element 0 is the root.
struct XmlTree {
  std::vector<XmlElement> elements;
};

// Reads a well-formed document of at most `max_elements` elements nested at
// most `max_depth` deep. False with *error "NAME:LINE:COLUMN: what".
bool ReadXmlTree(const std::string& name, const std::string& text, std::size_t max_elements,
                 int max_depth, XmlTree* tree, std::string* error);

// An attribute by qualified name; "xlink:href" also matches "href" and any
// other prefix. Null when absent.
const std::string* XmlAttribute(const XmlElement& e, const char* name);

}  // namespace vdplot
