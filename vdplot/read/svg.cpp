/*
 * Turns an SVG document into pen lines and filled regions. Read parses the XML, gathers the style
 * rules and has ResolveSvg make a list of plain shapes; an Emitter then takes these one at a time
 * through Shape, which picks a pen, flattens, dashes and clips. Emitter::Finish runs once after
 * the last shape, because the pens of stroked shapes' fills, and the height when the page gives
 * none, depend on all the lines. Everything up to that point is in millimetres with y down.
 * ReadSvgShapes stops before Finish and hands back the lines shape by shape.
 */
#include "vdplot/read/svg.h"

#include "vdplot/read/dashes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "vdplot/model/palette.h"
#include "vdplot/read/css.h"
#include "vdplot/read/path_data.h"
#include "vdplot/read/svg_clip.h"
#include "vdplot/read/svg_resolve.h"
#include "vdplot/read/xml_tree.h"

namespace vdplot {

namespace {

constexpr std::size_t kMaxElements = 2000000;
constexpr int kMaxDepth = 512;
constexpr double kMaxClipWork = 4e8;
constexpr std::size_t kShownWarnings = 20;

// A line for the pen, on the page in millimetres, y down.
struct PenLine {
  int32_t pen;
  Polyline line;
  std::size_t shape;  // the painted shape it comes from
};

// Twice the signed area of a closed ring.
double Area(const Polyline& ring) {
  double a = 0;
  const std::vector<Point>& v = ring.points;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point& p = v[i];
    const Point& q = v[(i + 1) % v.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

// The rings of a region that cover something: a subpath that is a line paints nothing.
void DropEmptyRings(std::vector<Polyline>* rings) {
  rings->erase(std::remove_if(rings->begin(), rings->end(), [](const Polyline& r) {
                 double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
                 for (const Point& p : r.points)
                   x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                 double size = std::max(x1 - x0, y1 - y0);
                 // Measured against the ring's own size, so small shapes are not lost: a ring 100
                 // mm across goes when Area gives 1e-5 or less. The equality drops a ring of no
                 // size at all.
                 return std::fabs(Area(r)) <= 1e-9 * size * size;
               }),
               rings->end());
}

uint64_t CountPoints(const std::vector<Polyline>& lines) {
  uint64_t n = 0;
  for (const Polyline& l : lines) n += l.points.size();
  return n;
}

// Collects the results for one document. regions, region_rings, region_shapes and region_fills run
// in step, one entry per region, and stroked has one per shape drawn. The references are borrowed
// and must outlive the emitter.
struct Emitter {
  Emitter(const std::string& n, const SvgOptions& o, const PlainDrawing& p, Drawing* d)
      : name(n), options(o), plain(p), drawing(d) {}
  const std::string& name;
  const SvgOptions& options;
  const PlainDrawing& plain;
  Drawing* drawing;
  PointBudget budget;
  std::vector<PenLine> lines;
  std::vector<Region> regions;       // their rings' points still in mm, y down, as x, y * 1000
  std::vector<std::vector<Polyline>> region_rings;
  std::vector<std::size_t> region_shapes;  // the shape each region is the fill of
  // A stroked shape's fill colour, its pen chosen after every stroke's so
  // that the strokes' pens stay as they are; empty key: the pen is known.
  std::vector<std::pair<std::string, long>> region_fills;
  std::map<int, std::vector<ClipShape>> clip_regions;
  std::map<std::string, int32_t> colour_pens;
  std::map<int, int32_t> layer_pens;
  std::vector<bool> pen_taken = std::vector<bool>(kMaxPen + 1, false);
  bool warned_clip = false;
  std::size_t shapes_drawn = 0;
  std::vector<bool> stroked;  // of each shape drawn

  // Hands out the lowest free pen from 1 upwards. Once all are taken, kMaxPen is shared by
  // whatever comes after.
  int32_t FreePen() {
    for (int32_t p = 1; p <= kMaxPen; ++p)
      if (!pen_taken[p]) return pen_taken[p] = true, p;
    return kMaxPen;
  }

  int32_t ColourPen(const std::string& key, long rgb) {
    auto it = colour_pens.find(key);
    if (it != colour_pens.end()) return it->second;
    // A palette colour keeps its own number only while that pen is free; the first to ask has it.
    int32_t pen = rgb >= 0 ? PaletteIndexOf(static_cast<uint32_t>(rgb)) : -1;
    if (pen < 0 || pen_taken[pen]) pen = FreePen();
    pen_taken[pen] = true;
    return colour_pens[key] = pen;
  }

  int32_t LayerPen(int layer) {
    auto it = layer_pens.find(layer);
    if (it != layer_pens.end()) return it->second;
    const std::string& label = plain.layers[static_cast<std::size_t>(layer)];
    int n = 0;
    char rest = 0;
    int32_t pen;
    // sscanf gives 1 only when nothing follows the number: "pen 3" passes, "pen 3b" gives 2 and
    // takes a free pen, as does a second layer called "pen 3".
    if (std::sscanf(label.c_str(), "pen %d%c", &n, &rest) == 1 && n >= 0 && n <= kMaxPen && !pen_taken[n]) pen = n;
    else pen = FreePen();
    pen_taken[pen] = true;
    return layer_pens[layer] = pen;
  }

  // The clip's region, its own clip aside, flattened on the page.
  const std::vector<ClipShape>& ClipRegion(int clip, bool* ok) {
    auto it = clip_regions.find(clip);
    if (it != clip_regions.end()) return it->second;
    // The empty entry is made first and filled in place; std::map keeps the reference good when
    // further clips are added. If the budget runs out midway the entry stays incomplete, but Shape
    // then fails and the reading ends.
    std::vector<ClipShape>& region = clip_regions[clip];
    for (const PlainClip::Part& part : plain.clips[static_cast<std::size_t>(clip)].parts) {
      ClipShape s;
      s.rule = part.rule;
      *ok = *ok && FlattenPath(part.path, part.matrix, options.tolerance_mm, true, &budget, &s.rings);
      region.push_back(std::move(s));
    }
    return region;
  }

  bool Clip(int clip, std::vector<Polyline>* out) {
    bool ok = true;
    // Each clip in the parent chain cuts what the one before left, which intersects them. A clip
    // with no parts hides everything, and the walk stops once no line remains.
    for (; clip >= 0 && !out->empty(); clip = plain.clips[static_cast<std::size_t>(clip)].parent) {
      const std::vector<ClipShape>& region = ClipRegion(clip, &ok);
      if (region.empty()) out->clear();
      else if (!ClipLines(region, out, kMaxClipWork) && !warned_clip) {
        drawing->warnings.push_back(name + ": a clip path too large to apply: its lines are drawn whole");
        warned_clip = true;
      }
    }
    return ok;
  }

  bool Shape(const PlainShape& s);
  bool Dash(const PlainShape& s, std::vector<Polyline>* paths);
  bool Finish(std::string* error);
};

bool Emitter::Shape(const PlainShape& s) {
  // Left before a pen is picked, so a skipped shape uses up neither a pen nor a shape index.
  if (!s.stroked && options.strokes_only) return true;
  int32_t pen = s.layer >= 0 ? LayerPen(s.layer)
                : s.stroked ? ColourPen(s.stroke_key, s.stroke_rgb) : ColourPen(s.fill_key, s.fill_rgb);
  std::vector<Polyline> drawn, rings;
  if (s.filled) {
    if (!FlattenPath(s.path, s.matrix, options.tolerance_mm, true, &budget, &rings)) return false;
    DropEmptyRings(&rings);
    if (!rings.empty()) {
      regions.push_back({pen, s.fill_rule, {}});
      // Outside layers a stroked shape's fill needs a pen of its own, so its key waits for Finish;
      // the region holds the stroke's pen until then.
      region_fills.push_back(s.layer < 0 && s.stroked ? std::make_pair(s.fill_key, s.fill_rgb)
                                                      : std::make_pair(std::string(), -1L));
      region_rings.push_back(rings);
      region_shapes.push_back(shapes_drawn);
    }
  }
  if (s.stroked) {
    if (!FlattenPath(s.path, s.matrix, options.tolerance_mm, false, &budget, &drawn)) return false;
    if (!s.dashes.empty() && !Dash(s, &drawn)) return false;
  } else {
    drawn = rings;
    // The outline now stands both in region_rings and in the lines, so its points are counted
    // again.
    if (!budget.Take(CountPoints(drawn))) return false;
  }
  // Clipping comes after dashing, so a clip does not shift the pattern along the path.
  if (!Clip(s.clip, &drawn)) return false;
  for (Polyline& l : drawn) lines.push_back({pen, std::move(l), shapes_drawn});
  ++shapes_drawn;
  stroked.push_back(s.stroked);
  return true;
}

// The stroke's dashes along each subpath, on the page: the pattern
// stretched as the shape's matrix stretches lengths.
bool Emitter::Dash(const PlainShape& s, std::vector<Polyline>* paths) {
  const double stretch = Stretch(s.matrix);
  std::vector<double> pattern;
  for (double d : s.dashes) pattern.push_back(d * stretch);
  Dasher dasher(pattern, s.dash_offset * stretch);
  if (dasher.Solid()) return true;
  std::vector<Polyline> out;
  for (const Polyline& line : *paths) {
    dasher.Restart();
    Polyline piece;
    for (std::size_t i = 1; i < line.points.size(); ++i)
      dasher.Walk(line.points[i - 1], line.points[i], [&](Point a, Point b, bool drawn) {
        if (!drawn) {
          // A gap ends the piece; a drawn stretch that goes round a vertex stays in one piece,
          // since Walk is called for each edge with the same piece.
          if (piece.points.size() >= 2) out.push_back(std::move(piece));
          piece = Polyline();
          return;
        }
        if (piece.points.empty()) piece.points.push_back(a);
        piece.points.push_back(b);
      });
    if (piece.points.size() >= 2) out.push_back(std::move(piece));
    // Every piece has at least two points, so more pieces than the limit cannot fit; testing here
    // stops a very fine pattern before it fills memory.
    if (out.size() > budget.limit) return false;
  }
  if (!budget.Take(CountPoints(out))) return false;
  paths->swap(out);
  return true;
}

// Into the drawing, y up: from the page's height, or when the page gives
// none, from the drawing's lowest point.
bool Emitter::Finish(std::string* error) {
  double height = plain.height_mm;
  if (!plain.known_height) {
    height = 0;
    bool first = true;
    // With y running down, the lowest point has the largest y, and it lands on 0.
    for (const PenLine& l : lines)
      for (const Point& p : l.line.points) height = first ? p.y : std::max(height, p.y), first = false;
  }
  auto convert = [&](Point p, int32_t* x, int32_t* y) {
    if (ToMicrometres(p.x, x) && ToMicrometres(height - p.y, y)) return true;
    *error = name + ": coordinate out of range";
    return false;
  };
  int32_t pen_now = -1;
  std::vector<std::size_t> shape_start;  // where each shape's commands begin
  // Lines come in shape order. The start is noted before AddPen, so a pen change belongs to the
  // shape that needs it; a shape with no lines left gets the same start as the next one.
  for (const PenLine& l : lines) {
    while (shape_start.size() <= l.shape) shape_start.push_back(drawing->commands.size());
    if (l.pen != pen_now) AddPen(drawing, l.pen);
    pen_now = l.pen;
    for (std::size_t i = 0; i < l.line.points.size(); ++i) {
      int32_t x, y;
      if (!convert(l.line.points[i], &x, &y)) return false;
      AddPoint(drawing, i > 0, x, y);
    }
  }
  while (shape_start.size() <= shapes_drawn) shape_start.push_back(drawing->commands.size());
  // shape_start now has one entry more than there are shapes, so shape + 1 is valid for the last.
  for (std::size_t k = 0; k < regions.size(); ++k) {
    Region& r = regions[k];
    if (!region_fills[k].first.empty()) r.pen = ColourPen(region_fills[k].first, region_fills[k].second);
    const std::size_t shape = region_shapes[k];
    r.place = shape_start[shape];
    // A stroked shape has no outline of its fill among its commands, so the range is empty; for a
    // fill alone it spans the shape's commands.
    r.outline_end = stroked[shape] ? r.place : shape_start[shape + 1];
    for (const Polyline& ring : region_rings[k]) {
      std::vector<RegionPoint> points;
      for (const Point& p : ring.points) {
        RegionPoint q;
        if (!convert(p, &q.x, &q.y)) return false;
        points.push_back(q);
      }
      r.rings.push_back(std::move(points));
    }
    drawing->regions.push_back(std::move(r));
  }
  return true;
}

std::vector<CssRule> StyleSheets(const std::string& name, const XmlTree& tree, Drawing* drawing) {
  std::vector<CssRule> rules;
  for (const XmlElement& e : tree.elements) {
    if (e.name != "style") continue;
    const std::string* type = XmlAttribute(e, "type");
    if (type != nullptr && !type->empty() && *type != "text/css") continue;
    int dropped = ParseCssSheet(e.text, &rules);
    if (dropped > 0)
      drawing->warnings.push_back(name + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
                                  std::to_string(dropped) + " style rules with selectors not read are ignored");
  }
  return rules;
}


// The document read into the drawing, or with `shapes`, its lines there
// shape by shape.
bool Read(const std::string& name, const std::string& text, const SvgOptions& options, Drawing* drawing,
          std::vector<SvgDrawnShape>* shapes, std::string* error) {
  XmlTree tree;
  if (!ReadXmlTree(name, text, kMaxElements, kMaxDepth, &tree, error)) return false;
  // Gathered from the whole tree before resolving, so a style element after the shapes it styles
  // still counts.
  std::vector<CssRule> rules = StyleSheets(name, tree, drawing);
  PlainDrawing plain;
  if (!ResolveSvg(tree, rules, ResolveLimits(), &plain, error)) {
    *error = name + ": " + *error;
    return false;
  }
  // Each fault once (an element used again says it again), the first ones
  // shown, then their count.
  std::set<std::string> seen;
  plain.warnings.erase(std::remove_if(plain.warnings.begin(), plain.warnings.end(),
                                      [&](const std::string& w) { return !seen.insert(w).second; }),
                       plain.warnings.end());
  const std::size_t shown = std::min(plain.warnings.size(), kShownWarnings);
  // Twenty-five distinct warnings give 20 lines and then a line saying 25 warnings, 5 not shown.
  for (std::size_t k = 0; k < shown; ++k) drawing->warnings.push_back(name + ":" + plain.warnings[k]);
  if (plain.warnings.size() > 1)
    drawing->warnings.push_back(name + ": " + std::to_string(plain.warnings.size()) + " warnings" +
                                (shown < plain.warnings.size()
                                     ? " (" + std::to_string(plain.warnings.size() - shown) + " not shown)"
                                     : std::string()));
  if (plain.texts > 0)
    drawing->warnings.push_back(name + ": " + std::to_string(plain.texts) +
                                (plain.texts == 1 ? " text element is" : " text elements are") +
                                " not drawn (convert text to paths to draw it)");
  Emitter emitter(name, options, plain, drawing);
  emitter.budget.limit = drawing->max_points;
  for (const PlainShape& s : plain.shapes)
    if (!emitter.Shape(s)) {
      *error = name + ": " + OverBudget(*drawing);
      return false;
    }
  // Tested on the lines, after clipping and the dropping of one-point subpaths, so a document
  // whose every shape vanishes is an error too.
  if (emitter.lines.empty()) {
    *error = name + (options.strokes_only && !plain.shapes.empty() ? ": nothing stroked to draw"
                                                                   : ": nothing to draw");
    return false;
  }
  if (shapes == nullptr) return emitter.Finish(error);
  // The vector should come in empty, since lines are appended to what it holds. A shape clipped
  // away keeps its entry, with no lines.
  shapes->resize(emitter.shapes_drawn);
  for (std::size_t k = 0; k < shapes->size(); ++k) (*shapes)[k].stroked = emitter.stroked[k];
  for (PenLine& l : emitter.lines) (*shapes)[l.shape].lines.push_back(std::move(l.line));
  return true;
}

}  // namespace

bool ReadSvg(const std::string& name, const std::string& text, const SvgOptions& options,
             Drawing* drawing, std::string* error) {
  return Read(name, text, options, drawing, nullptr, error);
}

bool ReadSvgShapes(const std::string& name, const std::string& text, const SvgOptions& options,
                   std::vector<SvgDrawnShape>* shapes, std::string* error) {
  // Supplies the point limit and takes the warnings, which are gone on return.
  Drawing drawing;
  return Read(name, text, options, &drawing, shapes, error);
}

bool ReadSvg(const std::string& name, const std::string& text, double tolerance_mm, Drawing* drawing,
             std::string* error) {
  SvgOptions options;
  options.tolerance_mm = tolerance_mm;
  return ReadSvg(name, text, options, drawing, error);
}

}  // namespace vdplot
