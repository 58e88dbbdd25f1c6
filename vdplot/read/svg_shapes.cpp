/*
 * Builds path data in user units from the attributes of the shape elements. ShapeGeometry chooses
 * a builder by element name; lengths pass through LengthAttribute, while path data and point lists
 * are plain numbers and need no length context. Problems are collected as text for the caller to
 * report, and the result tells a shape from one that is empty, invalid or no shape at all. The
 * builders append to *out, so it must come in empty.
 */
#include "vdplot/read/svg_shapes.h"

#include <cmath>

#include "vdplot/read/svg_values.h"

namespace vdplot {

// Reads a length attribute in user units. A missing or unreadable one gives `fallback`
// unconverted, and only the unreadable one is reported; callers pass -1 where they must tell a
// missing radius from zero.
double LengthAttribute(const XmlElement& e, const char* name, char axis, const LengthContext& c,
                       double fallback, std::vector<std::string>* problems) {
  const std::string* v = XmlAttribute(e, name);
  if (v == nullptr) return fallback;
  Length l;
  if (!ParseLength(*v, &l)) {
    problems->push_back(std::string("invalid ") + name + " \"" + *v + "\" ignored");
    return fallback;
  }
  // Any axis other than 'x' and 'y' takes the diagonal measure: with 300 by 400, a radius of 10%
  // is about 35.4.
  double base = axis == 'x' ? c.width : axis == 'y' ? c.height
                                                    : std::sqrt((c.width * c.width + c.height * c.height) / 2);
  return ToUserUnits(l, base, c.font_size);
}

namespace {

ShapeResult Path(const XmlElement& e, PathData* out, std::vector<std::string>* problems) {
  const std::string* d = XmlAttribute(e, "d");
  if (d == nullptr) return ShapeResult::kEmpty;
  std::size_t error_at;
  *out = ParsePathData(*d, &error_at);
  // An error does not discard the path: the segments read before it are still drawn.
  if (error_at != std::string::npos)
    problems->push_back("bad path data at offset " + std::to_string(error_at) + ": drawn up to there");
  return out->segments.empty() ? ShapeResult::kEmpty : ShapeResult::kShape;
}

ShapeResult Points(const XmlElement& e, bool close, PathData* out, std::vector<std::string>* problems) {
  const std::string* text = XmlAttribute(e, "points");
  if (text == nullptr) return ShapeResult::kEmpty;
  NumberScanner s{text->c_str()};
  double x, y;
  // Takes the numbers in pairs. "0,0 5,5 10" gives two points and a warning about the 10.
  while (s.Next(&x)) {
    if (!s.Next(&y)) {
      problems->push_back("an odd number of coordinates in points: the last one ignored");
      break;
    }
    if (out->segments.empty()) out->MoveTo({x, y});
    else out->LineTo({x, y});
  }
  // Reached without the end of the text when something is no number; the second test keeps an odd
  // count from being reported twice.
  if (!s.AtEnd() && problems->empty()) problems->push_back("bad points: drawn up to the error");
  if (out->segments.empty()) return ShapeResult::kEmpty;
  if (close) out->Close();
  return ShapeResult::kShape;
}

// An ellipse as four quarter arcs, clockwise from its right.
void Ellipse(double cx, double cy, double rx, double ry, PathData* out) {
  // Cut into quarters because an arc that ends where it starts draws nothing, so one arc cannot
  // make the full round.
  out->MoveTo({cx + rx, cy});
  out->ArcTo(rx, ry, 0, false, true, {cx, cy + ry});
  out->ArcTo(rx, ry, 0, false, true, {cx - rx, cy});
  out->ArcTo(rx, ry, 0, false, true, {cx, cy - ry});
  out->ArcTo(rx, ry, 0, false, true, {cx + rx, cy});
  out->Close();
}

ShapeResult Rect(const XmlElement& e, const LengthContext& c, PathData* out, std::vector<std::string>* problems) {
  double x = LengthAttribute(e, "x", 'x', c, 0, problems), y = LengthAttribute(e, "y", 'y', c, 0, problems);
  double w = LengthAttribute(e, "width", 'x', c, 0, problems), h = LengthAttribute(e, "height", 'y', c, 0, problems);
  // -1 stands for a radius not given.
  double rx = LengthAttribute(e, "rx", 'x', c, -1, problems), ry = LengthAttribute(e, "ry", 'y', c, -1, problems);
  if (w < 0 || h < 0) {
    problems->push_back("a negative width or height: the rect is left out");
    return ShapeResult::kInvalid;
  }
  if (w == 0 || h == 0) return ShapeResult::kEmpty;
  // A missing radius takes the other's value before both are limited to half the side. For 20 by
  // 10 with only rx = 8, ry becomes 8 and then 5, while rx stays 8. With neither given, both end
  // at 0.
  if (rx < 0) rx = ry;
  if (ry < 0) ry = rx;
  rx = std::max(0.0, std::min(rx, w / 2));
  ry = std::max(0.0, std::min(ry, h / 2));
  out->MoveTo({x + rx, y});
  out->LineTo({x + w - rx, y});
  // With both radii 0 the lines meet in the corners, and the arcs are left out.
  if (rx > 0 && ry > 0) out->ArcTo(rx, ry, 0, false, true, {x + w, y + ry});
  out->LineTo({x + w, y + h - ry});
  if (rx > 0 && ry > 0) out->ArcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
  out->LineTo({x + rx, y + h});
  if (rx > 0 && ry > 0) out->ArcTo(rx, ry, 0, false, true, {x, y + h - ry});
  out->LineTo({x, y + ry});
  if (rx > 0 && ry > 0) out->ArcTo(rx, ry, 0, false, true, {x + rx, y});
  out->Close();
  return ShapeResult::kShape;
}

ShapeResult Round(const XmlElement& e, bool circle, const LengthContext& c, PathData* out,
                  std::vector<std::string>* problems) {
  double cx = LengthAttribute(e, "cx", 'x', c, 0, problems), cy = LengthAttribute(e, "cy", 'y', c, 0, problems);
  double rx, ry;
  if (circle) {
    rx = ry = LengthAttribute(e, "r", 'o', c, 0, problems);
  } else {
    rx = LengthAttribute(e, "rx", 'x', c, -1, problems);
    ry = LengthAttribute(e, "ry", 'y', c, -1, problems);
    if (rx < 0 && ry >= 0) rx = ry;  // auto: the other radius
    if (ry < 0 && rx >= 0) ry = rx;
    // Without either attribute the ellipse is merely empty; this keeps the -1 placeholders from
    // being reported below as negative radii.
    if (rx < 0 && ry < 0 && XmlAttribute(e, "rx") == nullptr && XmlAttribute(e, "ry") == nullptr) rx = ry = 0;
  }
  if (rx < 0 || ry < 0) {
    problems->push_back("a negative radius: the shape is left out");
    return ShapeResult::kInvalid;
  }
  if (rx == 0 || ry == 0) return ShapeResult::kEmpty;
  Ellipse(cx, cy, rx, ry, out);
  return ShapeResult::kShape;
}

}  // namespace

ShapeResult ShapeGeometry(const XmlElement& e, const LengthContext& c, PathData* out,
                          std::vector<std::string>* problems) {
  if (e.name == "path") return Path(e, out, problems);
  if (e.name == "rect") return Rect(e, c, out, problems);
  if (e.name == "circle") return Round(e, true, c, out, problems);
  if (e.name == "ellipse") return Round(e, false, c, out, problems);
  if (e.name == "polyline") return Points(e, false, out, problems);
  if (e.name == "polygon") return Points(e, true, out, problems);
  if (e.name == "line") {
    // A line counts as a shape even when its ends coincide, so it still reaches the markers.
    out->MoveTo({LengthAttribute(e, "x1", 'x', c, 0, problems), LengthAttribute(e, "y1", 'y', c, 0, problems)});
    out->LineTo({LengthAttribute(e, "x2", 'x', c, 0, problems), LengthAttribute(e, "y2", 'y', c, 0, problems)});
    return ShapeResult::kShape;
  }
  return ShapeResult::kNotAShape;
}

}  // namespace vdplot
