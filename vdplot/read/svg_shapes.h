// The basic shapes and paths of SVG as path geometry in user units.
#pragma once

#include <string>
#include <vector>

#include "vdplot/read/path_data.h"
#include "vdplot/read/xml_tree.h"

namespace vdplot {

// The viewport that percentages refer to and the font size of em.
struct LengthContext {
  double width = 100, height = 100;  // user units
  double font_size = 16;
};

// Reads the length attribute `name` as the dimension `axis` ('x', 'y', or
// 'o' the other lengths) gives; `fallback` when absent or unreadable, and
// then *problems names the value.
double LengthAttribute(const XmlElement& e, const char* name, char axis, const LengthContext& c,
                       double fallback, std::vector<std::string>* problems);

enum class ShapeResult { kShape, kNotAShape, kEmpty, kInvalid };

// A path, rect, circle, ellipse, line, polyline or polygon as geometry.
// kEmpty: nothing to paint (a zero width); kInvalid: a value that leaves the
// element out (a negative radius); a bad path keeps what came before its
// error. Each problem is added to *problems.
ShapeResult ShapeGeometry(const XmlElement& e, const LengthContext& c, PathData* out,
                          std::vector<std::string>* problems);

}  // namespace vdplot
