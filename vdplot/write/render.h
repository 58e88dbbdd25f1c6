// The sheet drawn with cairo: a vector PDF of one page, or an antialiased PNG.
#pragma once

#include <string>
#include <vector>

#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/palette.h"
#include "vdplot/model/plotfile.h"

namespace vdplot {

enum class RenderKind { kPdf, kPng };

// Draws every pen-down run on the sheet (y up), each pen in its colour and
// width. False with *error.
bool RenderSheet(RenderKind kind, const std::vector<PlotCommand>& commands, const Sheet& sheet,
                 const PenLook& look, double dpi, OutputFile* out, std::string* error);

// A VD drawing of the commands, pens as colours: the sheet given (or, with
// none, the drawing itself) fitted to the canvas.
bool WriteVd(const std::vector<PlotCommand>& commands, const Sheet* sheet, const std::string& system,
             const std::string& picture, OutputFile* out, std::string* error);

}  // namespace vdplot
