/*
 * Works out the viewports of the root, of nested svg and symbol elements, and of markers. Each
 * function first settles a size from attributes and defaults, then calls Show, which fills in the
 * matrix for the content and the dimensions that percentages inside refer to. Those dimensions are
 * the parent context for the next viewport inward, so outer viewports have to be worked out first.
 * Values that cannot be used are described in *problems and replaced by a default, or the element
 * is left out by returning false.
 */
#include "vdplot/read/svg_viewports.h"

namespace vdplot {

namespace {

// viewBox and preserveAspectRatio of e into a viewport of w by h at x, y.
void Show(const XmlElement& e, double x, double y, double w, double h, Viewport* out,
          std::vector<std::string>* problems) {
  out->x = x, out->y = y, out->width = w, out->height = h;
  ViewBox box;
  AspectRatio ratio;
  const std::string* vb = XmlAttribute(e, "viewBox");
  const std::string* par = XmlAttribute(e, "preserveAspectRatio");
  if (par != nullptr && !ParseAspectRatio(*par, &ratio)) {
    problems->push_back("invalid preserveAspectRatio \"" + *par + "\" ignored");
    ratio = AspectRatio();
  }
  bool has_box = vb != nullptr && ParseViewBox(*vb, &box);
  if (vb != nullptr && !has_box) problems->push_back("invalid viewBox \"" + *vb + "\" ignored");
  if (has_box) {
    out->content = ViewBoxMatrix(box, ratio, x, y, w, h);
    // Content is drawn in the box's units, so percentages have to be taken of the box: with a
    // viewBox 10 wide in a viewport 200 wide, 50% is 5 units, which the matrix scales to 100.
    out->lengths.width = box.width;
    out->lengths.height = box.height;
  } else {
    out->content = Translation(x, y);
    out->lengths.width = w;
    out->lengths.height = h;
  }
}

// An absolute length of the root, or a negative number when absent or in %.
double RootLength(const XmlElement& e, const char* name, std::vector<std::string>* problems) {
  const std::string* v = XmlAttribute(e, name);
  if (v == nullptr) return -1;
  Length l;
  if (!ParseLength(*v, &l) || l.value < 0) {
    problems->push_back(std::string("invalid ") + name + " \"" + *v + "\" ignored");
    return -1;
  }
  // A percentage counts as absent, since the root has no viewport around it to measure against; em
  // is taken at 16.
  return l.unit == LengthUnit::kPercent ? -1 : ToUserUnits(l, 0, 16);
}

}  // namespace

Viewport RootViewport(const XmlElement& root, bool* known_height, std::vector<std::string>* problems) {
  double w = RootLength(root, "width", problems), h = RootLength(root, "height", problems);
  ViewBox box;
  const std::string* vb = XmlAttribute(root, "viewBox");
  // A bad viewBox is not reported here, because Show reads it again below and reports it once.
  if (vb != nullptr && ParseViewBox(*vb, &box)) {
    if (w < 0 && h < 0) w = box.width, h = box.height;
    else if (w < 0) w = h * box.width / box.height;
    else if (h < 0) h = w * box.height / box.width;
    *known_height = true;
  } else {
    *known_height = h >= 0;
  }
  Viewport v;
  // 100 stands in for an unknown side so that percentages have something to refer to. The size is
  // set back to 0 only after Show, which writes it, and lengths keeps the 100.
  Show(root, 0, 0, w < 0 ? 100 : w, h < 0 ? 100 : h, &v, problems);
  if (h < 0) v.height = 0;
  if (w < 0) v.width = 0;
  return v;
}

bool InnerViewport(const XmlElement& e, const XmlElement* use, const LengthContext& parent, Viewport* out,
                   std::vector<std::string>* problems) {
  const bool symbol = e.name == "symbol";
  double x = symbol ? 0 : LengthAttribute(e, "x", 'x', parent, 0, problems);
  double y = symbol ? 0 : LengthAttribute(e, "y", 'y', parent, 0, problems);
  double w = LengthAttribute(e, "width", 'x', parent, parent.width, problems);
  double h = LengthAttribute(e, "height", 'y', parent, parent.height, problems);
  // A symbol's own width and height do not count; it fills the parent unless the use element below
  // gives a size.
  if (symbol) w = parent.width, h = parent.height;
  if (use != nullptr) {
    // The size so far is the fallback: a nested svg of width 50 becomes 80 under a use of width 80
    // and stays 50 if the use has none.
    w = LengthAttribute(*use, "width", 'x', parent, w, problems);
    h = LengthAttribute(*use, "height", 'y', parent, h, problems);
  }
  if (w < 0 || h < 0) {
    problems->push_back("a negative width or height: left out");
    return false;
  }
  // Zero means there is nothing to draw, so unlike a negative size it is not reported.
  if (w == 0 || h == 0) return false;
  Show(e, x, y, w, h, out, problems);
  // Show leaves the font size alone, so it is passed on here for em lengths inside.
  out->lengths.font_size = parent.font_size;
  return true;
}

bool MarkerViewport(const XmlElement& marker, const MarkerVertex& vertex, bool at_start, double stroke_width,
                    Viewport* out, Matrix* clip, std::vector<std::string>* problems) {
  LengthContext none;
  double w = LengthAttribute(marker, "markerWidth", 'x', none, 3, problems);
  double h = LengthAttribute(marker, "markerHeight", 'y', none, 3, problems);
  if (w <= 0 || h <= 0) return false;
  double angle = 0;
  const std::string* orient = XmlAttribute(marker, "orient");
  if (orient != nullptr && *orient == "auto") angle = vertex.angle;
  else if (orient != nullptr && *orient == "auto-start-reverse") angle = vertex.angle + (at_start ? 180 : 0);
  else if (orient != nullptr) {
    std::string o = *orient;
    if (o.size() > 3 && o.compare(o.size() - 3, 3, "deg") == 0) o.resize(o.size() - 3);
    // ParseNumber may have stored the leading number of a text such as "45x" before refusing it,
    // hence the reset to 0.
    if (!ParseNumber(o, &angle)) problems->push_back("invalid orient \"" + *orient + "\" ignored"), angle = 0;
  }
  const std::string* units = XmlAttribute(marker, "markerUnits");
  double scale = units != nullptr && *units == "userSpaceOnUse" ? 1 : stroke_width;
  Show(marker, 0, 0, w, h, out, problems);
  // refX and refY are in the marker's content units, so they go through the viewBox matrix, which
  // has to happen before content is replaced below. With a 10 by 10 box in the default 3 by 3
  // viewport, refX 5 becomes 1.5.
  Point ref = Apply(out->content, {LengthAttribute(marker, "refX", 'x', out->lengths, 0, problems),
                                   LengthAttribute(marker, "refY", 'y', out->lengths, 0, problems)});
  // Scaled first, then turned, then moved to the vertex. The shift by ref is put before all three,
  // so the reference point lands exactly on the vertex.
  Matrix place = Multiply(Translation(vertex.at.x, vertex.at.y), Multiply(Rotation(angle), Scaling(scale, scale)));
  *clip = Multiply(place, Translation(-ref.x, -ref.y));
  // *clip maps the marker's viewport rectangle, 0, 0, w, h, to the path's space, and content adds
  // the viewBox step in front. The width and height in *out therefore belong with *clip, not with
  // content.
  out->content = Multiply(*clip, out->content);
  return true;
}

}  // namespace vdplot
