// SVG as the world writes it, read into a drawing: the geometry a
// conforming renderer paints, as lines for the pen, in millimetres on the
// page; the filled regions kept beside them.
#pragma once

#include <string>

#include "vdplot/model/drawing.h"
#include "vdplot/read/path_data.h"

namespace vdplot {

struct SvgOptions {
  double tolerance_mm = 0.05;  // curves become lines within it
  bool strokes_only = false;   // leave out the shapes that are only filled
};

// A stroked shape is drawn as its path in its stroke colour's pen, a shape
// only filled as the closed outline of its region in its fill colour's pen.
// Each top-level Inkscape layer is a pen ("pen N" layers keep N); outside
// layers each colour is one (a palette colour keeps its number). What a
// renderer passes over (a bad value, a bad path after its error) is a
// warning "FILE:LINE:COLUMN: what". False with *error for a document that is
// not well-formed, that expands past its bounds, or that draws nothing.
bool ReadSvg(const std::string& name, const std::string& text, const SvgOptions& options,
             Drawing* drawing, std::string* error);
bool ReadSvg(const std::string& name, const std::string& text, double tolerance_mm,
             Drawing* drawing, std::string* error);

// The lines of each painted shape apart, in millimetres on the page, y down,
// as ReadSvg draws them: for comparing with what other renderers paint.
struct SvgDrawnShape {
  bool stroked = false;
  std::vector<Polyline> lines;
};
bool ReadSvgShapes(const std::string& name, const std::string& text, const SvgOptions& options,
                   std::vector<SvgDrawnShape>* shapes, std::string* error);

}  // namespace vdplot
