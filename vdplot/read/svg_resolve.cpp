/*
 * Walks the element tree from the root, handing a Context down, and appends shapes, clips, layers
 * and warnings to the PlainDrawing. ResolveSvg indexes the ids first, Root sets up the page, and
 * Children passes elements to Element, which leads on to Shape, Use, Viewport or back to Children.
 * Use and Markers draw their target anew at each reference; the instancing list stops cycles, and
 * two counters bound the growth. Clips are indexes into out->clips, chained by parent, and a
 * clip-path is applied after the element's content exists, because its box may be needed.
 */
#include "vdplot/read/svg_resolve.h"

#include <algorithm>
#include <map>
#include <memory>

#include "vdplot/read/svg_elements.h"
#include "vdplot/read/svg_shapes.h"
#include "vdplot/read/svg_style.h"
#include "vdplot/read/svg_values.h"
#include "vdplot/read/svg_viewports.h"

namespace vdplot {

namespace {

// What an element hands to its children. Each level changes its own copy, so siblings do not see
// each other's changes; clip and layer are indexes into the drawing's lists, with -1 for none.
struct Context {
  Matrix m;  // the user units to the page
  SvgStyle style;
  LengthContext lengths;
  int clip = -1;
  int layer = -1;
};

// The inverse, or the identity when the matrix flattens the plane and has none. For a scale of 2
// moved by 10 in x, it scales by 0.5 and moves by -5, so 14 goes back to 2.
Matrix Inverse(const Matrix& m) {
  double det = m.a * m.d - m.b * m.c;
  if (det == 0) return Matrix();
  return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

// The state of one resolution. It refers to the tree, rules, drawing and error text without owning
// them, so they must outlive it. Once failed is set it stays set, and Element then returns at
// once, which ends the walk.
struct Resolver {
  Resolver(const XmlTree& t, const std::vector<CssRule>& r, const ResolveLimits& l, PlainDrawing* o, std::string* e)
      : tree(t), rules(r), limits(l), out(o), error(e) {}
  const XmlTree& tree;
  const std::vector<CssRule>& rules;
  ResolveLimits limits;
  PlainDrawing* out;
  std::string* error;
  std::map<std::string, int> ids;
  std::map<int, std::unique_ptr<DeclaredStyle>> cascaded;
  std::map<int, std::unique_ptr<SvgStyle>> document_styles;
  std::vector<int> instancing;  // the elements being instanced by use, markers or clips
  std::size_t instances = 0, segments = 0;
  bool failed = false, warned_filters = false, warned_masks = false, warned_images = false;

  const XmlElement& At(int i) const { return tree.elements[static_cast<std::size_t>(i)]; }

  void Warn(int element, const std::string& what) {
    const XmlElement& e = At(element);
    out->warnings.push_back(std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + what);
  }
  void WarnAll(int element, const std::vector<std::string>& problems, const std::string& prefix = "") {
    for (const std::string& p : problems) Warn(element, prefix + p);
  }

  // Kept per element, because the cascade does not depend on where the element is drawn; an
  // element used many times is cascaded once and then computed against each parent.
  const DeclaredStyle& Cascaded(int i) {
    auto& slot = cascaded[i];
    if (!slot) slot = std::make_unique<DeclaredStyle>(CascadeStyle(tree, rules, i));
    return *slot;
  }

  // The style for the place where the element is being drawn, which under a use differs from its
  // place in the document. Invalid values are reported on each call.
  SvgStyle StyleFrom(const SvgStyle& parent, int i) {
    std::vector<std::string> invalid;
    SvgStyle s = ComputeStyle(parent, Cascaded(i), &invalid);
    for (const std::string& v : invalid) Warn(i, "invalid " + v + " ignored");
    return s;
  }

  // The style an element has where it stands in the document (for markers
  // and clip paths, which inherit from there).
  const SvgStyle& DocumentStyle(int i) {
    // The recursion below adds other entries to the map while this reference is held; that works
    // because inserting into a std::map leaves references to its elements valid.
    auto& slot = document_styles[i];
    if (!slot) {
      SvgStyle parent = At(i).parent >= 0 ? DocumentStyle(At(i).parent) : SvgStyle();
      // Invalid values found on this path are dropped without a warning.
      std::vector<std::string> ignored;
      slot = std::make_unique<SvgStyle>(ComputeStyle(parent, Cascaded(i), &ignored));
    }
    return *slot;
  }

  int Find(const std::string& id) const {
    auto it = ids.find(id);
    return it == ids.end() ? -1 : it->second;
  }

  // Segments made; false (and the resolution fails) past the limit.
  bool CountSegments(std::size_t n) {
    segments += n;
    if (segments <= limits.max_segments) return true;
    // Only the first failure writes the message, so a later limit cannot replace it.
    if (!failed) *error = "more than " + std::to_string(limits.max_segments) + " path segments to draw";
    failed = true;
    return false;
  }

  // One more element made; false (and the resolution fails) past the limit.
  bool Count() {
    if (++instances <= limits.max_instances) return true;
    if (!failed) *error = "more than " + std::to_string(limits.max_instances) + " elements to draw, use and markers counted";
    failed = true;
    return false;
  }

  // Puts element on the instancing list, or warns at the referring element `at` and returns false.
  // After true the caller must pop the list once its content is made; after false it must not, as
  // nothing was added.
  bool Entering(int element, int at) {
    if (std::find(instancing.begin(), instancing.end(), element) != instancing.end()) {
      Warn(at, "a reference to itself is left out");
      return false;
    }
    if (static_cast<int>(instancing.size()) >= limits.max_use_depth) {
      Warn(at, "references nested too deep are left out");
      return false;
    }
    instancing.push_back(element);
    return true;
  }

  bool LocalMatrix(int i, const Context& c, Matrix* local);
  void Element(int i, const Context& parent);
  void Children(int i, const Context& c);
  void Use(int i, const Context& c);
  void Viewport(int i, const XmlElement* use, const Context& c);
  void Shape(int i, const Context& c);
  bool ShapePaints(int i, const Context& c, PlainShape* shape);
  void Markers(int i, const PathData& path, const Context& c);
  void ClipContent(int i, std::size_t first_shape, std::size_t first_clip, Context* c);
  int MakeClip(int i, int clip_element, const Matrix& m, const Matrix& box_matrix, int parent);
  void ClipPart(int child, const Matrix& m, PlainClip* clip);
  int RectClip(const Matrix& m, double x, double y, double w, double h, int parent);
  void Root();
};


// transform, about transform-origin. False (ignored, with a warning) when it cannot be read.
bool Resolver::LocalMatrix(int i, const Context& c, Matrix* local) {
  const XmlElement& e = At(i);
  *local = Matrix();
  const std::string* t = XmlAttribute(e, "transform");
  // Without a transform the origin does not matter: moving there and back cancels out.
  if (t == nullptr) return true;
  if (!ParseTransform(*t, local)) {
    Warn(i, "invalid transform \"" + *t + "\" ignored");
    *local = Matrix();
    return false;
  }
  // Moves the origin to zero, transforms, and moves back. With scale(2) about (10,10), that point
  // stays put and (11,10) goes to (12,10).
  if (const std::string* origin = XmlAttribute(e, "transform-origin")) {
    Point o;
    if (!ParseTransformOrigin(*origin, c.lengths.width, c.lengths.height, c.style.font_size, &o))
      Warn(i, "invalid transform-origin \"" + *origin + "\" ignored");
    *local = Multiply(Translation(o.x, o.y), Multiply(*local, Translation(-o.x, -o.y)));
  }
  return true;
}

void Resolver::Element(int i, const Context& parent) {
  const XmlElement& e = At(i);
  // Conditions are tested before the element is counted or styled, so what is left out here costs
  // nothing against the limits.
  if (failed || NeverDrawn(e.name) || !ConditionsHold(e)) return;
  if (e.name == "text" || e.name == "flowRoot") {  // flowRoot: Inkscape's flowed text
    ++out->texts;
    return;
  }
  if (e.name == "image" || e.name == "foreignObject") {
    if (!warned_images) Warn(i, "images and foreign objects are not drawn");
    warned_images = true;
    return;
  }
  if (!IsShape(e.name) && !IsContainer(e.name) && e.name != "use") return;  // unknown: not drawn
  if (!Count()) return;
  Context c = parent;
  c.style = StyleFrom(parent.style, i);
  // Hiding by display ends the whole subtree here. Visibility does not, because a child may turn
  // it on again; ShapePaints tests it for each shape.
  if (!c.style.displayed) return;
  // Set before the geometry is read, so lengths relative to the font size use the element's own
  // size and not its parent's.
  c.lengths.font_size = c.style.font_size;
  Matrix local;
  LocalMatrix(i, c, &local);
  c.m = Multiply(parent.m, local);
  // A filter paints pixels: what it paints is no line (a shadow, a glow).
  if (!c.style.filter.empty()) {
    if (!warned_filters) Warn(i, "filtered elements are not drawn: filters paint pixels, not lines");
    warned_filters = true;
    return;
  }
  if (!c.style.mask.empty() && !warned_masks) {
    Warn(i, "masks are not lines for the pen: the shapes under them are drawn whole");
    warned_masks = true;
  }
  // Opacity acts on the element with all its content, so no child can undo a zero.
  if (c.style.opacity <= 0) return;
  const std::string* mode = XmlAttribute(e, "inkscape:groupmode");
  // Only a group directly under the root opens a layer; layers nested deeper keep the index of the
  // one around them.
  if (e.name == "g" && e.parent == 0 && mode != nullptr && *mode == "layer") {
    const std::string* label = XmlAttribute(e, "inkscape:label");
    c.layer = static_cast<int>(out->layers.size());
    out->layers.push_back(label != nullptr ? *label : "");
  }
  // Marks where this element's output begins. Everything appended from here on is its content,
  // which ClipContent finds again by these two indexes.
  const std::size_t first_shape = out->shapes.size(), first_clip = out->clips.size();
  if (IsShape(e.name)) Shape(i, c);
  else if (e.name == "use") Use(i, c);
  else if (e.name == "svg") Viewport(i, nullptr, c);
  else Children(i, c);
  if (!c.style.clip_path.empty()) ClipContent(i, first_shape, first_clip, &c);
}

void Resolver::Children(int i, const Context& c) {
  const XmlElement& e = At(i);
  for (int child : e.children) {
    // A switch draws its first suitable child and ignores the rest. Text counts as suitable
    // although it is not drawn, so that it is chosen and counted instead of giving way to a later
    // alternative.
    if (e.name == "switch") {
      const XmlElement& k = At(child);
      if (!ConditionsHold(k) || NeverDrawn(k.name) || !(IsShape(k.name) || IsContainer(k.name) ||
                                                          k.name == "use" || k.name == "text"))
        continue;
      Element(child, c);
      return;
    }
    Element(child, c);
  }
}

void Resolver::Use(int i, const Context& c) {
  const XmlElement& e = At(i);
  const std::string* href = XmlAttribute(e, "xlink:href");
  // Only references within the document, written "#id", name a target.
  std::string id = href != nullptr && !href->empty() && (*href)[0] == '#' ? href->substr(1) : "";
  int target = Find(id);
  if (target < 0) {
    if (href != nullptr) Warn(i, "use of \"" + *href + "\", which is not in the document, left out");
    return;
  }
  // An ancestor that was reached directly, not through a reference, is not on the instancing list,
  // so Entering alone would let it be drawn once inside itself.
  for (int up = i; up >= 0; up = At(up).parent)
    if (up == target) return Warn(i, "a use inside what it uses is left out");
  if (!Entering(target, i)) return;
  std::vector<std::string> problems;
  Context inner = c;
  // c.m already holds the use's own transform, so x and y shift the target within it: under
  // scale(2), x = 5 moves the target by 10 of the outer units.
  inner.m = Multiply(c.m, Translation(LengthAttribute(e, "x", 'x', c.lengths, 0, &problems),
                                      LengthAttribute(e, "y", 'y', c.lengths, 0, &problems)));
  WarnAll(i, problems);
  const XmlElement& t = At(target);
  // A symbol is refused by Element, and both kinds take their size from the use, so they go to
  // Viewport directly. Counting and styling, which Element would do, are therefore done here.
  if (t.name == "symbol" || t.name == "svg") {
    if (Count()) {
      inner.style = StyleFrom(c.style, target);
      if (inner.style.displayed) Viewport(target, &e, inner);
    }
  } else {
    Element(target, inner);
  }
  instancing.pop_back();
}

void Resolver::Viewport(int i, const XmlElement* use, const Context& c) {
  std::vector<std::string> problems;
  // The qualified name is needed because the method Viewport hides the type inside this class.
  vdplot::Viewport v;
  bool shown = InnerViewport(At(i), use, c.lengths, &v, &problems);
  WarnAll(i, problems);
  if (!shown) return;
  Context inner = c;
  // The content gets the viewport's own coordinates, while the clip below is made with c.m, since
  // x, y, width and height are in the units outside it.
  inner.m = Multiply(c.m, v.content);
  inner.lengths = v.lengths;
  if (!c.style.overflow_visible) inner.clip = RectClip(c.m, v.x, v.y, v.width, v.height, c.clip);
  Children(i, inner);
}

// A viewport's clip, a hair wider than the viewport (1 um on the page) so
// that what lies on its edge is kept whole.
int Resolver::RectClip(const Matrix& m, double x, double y, double w, double h, int parent) {
  // Dividing by the stretch turns a page distance into user units: at a stretch of 0.25 the hair
  // is 0.004. The lower bound avoids a division by zero for a flattened matrix.
  double hair = 1e-3 / std::max(Stretch(m), 1e-300);
  x -= hair, y -= hair, w += 2 * hair, h += 2 * hair;
  PlainClip clip;
  clip.parent = parent;
  PlainClip::Part part{{}, m, FillRule::kNonZero};
  part.path.MoveTo({x, y});
  part.path.LineTo({x + w, y});
  part.path.LineTo({x + w, y + h});
  part.path.LineTo({x, y + h});
  part.path.Close();
  clip.parts.push_back(part);
  out->clips.push_back(clip);
  return static_cast<int>(out->clips.size()) - 1;
}

// The paint's key and colour; false when it paints nothing.
// A gradient's first stop, through the gradients it takes its stops from:
// 1 with its colour in *rgb (-1 when it cannot be read), 0 for none.
int FirstStop(const Resolver& r, int gradient, long* rgb) {
  // Goes on to the next gradient only when this one has no stop of its own. The limit of eight
  // gradients also ends a ring of references.
  for (int hop = 0; hop < 8 && gradient >= 0; ++hop) {
    for (int child : r.At(gradient).children) {
      const XmlElement& stop = r.At(child);
      if (stop.name != "stop") continue;
      // Later sources win: black, then the attribute, then the style attribute, and within that
      // the last declaration.
      std::string colour = "black";
      if (const std::string* v = XmlAttribute(stop, "stop-color")) colour = *v;
      if (const std::string* style = XmlAttribute(stop, "style"))
        for (const CssDeclaration& d : ParseCssDeclarations(*style))
          if (d.name == "stop-color") colour = d.value;
      if (!ParseColour(colour, rgb)) *rgb = -1;
      return 1;
    }
    const std::string* href = XmlAttribute(r.At(gradient), "xlink:href");
    gradient = href != nullptr && !href->empty() && (*href)[0] == '#' ? r.Find(href->substr(1)) : -1;
  }
  return 0;
}

// A paint's pen key (its colour, or the server's own) and colour; false
// when it paints nothing. A gradient chooses the pen of its first stop.
bool PaintOf(const Resolver& r, const Paint& p, const SvgStyle& style, std::string* key, long* rgb) {
  // Works on a copy, because a server is replaced below by a plain colour or by its fallback.
  Paint paint = p;
  if (paint.kind == Paint::kServer) {
    int server = r.Find(paint.id);
    const std::string n = server >= 0 ? r.At(server).name : "";
    const bool gradient = n == "linearGradient" || n == "radialGradient";
    // A gradient without stops paints nothing, and its fallback is not tried; that is for ids that
    // lead to neither a gradient nor a pattern.
    if (gradient && FirstStop(r, server, rgb) == 0) return false;  // no stop: no paint
    if (gradient || n == "pattern") {
      *key = "url(#" + paint.id + ")";
      // A pattern, or a gradient whose stop colour cannot be read, keeps its url key with the
      // colour -1. Any other gradient goes on as its stop's colour, so the key is overwritten
      // below and equals that of a plain paint in the same colour.
      if (!gradient || *rgb < 0) return *rgb = -1, true;
      paint = {Paint::kColour, *rgb, "", Paint::kNone};
    } else {
      paint.kind = paint.fallback;
    }
  }
  if (!PaintColour(paint, style, rgb)) return false;
  char text[8];
  // The mask leaves six digits at most, so with the # and the closing zero the text fills the
  // eight bytes exactly: 255 gives "#0000ff".
  std::snprintf(text, sizeof text, "#%06lx", *rgb & 0xFFFFFF);
  *key = text;
  return true;
}

// Fills in everything but the path and returns whether the shape is to be kept. Stroke and fill
// are decided apart; a paint that fails an earlier test is not looked up.
bool Resolver::ShapePaints(int i, const Context& c, PlainShape* shape) {
  const SvgStyle& s = c.style;
  // A percentage refers to the root mean square of the viewport's sides: for 300 by 400 that is
  // about 353.6, so 1% is about 3.54.
  double width = ToUserUnits(s.stroke_width, std::sqrt((c.lengths.width * c.lengths.width +
                                                        c.lengths.height * c.lengths.height) / 2), s.font_size);
  // A stroke thinner than a nanometre on the page shows nothing.
  shape->stroked = width * Stretch(c.m) >= 1e-6 && s.stroke_opacity > 0 && PaintOf(*this, s.stroke, s, &shape->stroke_key, &shape->stroke_rgb);
  shape->filled = s.fill_opacity > 0 && PaintOf(*this, s.fill, s, &shape->fill_key, &shape->fill_rgb);
  shape->fill_rule = s.fill_rule;
  const double diagonal = std::sqrt((c.lengths.width * c.lengths.width + c.lengths.height * c.lengths.height) / 2);
  for (const Length& l : s.dash_array) shape->dashes.push_back(ToUserUnits(l, diagonal, s.font_size));
  shape->dash_offset = ToUserUnits(s.dash_offset, diagonal, s.font_size);
  shape->matrix = c.m;
  shape->clip = c.clip;
  shape->layer = c.layer;
  shape->line = At(i).line;
  shape->column = At(i).column;
  return s.visible && (shape->stroked || shape->filled);
}

void Resolver::Shape(int i, const Context& c) {
  PlainShape shape;
  std::vector<std::string> problems;
  ShapeResult r = ShapeGeometry(At(i), c.lengths, &shape.path, &problems);
  WarnAll(i, problems);
  // Segments are counted before the paints are looked at, so shapes that turn out invisible use up
  // the limit too.
  if (r != ShapeResult::kShape || !CountSegments(shape.path.segments.size())) return;
  const std::string& n = At(i).name;
  bool markable = n == "path" || n == "line" || n == "polyline" || n == "polygon";
  // Copied before the shape is moved into the drawing. Markers needs the path afterwards, and also
  // when the shape itself paints nothing.
  PathData path = markable ? shape.path : PathData();
  if (ShapePaints(i, c, &shape)) out->shapes.push_back(std::move(shape));
  if (markable) Markers(i, path, c);
}

void Resolver::Markers(int i, const PathData& path, const Context& c) {
  const SvgStyle& s = c.style;
  if (s.marker_start.empty() && s.marker_mid.empty() && s.marker_end.empty()) return;
  std::vector<MarkerVertex> vertices = MarkerVertices(path);
  double width = ToUserUnits(s.stroke_width, std::sqrt((c.lengths.width * c.lengths.width +
                                                        c.lengths.height * c.lengths.height) / 2), s.font_size);
  for (std::size_t k = 0; k < vertices.size() && !failed; ++k) {
    // With four vertices, 0 takes the start marker, 1 and 2 the middle one and 3 the end one.
    const std::string& id = k == 0 ? s.marker_start : k + 1 == vertices.size() ? s.marker_end : s.marker_mid;
    int marker = Find(id);
    if (id.empty() || marker < 0 || At(marker).name != "marker") continue;
    std::vector<std::string> problems;
    vdplot::Viewport v;
    Matrix clip_matrix;
    bool shown = MarkerViewport(At(marker), vertices[k], k == 0, width, &v, &clip_matrix, &problems);
    WarnAll(marker, problems);
    // Entering comes last, so the marker is on the list only when its content is drawn and the pop
    // below has its match.
    if (!shown || !Entering(marker, i)) continue;
    // Starts from a fresh context, because a marker inherits from its place in the document and
    // not from the shape; only the matrix, the layer and the clip come from there.
    Context inner;
    inner.style = DocumentStyle(marker);
    inner.m = Multiply(c.m, v.content);
    inner.lengths = v.lengths;
    inner.layer = c.layer;
    inner.clip = inner.style.overflow_visible ? c.clip : RectClip(Multiply(c.m, clip_matrix), 0, 0, v.width, v.height, c.clip);
    Children(marker, inner);
    instancing.pop_back();
  }
}

// A clip path's child: a shape, or a use of one.
void Resolver::ClipPart(int child, const Matrix& m, PlainClip* clip) {
  const XmlElement& k = At(child);
  Matrix here = m;
  int shape = child;
  std::vector<std::string> problems;
  if (k.name == "use") {
    const std::string* href = XmlAttribute(k, "xlink:href");
    shape = href != nullptr && !href->empty() && (*href)[0] == '#' ? Find(href->substr(1)) : -1;
    // The target of a use must itself be a shape; a group adds nothing to the clip.
    if (shape < 0 || !IsShape(At(shape).name)) return;
    here = Multiply(here, Translation(LengthAttribute(k, "x", 'x', LengthContext(), 0, &problems),
                                      LengthAttribute(k, "y", 'y', LengthContext(), 0, &problems)));
  }
  if (!IsShape(At(shape).name) || !Count()) return;
  // Clip shapes are styled from where they stand, not from the element being clipped.
  const SvgStyle& style = DocumentStyle(shape);
  if (!style.displayed || !style.visible) return;
  Matrix local;
  Context c;
  c.style = style;
  if (k.name == "use") LocalMatrix(child, c, &local), here = Multiply(here, local);
  LocalMatrix(shape, c, &local);
  // The area follows clip-rule here, not the fill-rule that painted shapes use.
  PlainClip::Part part{{}, Multiply(here, local), style.clip_rule};
  // A child without geometry adds no part; if no child adds one, the clip hides everything.
  if (ShapeGeometry(At(shape), LengthContext(), &part.path, &problems) == ShapeResult::kShape &&
      CountSegments(part.path.segments.size()))
    clip->parts.push_back(std::move(part));
}

// Appends the clip for one clipPath and returns its index. `m` is the matrix of the clipped
// element, and `box_matrix` maps the unit square to the box of its content.
int Resolver::MakeClip(int i, int clip_element, const Matrix& m, const Matrix& box_matrix, int parent) {
  const XmlElement& e = At(clip_element);
  const std::string* units = XmlAttribute(e, "clipPathUnits");
  Matrix local;
  Context c;
  LocalMatrix(clip_element, c, &local);
  Matrix base = Multiply(units != nullptr && *units == "objectBoundingBox" ? box_matrix : m, local);
  const SvgStyle& own = DocumentStyle(clip_element);
  if (!own.clip_path.empty()) {  // a clip path clipped itself
    int inner = Find(own.clip_path);
    if (inner >= 0 && At(inner).name == "clipPath" && Entering(inner, i)) {
      // The clip path's own clip is appended first and becomes the parent, so the chain runs from
      // this clip to that one and then to the clip around the element.
      parent = MakeClip(i, inner, m, box_matrix, parent);
      instancing.pop_back();
    }
  }
  PlainClip clip;
  clip.parent = parent;
  for (int child : e.children) ClipPart(child, base, &clip);
  out->clips.push_back(std::move(clip));
  return static_cast<int>(out->clips.size()) - 1;
}

// The element's content, made from first_shape and first_clip on, is
// clipped by its clip-path.
void Resolver::ClipContent(int i, std::size_t first_shape, std::size_t first_clip, Context* c) {
  int clip_element = Find(c->style.clip_path);
  if (clip_element < 0 || At(clip_element).name != "clipPath") {
    Warn(i, "clip-path of \"" + c->style.clip_path + "\", which is no clipPath here, ignored");
    return;
  }
  // The box of the content in the element's user units.
  Matrix back = Inverse(c->m);
  // The box starts inside out, so the first point sets all four sides; with no points x1 stays
  // below x0, which is tested below.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  PointBudget budget;
  for (std::size_t k = first_shape; k < out->shapes.size(); ++k) {
    std::vector<Polyline> lines;
    const PlainShape& s = out->shapes[k];
    // The paths lead to the page, so the inverse of the element's matrix brings them back to its
    // own units, where the box is measured.
    FlattenPath(s.path, Multiply(back, s.matrix), 1e-3 * Stretch(Multiply(back, s.matrix)) + 1e-9, false, &budget, &lines);
    for (const Polyline& l : lines)
      for (const Point& p : l.points)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // For content from (10,20) to (40,60), the point (0.5,0.5) of the unit square scales to (15,20)
  // and moves to (25,40), the middle of the box.
  Matrix box = x1 >= x0 ? Multiply(c->m, Multiply(Translation(x0, y0), Scaling(x1 - x0, y1 - y0))) : Scaling(0, 0);
  // Taken before MakeClip appends its own clips. One of those may have c->clip as parent too, and
  // the loop below would make it its own parent, a chain without end.
  const std::size_t end_content = out->clips.size();
  if (!Entering(clip_element, i)) return;
  int clip = MakeClip(i, clip_element, c->m, box, c->clip);
  instancing.pop_back();
  // Only what hangs directly on the outer clip is moved. With outer clip 0, an inner viewport's
  // clip 1 and the new clip 2, shapes on 0 go to 2 and the parent of 1 becomes 2; shapes on 1 keep
  // it and reach 2 through it.
  for (std::size_t k = first_shape; k < out->shapes.size(); ++k)
    if (out->shapes[k].clip == c->clip) out->shapes[k].clip = clip;
  for (std::size_t k = first_clip; k < end_content; ++k)
    if (out->clips[k].parent == c->clip) out->clips[k].parent = clip;
}

// Does for the root what Element and Viewport do for others, and adds the change from pixels to
// millimetres as the outermost step.
void Resolver::Root() {
  std::vector<std::string> problems;
  vdplot::Viewport v = RootViewport(At(0), &out->known_height, &problems);
  WarnAll(0, problems);
  Context c;
  c.style = StyleFrom(SvgStyle(), 0);
  if (!c.style.displayed) return;
  Matrix local;
  LocalMatrix(0, c, &local);
  c.m = Multiply(Scaling(kMmPerPx, kMmPerPx), Multiply(local, v.content));
  c.lengths = v.lengths;
  // Must follow the line above, which replaces the lengths and the font size with them.
  c.lengths.font_size = c.style.font_size;
  out->height_mm = v.height * kMmPerPx;
  // Nothing outside the page is shown.
  if (v.width > 0 && v.height > 0) c.clip = RectClip(Scaling(kMmPerPx, kMmPerPx), 0, 0, v.width, v.height, -1);
  // The page clip is already made, so it stays outside the root's own content and becomes the
  // parent of the root's clip-path.
  const std::size_t first_shape = out->shapes.size(), first_clip = out->clips.size();
  Children(0, c);
  if (!c.style.clip_path.empty()) ClipContent(0, first_shape, first_clip, &c);
}

}  // namespace

bool ResolveSvg(const XmlTree& tree, const std::vector<CssRule>& rules, const ResolveLimits& limits,
                PlainDrawing* out, std::string* error) {
  Resolver r(tree, rules, limits, out, error);
  for (std::size_t i = 0; i < tree.elements.size(); ++i) {
    const std::string* id = XmlAttribute(tree.elements[i], "id");
    // The ids are complete before the walk, since a reference may point forward. emplace keeps the
    // first element when an id occurs twice.
    if (id != nullptr) r.ids.emplace(*id, static_cast<int>(i));
  }
  // Root reads element 0, so an empty tree must be turned away first.
  if (tree.elements.empty() || tree.elements[0].name != "svg") {
    *error = "the root element is not svg";
    return false;
  }
  r.Root();
  // After a failure the drawing holds what was made up to then.
  return !r.failed;
}

}  // namespace vdplot
