// Style as SVG resolves it: presentation attributes, style sheets and the
// style attribute cascaded by importance, specificity and order, then
// computed against the parent's style.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vdplot/model/drawing.h"
#include "vdplot/read/css.h"
#include "vdplot/read/svg_values.h"
#include "vdplot/read/xml_tree.h"

namespace vdplot {

struct SvgStyle {
  // inherited
  Paint fill{Paint::kColour, 0, "", Paint::kNone};
  Paint stroke;
  FillRule fill_rule = FillRule::kNonZero, clip_rule = FillRule::kNonZero;
  bool visible = true;
  long colour = 0;
  double font_size = 16;  // px
  Length stroke_width{1, LengthUnit::kNone};
  std::string marker_start, marker_mid, marker_end;  // ids
  double fill_opacity = 1, stroke_opacity = 1;
  std::vector<Length> dash_array;  // empty: solid
  Length dash_offset{0, LengthUnit::kNone};
  // not inherited
  bool displayed = true;
  bool overflow_visible = false;
  double opacity = 1;
  std::string clip_path, mask, filter;  // ids, or "-" for a reference that is not url(#id)
};

// The declared value of each property of an element, the cascade done.
using DeclaredStyle = std::map<std::string, std::string>;
DeclaredStyle CascadeStyle(const XmlTree& tree, const std::vector<CssRule>& rules, int element);

// The element's style from its parent's; each value that cannot be read is
// ignored and named in *invalid ("name: value").
SvgStyle ComputeStyle(const SvgStyle& parent, const DeclaredStyle& declared, std::vector<std::string>* invalid);

// A painted paint's colour; false for none.
bool PaintColour(const Paint& paint, const SvgStyle& style, long* rgb);

}  // namespace vdplot
