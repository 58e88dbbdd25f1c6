// Any drawing vdplot takes, opened as plot commands: plot files, VD, HP-GL
// and SVG, told apart by their content, then placed on the sheet.
#pragma once

#include <string>
#include <vector>

#include "plot/screen.h"
#include "vdplot/model/drawing.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/operate/sheet.h"

namespace vdplot {

struct InputOptions {
  double width_mm = kDefaultScreenWidth / 10.0;  // the VD canvas' width, as vdpen's /L:
  double tolerance_mm = 0.05;  // curves to lines
  Placement placement;
  std::vector<bool> only_pens;  // empty: every pen
  double simplify_mm = 0;       // points this close to their neighbours' line dropped; 0: none
  uint64_t max_points = kDefaultMaxPoints;  // what the drawing may expand to in memory
  bool strokes_only = false;    // SVG: leave out the shapes that are only filled
};

// Opens `path` ("-" the standard input) on `reader`. A plot file that nothing
// changes is read as it streams; any other input is read whole. Warnings go
// to the standard error. False with *error.
bool OpenInput(const std::string& path, const InputOptions& options, PlotReader* reader,
               std::string* error);

// The same into memory.
bool ReadInput(const std::string& path, const InputOptions& options, std::string* name,
               Drawing* drawing, std::string* error);

// A drawing read more than once (view, send), opened once: a plot file that
// streams is kept open; a pipe, a FIFO, the standard input and any drawing
// that must be read whole are read into memory first.
class InputSource {
 public:
  InputSource() = default;
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  // False with *error.
  bool Open(const std::string& path, const InputOptions& options, std::string* error);
  // A reader from the start of the drawing. False with *error.
  bool OpenReader(PlotReader* reader, std::string* error) const;

 private:
  std::string path_, name_;
  int fd_ = -1;  // the plot file streamed, or -1
  std::vector<PlotCommand> commands_;
};

}  // namespace vdplot
