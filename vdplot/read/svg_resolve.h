// An SVG document resolved into a plain one, as renderers do before they
// paint: lengths, viewports, styles, use, symbols, switch and markers are
// gone; what is left is a list of painted shapes, each a path with its
// matrix to the page, its paints and its clip.
#pragma once

#include <string>
#include <vector>

#include "vdplot/model/drawing.h"
#include "vdplot/read/css.h"
#include "vdplot/read/path_data.h"
#include "vdplot/read/xml_tree.h"

namespace vdplot {

// A clip region: the union of its paths; with no path it hides everything.
// `parent` clips too (-1 none).
struct PlainClip {
  struct Part {
    PathData path;
    Matrix matrix;
    FillRule rule;
  };
  std::vector<Part> parts;
  int parent = -1;
};

struct PlainShape {
  PathData path;
  Matrix matrix;  // user units to millimetres on the page, y down
  bool stroked = false, filled = false;
  std::string stroke_key, fill_key;  // "#rrggbb", or "url(#id)" for a gradient or pattern
  long stroke_rgb = 0, fill_rgb = 0;  // -1 for a server
  FillRule fill_rule = FillRule::kNonZero;
  std::vector<double> dashes;  // the stroke's dash pattern in user units; empty: solid
  double dash_offset = 0;
  int clip = -1;
  int layer = -1;  // the top-level layer it stands in, -1 none
  int line = 0, column = 0;
};

struct PlainDrawing {
  std::vector<PlainShape> shapes;
  std::vector<PlainClip> clips;
  std::vector<std::string> layers;  // the labels of the top-level layers
  double height_mm = 0;
  bool known_height = true;
  int texts = 0;  // text elements, not drawn
  std::vector<std::string> warnings;  // each "LINE:COLUMN: what"
};

struct ResolveLimits {
  std::size_t max_instances = 1000000;  // elements made, use and markers included
  int max_use_depth = 32;
  std::size_t max_segments = 5000000;  // path segments of the shapes made
};

// False with *error when the document expands past the limits.
bool ResolveSvg(const XmlTree& tree, const std::vector<CssRule>& rules, const ResolveLimits& limits,
                PlainDrawing* out, std::string* error);

}  // namespace vdplot
