// The values of SVG attributes and properties: numbers, lengths, colours,
// paints, transforms, viewBox and preserveAspectRatio. Each reader returns
// false on a value it cannot read, which the caller then ignores.
#pragma once

#include <string>
#include <vector>

#include "vdplot/read/geometry.h"

namespace vdplot {

enum class LengthUnit { kNone, kPx, kPt, kPc, kMm, kCm, kIn, kEm, kEx, kPercent };

struct Length {
  double value = 0;
  LengthUnit unit = LengthUnit::kNone;
};

constexpr double kMmPerPx = 25.4 / 96;

// Numbers separated by blanks or commas, as lists and path data have them.
struct NumberScanner {
  const char* p;
  void SkipSeparators();
  bool Next(double* v);
  bool Flag(bool* v);  // an arc's 0 or 1, perhaps with no separator after it
  bool AtEnd();
};

bool ParseNumber(const std::string& text, double* v);
bool ParseLength(const std::string& text, Length* out);
// In user units; `percent_of` the viewport's dimension, `font_size` in px.
double ToUserUnits(const Length& length, double percent_of, double font_size);
bool ParseNumberList(const std::string& text, std::vector<double>* out);

// 0xRRGGBB.
bool ParseColour(const std::string& text, long* rgb);

struct Paint {
  enum Kind { kNone, kColour, kCurrentColour, kServer } kind = kNone;
  long rgb = 0;
  std::string id;  // a gradient's or a pattern's, for kServer
  Kind fallback = kNone;  // when the server is missing: none, a colour (rgb) or currentColor
};
bool ParsePaint(const std::string& text, Paint* out);

bool ParseTransform(const std::string& text, Matrix* out);
// transform-origin in a viewport of width by height: lengths or left, center,
// right, top, bottom. False (with *out what could be read) on a word it cannot read.
bool ParseTransformOrigin(const std::string& text, double width, double height, double font_size, Point* out);

struct ViewBox {
  double x = 0, y = 0, width = 0, height = 0;
};
bool ParseViewBox(const std::string& text, ViewBox* out);  // false also when not positive

struct AspectRatio {
  int align_x = 1, align_y = 1;  // 0 min, 1 mid, 2 max; -1 none
  bool slice = false;
};
bool ParseAspectRatio(const std::string& text, AspectRatio* out);
// The matrix that shows the box in a viewport of width w and height h at (x, y).
Matrix ViewBoxMatrix(const ViewBox& box, const AspectRatio& ratio, double x, double y, double w, double h);

// "url(#id)" and the like: the id, or empty.
std::string UrlId(const std::string& text);

}  // namespace vdplot
