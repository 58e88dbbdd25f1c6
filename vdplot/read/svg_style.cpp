/*
 * Finds an element's style in two steps. CascadeStyle gathers declarations from the attributes,
 * then the matching rules, then the style attribute, and Declare keeps for each property the text
 * that outranks the others. ComputeStyle turns those texts into typed values through Apply, or
 * through Inherit for the word inherit, starting from a copy of the parent's finished style, so a
 * tree has to be styled from the root down. PaintColour comes last, since a currentColor paint
 * stays symbolic until the style's colour is settled.
 */
#include "vdplot/read/svg_style.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "vdplot/read/spaces.h"

namespace vdplot {

namespace {

// The gate of the cascade: a name that is not here is dropped before it reaches DeclaredStyle. A
// name added here needs a branch in Apply and in Inherit too, or its value is accepted without
// effect.
const char* const kProperties[] = {"fill", "stroke", "fill-rule", "clip-rule", "visibility", "color",
                                   "font-size", "stroke-width", "marker-start", "marker-mid",
                                   "marker-end", "display", "overflow", "clip-path", "mask", "filter",
                                   "opacity", "fill-opacity", "stroke-opacity",
                                   "stroke-dasharray", "stroke-dashoffset"};

bool IsProperty(const std::string& name) {
  for (const char* p : kProperties)
    if (name == p) return true;
  return false;
}

// Where the value now held for a property came from. The fields are compared in the order rank,
// specificity, order, so an important sheet declaration (3) beats a plain style attribute (2)
// whatever their specificities are.
struct Winner {
  int rank;  // 0 attribute, 1 sheet, 2 style attribute, 3 important sheet, 4 important style attribute
  int specificity;
  int order;
};

void Declare(DeclaredStyle* out, std::map<std::string, Winner>* best, const CssDeclaration& d, Winner w) {
  std::vector<std::string> names;
  // The shorthand is stored as three separate properties, so a later marker-end can replace its
  // part alone. As marker itself is not in kProperties, CascadeStyle takes it from sheets and the
  // style attribute but not as a presentation attribute.
  if (d.name == "marker") names = {"marker-start", "marker-mid", "marker-end"};
  else if (IsProperty(d.name)) names = {d.name};
  for (const std::string& n : names) {
    auto it = best->find(n);
    // Only a strictly greater entry keeps its place, so of two equal ones the later call wins. In
    // a rule with "fill: red; fill: blue" both carry the same three numbers, and blue stays.
    if (it != best->end() && std::tie(it->second.rank, it->second.specificity, it->second.order) >
                                 std::tie(w.rank, w.specificity, w.order))
      continue;
    (*best)[n] = w;
    (*out)[n] = d.value;
  }
}

// "url(#id)" or "none": the id, empty for none; false otherwise.
bool Reference(const std::string& v, std::string* id) {
  if (v == "none") return id->clear(), true;
  *id = UrlId(v);
  // Makes url(other.svg), which has no #, a readable value that still differs from none, whose id
  // is empty.
  if (id->empty() && v.compare(0, 4, "url(") == 0) *id = "-";  // a reference to nothing here
  return !id->empty();
}

bool Rule(const std::string& v, FillRule* rule) {
  if (v == "nonzero") return *rule = FillRule::kNonZero, true;
  if (v == "evenodd") return *rule = FillRule::kEvenOdd, true;
  return false;
}

bool FontSize(const std::string& v, double parent, double* size) {
  static const struct {
    const char* name;
    double px;
  } kSizes[] = {{"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
                {"large", 18}, {"x-large", 24}, {"xx-large", 32}};
  for (const auto& k : kSizes)
    if (v == k.name) return *size = k.px, true;
  if (v == "larger") return *size = parent * 1.2, true;
  if (v == "smaller") return *size = parent / 1.2, true;
  Length l;
  // The parent's size is the base for em, ex and percentages alike: with a parent of 16, "150%"
  // gives 24 and "2em" gives 32. *size is left alone when the value is refused.
  if (!ParseLength(v, &l) || l.value < 0) return false;
  *size = l.unit == LengthUnit::kPercent ? parent * l.value / 100 : ToUserUnits(l, 0, parent);
  return true;
}

// A number or a percentage, clamped to 0..1.
bool Opacity(const std::string& v, double* out) {
  Length l;
  // A unit such as px is refused, while numbers out of range are accepted and clamped: "150%"
  // becomes 1.5 and then 1.
  if (!ParseLength(v, &l) || (l.unit != LengthUnit::kNone && l.unit != LengthUnit::kPercent)) return false;
  double x = l.unit == LengthUnit::kPercent ? l.value / 100 : l.value;
  *out = std::max(0.0, std::min(1.0, x));
  return true;
}

// "none", or lengths apart by commas or blanks, none negative.
bool DashArray(const std::string& v, std::vector<Length>* out) {
  if (v == "none") return out->clear(), true;
  // Collected apart from *out, so that a bad word halfway leaves the inherited dashes as they
  // were.
  std::vector<Length> dashes;
  std::string word;
  // Runs one step past the end so that the last word is finished like the others. In "5, 3" the
  // comma ends "5", the blank finds an empty word and is skipped, and the extra step ends "3".
  for (std::size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t' && v[i] != '\n' && v[i] != '\r') {
      word += v[i];
      continue;
    }
    if (word.empty()) continue;
    Length l;
    if (!ParseLength(word, &l) || l.value < 0) return false;
    dashes.push_back(l);
    word.clear();
  }
  // Text of separators alone is an error, not a solid line; an empty list comes from none.
  if (dashes.empty()) return false;
  *out = std::move(dashes);
  return true;
}

// One property's value into s; false when it cannot be read.
bool Apply(const std::string& name, const std::string& v, const SvgStyle& parent, SvgStyle* s) {
  if (name == "fill") return ParsePaint(v, &s->fill);
  if (name == "stroke") return ParsePaint(v, &s->stroke);
  if (name == "fill-rule") return Rule(v, &s->fill_rule);
  if (name == "clip-rule") return Rule(v, &s->clip_rule);
  if (name == "visibility") {
    if (v != "visible" && v != "hidden" && v != "collapse") return false;
    return s->visible = v == "visible", true;
  }
  // For the property color itself, currentColor can only mean the inherited colour, so it is taken
  // from the parent.
  if (name == "color") return v == "currentColor" ? (s->colour = parent.colour, true) : ParseColour(v, &s->colour);
  if (name == "font-size") return FontSize(v, parent.font_size, &s->font_size);
  if (name == "stroke-width") {
    Length l;
    if (!ParseLength(v, &l) || l.value < 0) return false;
    // Kept with its unit: a percentage or em is not resolved here, as the viewport's size is not
    // known to this function.
    return s->stroke_width = l, true;
  }
  if (name == "marker-start") return Reference(v, &s->marker_start);
  if (name == "marker-mid") return Reference(v, &s->marker_mid);
  if (name == "marker-end") return Reference(v, &s->marker_end);
  if (name == "display") return s->displayed = v != "none", true;
  if (name == "overflow") {
    if (v != "visible" && v != "auto" && v != "hidden" && v != "scroll") return false;
    return s->overflow_visible = v == "visible" || v == "auto", true;
  }
  if (name == "clip-path") return Reference(v, &s->clip_path);
  if (name == "mask") return Reference(v, &s->mask);
  // Unlike clip-path and mask, the whole text is kept rather than an id.
  if (name == "filter") return v == "none" ? (s->filter.clear(), true) : (s->filter = v, true);
  if (name == "opacity") return Opacity(v, &s->opacity);
  if (name == "fill-opacity") return Opacity(v, &s->fill_opacity);
  if (name == "stroke-opacity") return Opacity(v, &s->stroke_opacity);
  if (name == "stroke-dasharray") return DashArray(v, &s->dash_array);
  if (name == "stroke-dashoffset") return ParseLength(v, &s->dash_offset);
  // Not reached for names that came through the cascade, as each entry of kProperties has a branch
  // above.
  return true;
}

// A property's value from the parent's style, for "inherit".
void Inherit(const std::string& name, const SvgStyle& parent, SvgStyle* s) {
  // This matters for the properties ComputeStyle resets, such as opacity or mask. For the
  // inherited ones s already holds the parent's value.
  if (name == "fill") s->fill = parent.fill;
  else if (name == "stroke") s->stroke = parent.stroke;
  else if (name == "fill-rule") s->fill_rule = parent.fill_rule;
  else if (name == "clip-rule") s->clip_rule = parent.clip_rule;
  else if (name == "visibility") s->visible = parent.visible;
  else if (name == "color") s->colour = parent.colour;
  else if (name == "font-size") s->font_size = parent.font_size;
  else if (name == "stroke-width") s->stroke_width = parent.stroke_width;
  else if (name == "marker-start") s->marker_start = parent.marker_start;
  else if (name == "marker-mid") s->marker_mid = parent.marker_mid;
  else if (name == "marker-end") s->marker_end = parent.marker_end;
  else if (name == "display") s->displayed = parent.displayed;
  else if (name == "overflow") s->overflow_visible = parent.overflow_visible;
  else if (name == "clip-path") s->clip_path = parent.clip_path;
  else if (name == "mask") s->mask = parent.mask;
  else if (name == "filter") s->filter = parent.filter;
  else if (name == "opacity") s->opacity = parent.opacity;
  else if (name == "fill-opacity") s->fill_opacity = parent.fill_opacity;
  else if (name == "stroke-opacity") s->stroke_opacity = parent.stroke_opacity;
  else if (name == "stroke-dasharray") s->dash_array = parent.dash_array;
  else if (name == "stroke-dashoffset") s->dash_offset = parent.dash_offset;
}

}  // namespace

DeclaredStyle CascadeStyle(const XmlTree& tree, const std::vector<CssRule>& rules, int element) {
  const XmlElement& e = tree.elements[static_cast<std::size_t>(element)];
  DeclaredStyle out;
  std::map<std::string, Winner> best;
  for (const auto& [key, value] : e.attributes)
    if (IsProperty(key)) Declare(&out, &best, {key, TrimSvgSpace(value), false}, {0, 0, 0});
  int order = 0;
  for (const CssRule& r : rules) {
    // Counts the rules that do not match as well, so order is the rule's position in the list and
    // later rules win ties in specificity.
    ++order;
    if (!CssMatches(r.selector, tree, element)) continue;
    for (const CssDeclaration& d : r.declarations) Declare(&out, &best, d, {d.important ? 3 : 1, r.specificity, order});
  }
  // Specificity and order can stay 0, as the ranks 2 and 4 are used by this source alone; among
  // its own declarations the later one wins.
  if (const std::string* style = XmlAttribute(e, "style"))
    for (const CssDeclaration& d : ParseCssDeclarations(*style)) Declare(&out, &best, d, {d.important ? 4 : 2, 0, 0});
  return out;
}

SvgStyle ComputeStyle(const SvgStyle& parent, const DeclaredStyle& declared, std::vector<std::string>* invalid) {
  SvgStyle s = parent;
  // What is not inherited starts from its initial value.
  s.displayed = true;
  // These flags describe the element alone: a child of an element with display none starts out
  // displayed again, so whoever walks the tree has to stop at the parent.
  s.overflow_visible = false;
  s.clip_path.clear();
  s.mask.clear();
  s.filter.clear();
  s.opacity = 1;
  // color and font-size first: other values are read in their terms.
  std::vector<std::pair<std::string, std::string>> ordered(declared.begin(), declared.end());
  // The map hands the names over alphabetically, which would put clip-path before color. The
  // stable sort moves the two names to the front and keeps the rest in that order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    auto first = [](const std::string& n) { return n == "color" || n == "font-size"; };
    return first(a.first) && !first(b.first);
  });
  for (const auto& [name, value] : ordered) {
    if (value == "inherit") {
      Inherit(name, parent, &s);
    } else if (!Apply(name, value, parent, &s)) {
      invalid->push_back(name + ": " + value);
    }
  }
  return s;
}

bool PaintColour(const Paint& paint, const SvgStyle& style, long* rgb) {
  switch (paint.kind) {
    case Paint::kNone: return false;
    case Paint::kColour: *rgb = paint.rgb; return true;
    case Paint::kCurrentColour: *rgb = style.colour; return true;
    // For a server, rgb is the fallback colour ParsePaint found after the url, or 0 if it found no
    // colour there.
    case Paint::kServer: *rgb = paint.rgb; return true;
  }
  return false;
}

}  // namespace vdplot
