/*
 * Builds a flat vector of elements from XML text with expat, linking parents and children by
 * index. The callbacks reach a Builder, whose stack of open elements tells where a new element or
 * a run of text belongs. A limit that is passed stops the parser from inside a callback, and
 * ReadXmlTree then reports that limit in place of expat's own error.
 */
#include "vdplot/read/xml_tree.h"

#include <expat.h>

#include <cstring>

namespace vdplot {

namespace {

struct Builder {
  Builder(XmlTree* t, std::size_t elements, int depth) : tree(t), max_elements(elements), max_depth(depth) {}
  XmlTree* tree;
  std::size_t max_elements;
  int max_depth;
  XML_Parser parser = nullptr;
  std::vector<int> open;  // the elements open now, innermost last
  std::string limit_error;

  void Stop(const std::string& what) {
    // expat may still make some callbacks after XML_StopParser, so the first reason is the one
    // kept.
    if (limit_error.empty()) limit_error = what;
    XML_StopParser(parser, XML_FALSE);
  }

  void Start(const char* element, const char** attrs) {
    if (tree->elements.size() >= max_elements) return Stop("too many elements");
    // The new element is not in open yet: with max_depth 2 a root and its child pass, and a
    // grandchild is refused.
    if (static_cast<int>(open.size()) >= max_depth) return Stop("elements nested too deep");
    XmlElement e;
    const char* colon = std::strrchr(element, ':');
    e.name = colon != nullptr ? colon + 1 : element;
    for (int i = 0; attrs[i] != nullptr; i += 2) e.attributes.emplace_back(attrs[i], attrs[i + 1]);
    e.line = static_cast<int>(XML_GetCurrentLineNumber(parser));
    // expat counts columns from 0 and lines from 1; both are kept here as counted from 1.
    e.column = static_cast<int>(XML_GetCurrentColumnNumber(parser)) + 1;
    const int index = static_cast<int>(tree->elements.size());
    if (!open.empty()) {
      e.parent = open.back();
      // Links are indices because push_back may move the elements, which would leave pointers
      // dangling.
      tree->elements[static_cast<std::size_t>(e.parent)].children.push_back(index);
    }
    tree->elements.push_back(std::move(e));
    open.push_back(index);
  }

  void Text(const char* s, int len) {
    if (open.empty()) return;
    // expat may deliver one run of text in several calls, so the pieces are appended.
    tree->elements[static_cast<std::size_t>(open.back())].text.append(s, static_cast<std::size_t>(len));
  }
};

void XMLCALL OnStart(void* data, const char* element, const char** attrs) {
  static_cast<Builder*>(data)->Start(element, attrs);
}
void XMLCALL OnEnd(void* data, const char*) {
  Builder* b = static_cast<Builder*>(data);
  if (!b->open.empty()) b->open.pop_back();
}
void XMLCALL OnText(void* data, const char* s, int len) { static_cast<Builder*>(data)->Text(s, len); }

std::string Place(const std::string& name, XML_Parser parser) {
  return name + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
         std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ": ";
}

}  // namespace

bool ReadXmlTree(const std::string& name, const std::string& text, std::size_t max_elements,
                 int max_depth, XmlTree* tree, std::string* error) {
  // XML_Parse takes the length as an int; this bound keeps the cast below exact.
  if (text.size() > 1u << 30) {
    *error = name + ": too large for an XML document";
    return false;
  }
  Builder b(tree, max_elements, max_depth);
  b.parser = XML_ParserCreate(nullptr);
  if (b.parser == nullptr) {
    *error = name + ": no memory for the XML parser";
    return false;
  }
  XML_SetUserData(b.parser, &b);
  XML_SetElementHandler(b.parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(b.parser, OnText);
  bool ok = XML_Parse(b.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  if (!b.limit_error.empty()) {
    *error = Place(name, b.parser) + b.limit_error;
    ok = false;
  } else if (!ok) {
    *error = Place(name, b.parser) + XML_ErrorString(XML_GetErrorCode(b.parser));
  } else if (tree->elements.empty()) {
    *error = name + ": no element";
    ok = false;
  }
  XML_ParserFree(b.parser);
  return ok;
}

const std::string* XmlAttribute(const XmlElement& e, const char* name) {
  const char* colon = std::strchr(name, ':');
  const char* local = colon != nullptr ? colon + 1 : name;
  // An exact match goes first, so "xlink:href" is preferred to a plain "href" that stands before
  // it.
  for (const auto& [key, value] : e.attributes)
    if (key == name) return &value;
  // A name asked for without a prefix matches only itself: "href" does not find "xlink:href".
  if (colon == nullptr) return nullptr;
  for (const auto& [key, value] : e.attributes) {
    const char* c = std::strrchr(key.c_str(), ':');
    if (std::strcmp(c != nullptr ? c + 1 : key.c_str(), local) == 0) return &value;
  }
  return nullptr;
}

}  // namespace vdplot
