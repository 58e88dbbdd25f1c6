// Where new viewports stand: the root, nested svg, symbols through use, and
// markers at the vertices of a path.
#pragma once

#include <string>
#include <vector>

#include "vdplot/read/path_data.h"
#include "vdplot/read/svg_shapes.h"
#include "vdplot/read/svg_values.h"
#include "vdplot/read/xml_tree.h"

namespace vdplot {

struct Viewport {
  Matrix content;        // the content's user units into the parent's
  double x = 0, y = 0, width = 0, height = 0;  // the viewport in the parent's user units
  LengthContext lengths;  // what the content's percentages refer to
};

// The root's size in px (a width or height of 0 when the document gives
// none) and the matrix of its content; *known_height false when the page's
// height is not known.
Viewport RootViewport(const XmlElement& root, bool* known_height, std::vector<std::string>* problems);

// A nested svg, or a symbol or svg instanced by use (whose width and height,
// when given, replace the element's own). False when the viewport is empty
// or invalid (with *problems naming the value).
bool InnerViewport(const XmlElement& e, const XmlElement* use, const LengthContext& parent, Viewport* out,
                   std::vector<std::string>* problems);

// A marker at a vertex of a path of stroke width `stroke_width`: the
// content's matrix into the path's user units and its clip (in those units
// through `clip`, a rectangle of `out->width` by `out->height`).
bool MarkerViewport(const XmlElement& marker, const MarkerVertex& vertex, bool at_start, double stroke_width,
                    Viewport* out, Matrix* clip, std::vector<std::string>* problems);

}  // namespace vdplot
