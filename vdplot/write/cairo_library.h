// cairo loaded at run time, when a PDF or PNG is first written: the other
// commands start without it and what it pulls in. Calls go through the table.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace vdplot {

#define VDPLOT_CAIRO_FUNCTIONS(X)                                                            \
  X(cairo_create) X(cairo_destroy) X(cairo_image_surface_create) X(cairo_line_to)            \
  X(cairo_move_to) X(cairo_paint) X(cairo_pdf_surface_create_for_stream) X(cairo_set_line_cap) \
  X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_source_rgb) X(cairo_show_page)  \
  X(cairo_status) X(cairo_status_to_string) X(cairo_stroke) X(cairo_surface_destroy)         \
  X(cairo_surface_finish) X(cairo_surface_status) X(cairo_surface_write_to_png_stream)

struct CairoLibrary {
#define VDPLOT_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
  VDPLOT_CAIRO_FUNCTIONS(VDPLOT_CAIRO_POINTER)
#undef VDPLOT_CAIRO_POINTER
};

// The loaded library, or nullptr with the reason in *why. Loaded once; a
// failure is remembered. VD_CAIRO_LIBRARY names another file to load.
const CairoLibrary* LoadCairo(std::string* why);

}  // namespace vdplot
