// The sheet a drawing goes on, and its placement there: size, orientation,
// margin, fit or scale, centre, rotation, offset; the plotter's travel; and
// the refusal or clipping of what leaves them.
#pragma once

#include <string>
#include <vector>

#include "vdplot/model/drawing.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/plotfile.h"

namespace vdplot {

enum class Orientation { kAsGiven, kLandscape, kPortrait };

struct Placement {
  bool has_sheet = false;
  Sheet sheet;  // as given, before the orientation
  Orientation orientation = Orientation::kAsGiven;
  double margin_mm = 0;
  bool fit = false;
  bool has_fit_box = false;
  Sheet fit_box;     // with has_fit_box: fitted into this box instead of the sheet
  double scale = 0;  // 0: none given
  bool centre = false;
  double rotate = 0;  // degrees, counter-clockwise
  char flip = 0;      // 'x' mirrors left and right, 'y' top and bottom; 0: none
  double offset_x_mm = 0, offset_y_mm = 0;
  bool clip = false;
  bool has_travel = false;
  Sheet travel;  // the plotter's reach from the origin
};

// Whether the placement changes the coordinates or checks them at all.
bool MovesDrawing(const Placement& p);
bool ChecksDrawing(const Placement& p);
// The sheet with its orientation; A4 when a placement needs one and none was given.
Sheet PlacedSheet(const Placement& p);

// A5 to A0, Letter, Legal, Tabloid (portrait) or "WxH" in millimetres.
bool ParseSheetSize(const std::string& text, Sheet* sheet);
// "X,Y" in millimetres.
bool ParseOffset(const std::string& text, double* x, double* y);

// Places the commands on the sheet: turned, flipped, fitted or scaled,
// centred, offset, in that order; then refuses (false with *error "FILE:
// the drawing ... leaves ...") what is beyond the sheet or the travel, or with
// clip cuts it exactly at their edge. The regions, when given, are placed
// alike and keep their places among the commands.
bool PlaceCommands(const std::string& name, const Placement& p, std::vector<PlotCommand>* commands,
                   std::string* error, std::vector<Region>* regions = nullptr);

// Keeps only what the pens of `list` ("1,3 4") draw; false with *error for a bad list.
bool ParsePenList(const std::string& list, std::vector<bool>* pens, std::string* error);
void KeepPens(const std::vector<bool>& pens, std::vector<PlotCommand>* commands,
              std::vector<Region>* regions = nullptr);

// The part of the segment (x0,y0)-(x1,y1) inside the rectangle from
// (left, low) to (right, high), in place; false when none of it is.
bool ClipToRectangle(double left, double low, double right, double high, double* x0, double* y0,
                     double* x1, double* y1);

}  // namespace vdplot
