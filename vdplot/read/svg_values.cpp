/*
 * Reads attribute text into numbers, lengths, colours, paints and matrices. Nearly everything
 * numeric rests on ScanNumber, which moves a pointer along the text and leaves what follows the
 * number to its caller: a unit, a percent sign, a separator or the end. NumberScanner wraps it for
 * lists, which transforms and viewBox use. Lengths keep their unit until ToUserUnits is given the
 * viewport dimension and font size, and ViewBoxMatrix turns a parsed box and ratio into the
 * mapping onto a viewport.
 */
#include "vdplot/read/svg_values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vdplot/read/colours.h"
#include "vdplot/read/spaces.h"

namespace vdplot {

namespace {

std::string Lower(std::string s) {
  // The cast matters: std::tolower does not accept the negative values that bytes above 127 have
  // where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A number as SVG writes it (no hex, no inf, no nan), at *p; advances.
bool ScanNumber(const char** p, double* v) {
  // Works on a copy of the pointer, so that *p stays at the start when no number is found.
  const char* s = *p;
  const char* q = s;
  if (*q == '+' || *q == '-') ++q;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
  if (*q == '.') {
    ++q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." and "-" do not.
  if (!digits) return false;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    // The e belongs to the number only when a digit follows, perhaps after a sign. So "1e3" is
    // 1000, but "2em" is 2 with "em" left over for ParseLength.
    if (std::isdigit(static_cast<unsigned char>(*e))) {
      while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
      q = e;
    }
  }
  // strtod gets only the characters scanned above; on the full text it would read "0x10" as
  // hexadecimal, where this yields 0 and stops at the x.
  std::string text(s, q);
  *v = std::strtod(text.c_str(), nullptr);
  // Digits alone can still overflow: "1e999" becomes infinity and is refused.
  if (!std::isfinite(*v)) return false;
  *p = q;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool HexColour(const std::string& s, long* rgb) {
  // Counts the digits after the #, which the caller has already seen at the front.
  std::size_t n = s.size() - 1;
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  long v[8];
  for (std::size_t i = 0; i < n; ++i)
    if ((v[i] = Hex(s[i + 1])) < 0) return false;
  // A short digit stands for itself doubled, and 17 is 0x11: "#f80" gives 15 * 17 = 255, 8 * 17 =
  // 136 and 0, so 0xff8800. The alpha digits of the 4 and 8 digit forms have to be valid but are
  // dropped.
  if (n <= 4) *rgb = (v[0] * 17) << 16 | (v[1] * 17) << 8 | v[2] * 17;
  else *rgb = (v[0] << 4 | v[1]) << 16 | (v[2] << 4 | v[3]) << 8 | (v[4] << 4 | v[5]);
  return true;
}

// rgb(r, g, b) or rgba(...), numbers or percentages.
bool FunctionColour(const std::string& s, long* rgb) {
  std::size_t open = s.find('(');
  if (open == std::string::npos || s.back() != ')') return false;
  std::string f = Lower(TrimSvgSpace(s.substr(0, open)));
  if (f != "rgb" && f != "rgba") return false;
  const char* p = s.c_str() + open + 1;
  long c[3];
  // Reads three parts and no more, so the alpha of rgba(255, 0, 0, 0.5) is left unread and the
  // result is 0xff0000.
  for (long& part : c) {
    while (IsSvgSpace(*p) || *p == ',') ++p;
    double v;
    if (!ScanNumber(&p, &v)) return false;
    if (*p == '%') ++p, v = v * 255 / 100;
    // Clamped before rounding, so each part fits its 8 bits: "50%" is 127.5 and becomes 128, "300"
    // becomes 255.
    part = std::lround(std::max(0.0, std::min(255.0, v)));
  }
  *rgb = c[0] << 16 | c[1] << 8 | c[2];
  return true;
}

bool AlignOf(const std::string& word, AspectRatio* r) {
  if (word == "none") return r->align_x = r->align_y = -1, true;
  static const char* const kParts[] = {"Min", "Mid", "Max"};
  if (word.size() != 8 || word[0] != 'x' || word[4] != 'Y') return false;
  // -2 marks a part that matched none of the three words, apart from the -1 of none. "xMidYMax"
  // ends as 1 and 2; "xFooYMax" leaves -2 and is refused.
  r->align_x = r->align_y = -2;
  for (int i = 0; i < 3; ++i) {
    if (word.compare(1, 3, kParts[i]) == 0) r->align_x = i;
    if (word.compare(5, 3, kParts[i]) == 0) r->align_y = i;
  }
  return r->align_x >= 0 && r->align_y >= 0;
}

}  // namespace

void NumberScanner::SkipSeparators() {
  while (IsSvgSpace(*p)) ++p;
  // One comma at most: in "1,,2" the second comma stops the scan, and ParseNumberList returns
  // false.
  if (*p == ',') ++p;
  while (IsSvgSpace(*p)) ++p;
}

bool NumberScanner::Next(double* v) {
  SkipSeparators();
  return ScanNumber(&p, v);
}

bool NumberScanner::Flag(bool* v) {
  SkipSeparators();
  // Takes a single character, so "11" is two flags where Next would read eleven.
  if (*p != '0' && *p != '1') return false;
  *v = *p++ == '1';
  return true;
}

bool NumberScanner::AtEnd() {
  while (IsSvgSpace(*p)) ++p;
  return *p == 0;
}

bool ParseNumber(const std::string& text, double* v) {
  std::string t = TrimSvgSpace(text);
  const char* p = t.c_str();
  // The number has to use up the text, so "12px" is not a number here.
  return ScanNumber(&p, v) && *p == 0;
}

bool ParseLength(const std::string& text, Length* out) {
  std::string t = TrimSvgSpace(text);
  const char* p = t.c_str();
  if (!ScanNumber(&p, &out->value)) return false;
  static const struct {
    const char* name;
    LengthUnit unit;
  } kUnits[] = {{"", LengthUnit::kNone}, {"px", LengthUnit::kPx}, {"pt", LengthUnit::kPt},
                {"pc", LengthUnit::kPc}, {"mm", LengthUnit::kMm}, {"cm", LengthUnit::kCm},
                {"in", LengthUnit::kIn}, {"em", LengthUnit::kEm}, {"ex", LengthUnit::kEx},
                {"%", LengthUnit::kPercent}};
  // What is left after the number has to be a unit in full. A bare number leaves an empty string,
  // which matches the first entry; "12 px" leaves " px" and is refused.
  std::string unit = Lower(p);
  for (const auto& u : kUnits)
    if (unit == u.name) return out->unit = u.unit, true;
  return false;
}

double ToUserUnits(const Length& l, double percent_of, double font_size) {
  // Absolute units assume 96 user units to the inch, so 12pt is 12 * 96 / 72 = 16. An ex is taken
  // as half the font size.
  switch (l.unit) {
    case LengthUnit::kNone:
    case LengthUnit::kPx: return l.value;
    case LengthUnit::kPt: return l.value * 96 / 72;
    case LengthUnit::kPc: return l.value * 16;
    case LengthUnit::kMm: return l.value * 96 / 25.4;
    case LengthUnit::kCm: return l.value * 96 / 2.54;
    case LengthUnit::kIn: return l.value * 96;
    case LengthUnit::kEm: return l.value * font_size;
    case LengthUnit::kEx: return l.value * font_size / 2;
    case LengthUnit::kPercent: return l.value * percent_of / 100;
  }
  return l.value;
}

bool ParseNumberList(const std::string& text, std::vector<double>* out) {
  // Appends without clearing *out. For "1 2 x" it adds 1 and 2 and then returns false, so callers
  // pass a fresh vector or check the result.
  NumberScanner s{text.c_str()};
  double v;
  while (s.Next(&v)) out->push_back(v);
  return s.AtEnd();
}

bool ParseColour(const std::string& text, long* rgb) {
  std::string s = TrimSvgSpace(text);
  if (s.empty()) return false;
  if (s[0] == '#') return HexColour(s, rgb);
  if (s.find('(') != std::string::npos) return FunctionColour(s, rgb);
  return NamedColour(Lower(s), rgb);
}

bool ParsePaint(const std::string& text, Paint* out) {
  std::string s = TrimSvgSpace(text);
  Paint p;
  if (s.compare(0, 4, "url(") == 0) {
    std::size_t close = s.find(')');
    if (close == std::string::npos) return false;
    p.kind = Paint::kServer;
    p.id = UrlId(s.substr(0, close + 1));
    Paint fallback;
    std::string rest = TrimSvgSpace(s.substr(close + 1));
    // The fallback is read by the same function, but another url is not taken as one. With
    // "url(#g) #f00" the id is g and rgb 0xff0000; an unreadable fallback is dropped and the
    // server is still accepted.
    if (!rest.empty() && ParsePaint(rest, &fallback) && fallback.kind != Paint::kServer) {
      p.fallback = fallback.kind;
      p.rgb = fallback.rgb;
    }
  } else if (s == "none") {
    p.kind = Paint::kNone;
  } else if (Lower(s) == "currentcolor") {
    p.kind = Paint::kCurrentColour;
  } else if (ParseColour(s, &p.rgb)) {
    p.kind = Paint::kColour;
  } else {
    return false;
  }
  *out = p;
  return true;
}

std::string UrlId(const std::string& text) {
  std::string s = TrimSvgSpace(text);
  if (s.compare(0, 4, "url(") != 0 || s.back() != ')') return "";
  // The 5 is the length of "url(" and ")" together, both checked above, so the size cannot go
  // below zero. From url( "#g" ) this leaves the quoted "#g", then #g, and last g.
  s = TrimSvgSpace(s.substr(4, s.size() - 5));
  if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0]) s = s.substr(1, s.size() - 2);
  std::size_t hash = s.find('#');
  return hash == std::string::npos ? "" : s.substr(hash + 1);
}

namespace {

// The number of arguments is part of the match, so scale with three numbers fails. A missing
// second number means 0 for translate but the first number again for scale. The three-number
// rotate moves its centre to the origin, turns, and moves back.
bool TransformFunction(const std::string& fn, const double* v, int n, Matrix* t) {
  if (fn == "matrix" && n == 6) *t = {v[0], v[1], v[2], v[3], v[4], v[5]};
  else if (fn == "translate" && (n == 1 || n == 2)) *t = Translation(v[0], n == 2 ? v[1] : 0);
  else if (fn == "scale" && (n == 1 || n == 2)) *t = Scaling(v[0], n == 2 ? v[1] : v[0]);
  else if (fn == "rotate" && n == 1) *t = Rotation(v[0]);
  else if (fn == "rotate" && n == 3)
    *t = Multiply(Translation(v[1], v[2]), Multiply(Rotation(v[0]), Translation(-v[1], -v[2])));
  else if (fn == "skewX" && n == 1) *t = {1, 0, std::tan(v[0] * kPi / 180), 1, 0, 0};
  else if (fn == "skewY" && n == 1) *t = {1, std::tan(v[0] * kPi / 180), 0, 1, 0, 0};
  else return false;
  return true;
}

}  // namespace

bool ParseTransform(const std::string& text, Matrix* out) {
  Matrix m;
  const char* p = text.c_str();
  for (;;) {
    while (IsSvgSpace(*p) || *p == ',') ++p;
    if (*p == 0) break;
    const char* name = p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    std::string fn(name, p);
    while (IsSvgSpace(*p)) ++p;
    if (*p++ != '(') return false;
    NumberScanner list{p};
    double v[6];
    int n = 0;
    while (n < 6 && list.Next(&v[n])) ++n;
    p = list.p;
    while (IsSvgSpace(*p)) ++p;
    if (*p++ != ')') return false;
    Matrix t;
    if (!TransformFunction(fn, v, n, &t)) return false;
    // Multiplied on the right, so the function written last acts on a point first: "translate(10)
    // scale(2)" takes x = 1 to 2 and then to 12.
    m = Multiply(m, t);
  }
  *out = m;
  return true;
}

bool ParseTransformOrigin(const std::string& text, double width, double height, double font_size, Point* out) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t b = text.find_first_not_of(" \t\r\n,", at);
    if (b == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t\r\n,", b);
    words.push_back(text.substr(b, end == std::string::npos ? std::string::npos : end - b));
    at = end == std::string::npos ? text.size() : end;
  }
  double xy[2] = {0, 0};
  bool ok = true;
  // The first word is x and measures against the width, the second is y against the height;
  // further words are not read. In a viewport of 200 by 100, "50% 10" gives (100, 10). A word that
  // cannot be read leaves its coordinate 0 while the other is still used.
  for (std::size_t k = 0; k < words.size() && k < 2; ++k) {
    const std::string& w = words[k];
    double size = k == 0 ? width : height;
    Length l;
    if (w == "left" || w == "top") xy[k] = 0;
    else if (w == "center") xy[k] = size / 2;
    else if (w == "right" || w == "bottom") xy[k] = size;
    else if (ParseLength(w, &l)) xy[k] = ToUserUnits(l, size, font_size);
    else ok = false;
  }
  *out = {xy[0], xy[1]};
  return ok;
}

bool ParseViewBox(const std::string& text, ViewBox* out) {
  std::vector<double> v;
  // Width and height have to be above zero because ViewBoxMatrix divides by both.
  if (!ParseNumberList(text, &v) || v.size() != 4 || !(v[2] > 0) || !(v[3] > 0)) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseAspectRatio(const std::string& text, AspectRatio* out) {
  std::string t = TrimSvgSpace(text);
  if (t.compare(0, 5, "defer") == 0) t = TrimSvgSpace(t.substr(5));
  std::size_t space = t.find_first_of(" \t\r\n");
  std::string align = t.substr(0, space), rest = space == std::string::npos ? "" : TrimSvgSpace(t.substr(space));
  AspectRatio r;
  if (!AlignOf(align, &r)) return false;
  if (rest == "slice") r.slice = true;
  else if (!rest.empty() && rest != "meet") return false;
  *out = r;
  return true;
}

Matrix ViewBoxMatrix(const ViewBox& box, const AspectRatio& r, double x, double y, double w, double h) {
  double sx = w / box.width, sy = h / box.height;
  if (r.align_x < 0) return {sx, 0, 0, sy, x - box.x * sx, y - box.y * sy};
  // The smaller scale fits the whole box in, the larger covers the viewport. A 100 by 50 box in
  // 200 by 200 has sx 2 and sy 4: meet takes 2, slice 4.
  double s = r.slice ? std::max(sx, sy) : std::min(sx, sy);
  // The space left over, w - box.width * s, is shared out by align / 2, so none, half or all of it
  // lies before the box. The box above, with meet and yMid, gets (200 - 100) / 2 = 50 on top; with
  // slice the leftover is negative and the box overhangs.
  double tx = x - box.x * s + (w - box.width * s) * r.align_x / 2;
  double ty = y - box.y * s + (h - box.height * s) * r.align_y / 2;
  return {s, 0, 0, s, tx, ty};
}

}  // namespace vdplot
