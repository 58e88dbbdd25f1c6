/*
 * Turns a list of plot commands into finished output: RenderSheet draws it through cairo as a PDF
 * or PNG, WriteVd packs it into 16-bit words. Both replay the list through Track, which carries
 * the pen's position and drawing state from command to command, so a line's start is read from
 * that state before Track takes in the command. Both commit the output last, once the writing
 * before it has succeeded, and otherwise leave the reason in *error.
 */
#include "vdplot/write/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/base/codepage.h"
#include "vdplot/write/cairo_library.h"

namespace vdplot {

namespace {

constexpr double kPointsPerMm = 72 / 25.4;

// Called by cairo with each piece of the file. A failed write becomes a cairo status, which stops
// the output; RenderSheet then prefers the OutputFile's own message.
cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<OutputFile*>(closure);
  return out->Write(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

void SetColour(const CairoLibrary& cairo, cairo_t* cr, uint32_t rgb) {
  cairo.cairo_set_source_rgb(cr, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0);
}

// Strokes the runs of each pen in turn, in the order of first use; `units`
// per millimetre, y turned on the sheet's height.
void DrawRuns(const CairoLibrary& cairo, cairo_t* cr, const std::vector<PlotCommand>& commands, const Sheet& sheet,
              const PenLook& look, double units) {
  // This first pass only collects the pens. The second replays the whole list once per pen from a
  // fresh state, because a pen's start points depend on moves made between other pens' lines.
  std::vector<int32_t> order;
  PenState st;
  Figures f;
  for (const PlotCommand& c : commands) Track(c, &st, &f);
  order = f.pens;
  double height = sheet.height / 1000.0;
  cairo.cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int32_t pen : order) {
    PenState s;
    Figures ignored;
    for (const PlotCommand& c : commands) {
      if (c.op == PlotOp::kDraw && DrawingPen(s) == pen) {
        // Only a new run needs a move; later lines continue the path. Cairo's y grows downwards:
        // on a sheet 210 mm high, y = 10000 micrometres lands 200 mm from the top.
        if (!s.drawing) cairo.cairo_move_to(cr, s.x / 1000.0 * units, (height - s.y / 1000.0) * units);
        cairo.cairo_line_to(cr, c.x / 1000.0 * units, (height - c.y / 1000.0) * units);
      }
      Track(c, &s, &ignored);
    }
    SetColour(cairo, cr, PenColour(look, pen));
    cairo.cairo_set_line_width(cr, PenWidth(look, pen) * units);
    cairo.cairo_stroke(cr);
  }
}

// A whole number of any size, as text.
std::string MmText(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

bool RenderSheet(RenderKind kind, const std::vector<PlotCommand>& commands, const Sheet& sheet,
                 const PenLook& look, double dpi, OutputFile* out, std::string* error) {
  const CairoLibrary* library = LoadCairo(error);
  if (library == nullptr) {
    *error = out->Name() + ": " + *error;
    return false;
  }
  const CairoLibrary& cairo = *library;
  double w_mm = sheet.width / 1000.0, h_mm = sheet.height / 1000.0;
  cairo_surface_t* surface;
  double units;
  if (kind == RenderKind::kPdf) {
    units = kPointsPerMm;
    constexpr double kMaxPageMm = 200 * 25.4;  // what PDF readers take: 14,400 points a side
    if (w_mm > kMaxPageMm || h_mm > kMaxPageMm) {
      *error = out->Name() + ": the page would be " + MmText(w_mm) + " by " + MmText(h_mm) +
               " mm: a PDF page is at most 5080 mm (200 inches) a side";
      return false;
    }
    surface = cairo.cairo_pdf_surface_create_for_stream(WriteToOutput, out, w_mm * units, h_mm * units);
  } else {
    units = dpi / 25.4;
    double w = std::ceil(w_mm * units), h = std::ceil(h_mm * units);
    // Written as a negated condition so that a NaN size is refused too. With both sides at least
    // 1, the limit on the product also keeps each side within int. A 210 by 297 mm sheet at 300
    // dpi gives 2481 by 3508 pixels.
    if (!(w >= 1 && h >= 1 && w * h <= 400e6)) {
      *error = out->Name() + ": the picture would be " + MmText(w) + " by " + MmText(h) + " pixels: give a smaller --dpi";
      return false;
    }
    surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
  }
  cairo_t* cr = cairo.cairo_create(surface);
  SetColour(cairo, cr, Background(look));
  cairo.cairo_paint(cr);
  DrawRuns(cairo, cr, commands, sheet, look, units);
  cairo.cairo_show_page(cr);
  // The status belongs to the context, so it is read before cairo_destroy. Cairo keeps the first
  // error, so the drawing calls above need no checks of their own.
  cairo_status_t status = cairo.cairo_status(cr);
  cairo.cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && kind == RenderKind::kPng)
    status = cairo.cairo_surface_write_to_png_stream(surface, WriteToOutput, out);
  // Finishing a PDF surface can still write through the callback, so the surface's status is read
  // after it and before Commit.
  cairo.cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo.cairo_surface_status(surface);
  cairo.cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = !out->Error().empty() ? out->Error() : out->Name() + ": cairo: " + cairo.cairo_status_to_string(status);
    return false;
  }
  if (!out->Commit()) {
    *error = out->Error();
    return false;
  }
  return true;
}

namespace {

// Low byte first; negative values go out in two's complement, so -5 becomes FB FF.
void PutWord(std::string* s, int32_t w) {
  s->push_back(static_cast<char>(w & 255));
  s->push_back(static_cast<char>((w >> 8) & 255));
}

// A header name in CP866 within `limit` bytes with its NUL.
std::string HeaderName(const std::string& utf8, std::size_t limit) {
  std::string cp866 = pc::HostNameToCp866(utf8), out;
  // The cast keeps bytes from 128 up, which a signed char would make negative and so drop. A limit
  // of 10 leaves at most 9 bytes.
  for (char c : cp866)
    if (static_cast<unsigned char>(c) >= 32 && out.size() + 1 < limit) out.push_back(c);
  return out;
}

}  // namespace

bool WriteVd(const std::vector<PlotCommand>& commands, const Sheet* sheet, const std::string& system,
             const std::string& picture, OutputFile* out, std::string* error) {
  std::string vd;
  PutWord(&vd, 0);
  PutWord(&vd, 479);
  vd.push_back(0);
  vd += HeaderName(system, 10);
  vd.push_back(0);
  vd += HeaderName(picture, 64);
  vd.push_back(0);
  // Fitted to the canvas; lines reach x = 31999 at most.
  PenState st;
  Figures f;
  for (const PlotCommand& c : commands) Track(c, &st, &f);
  if (sheet != nullptr) {  // the canvas stands for the sheet
    f.any_drawn = true;
    f.x_min = 0, f.y_min = 0, f.x_max = sheet->width, f.y_max = sheet->height;
  }
  double w = f.x_max - f.x_min, h = f.y_max - f.y_min;
  double s = 1;
  // The tighter side sets the scale: 420000 by 297000 micrometres gives 31999 / 420000, so the
  // height takes 22628 of 24000. A side without extent leaves the choice to the other; if both
  // have none, the scale falls back to 1.
  if (f.any_drawn) s = std::min(w > 0 ? 31999.0 / w : 1e9, h > 0 ? 24000.0 / h : 1e9);
  if (s == 1e9) s = 1;
  auto cx = [&](int32_t x) { return static_cast<int32_t>(std::llround((x - f.x_min) * s)); };
  auto cy = [&](int32_t y) { return static_cast<int32_t>(std::llround((f.y_max - y) * s)); };
  auto inside = [&](int32_t x, int32_t y) { return x >= 0 && x <= 31999 && y >= 0 && y <= 24000; };
  PenState s2;
  Figures ignored;
  int32_t colour = -1;
  bool at = false;  // the VD's current point is the plot's pen
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kDraw) {
      // Pens wrap at 16, which keeps colour words within 32001 to 32016, just above the largest
      // coordinate word, 32000.
      int32_t want = DrawingPen(s2) & 15;
      if (want != colour) {
        PutWord(&vd, 32001 + want);
        colour = want;
      }
      int32_t x0 = cx(s2.x), y0 = cy(s2.y), x1 = cx(c.x), y1 = cy(c.y);
      if (!s2.drawing || !at) {
        if (inside(x0, y0)) {
          // A negative x marks the start of a run. The added 1 keeps x = 0 distinct: -1 starts
          // there, 1 draws there.
          PutWord(&vd, -(x0 + 1));
          PutWord(&vd, y0 + 1);
        }
      }
      if (inside(x1, y1)) {
        PutWord(&vd, x1 + 1);
        PutWord(&vd, y1 + 1);
      }
      at = true;
    } else if (c.op == PlotOp::kMove) {
      at = false;
    }
    Track(c, &s2, &ignored);
  }
  if (!out->Write(vd.data(), vd.size()) || !out->Commit()) {
    *error = out->Error();
    return false;
  }
  return true;
}

}  // namespace vdplot
