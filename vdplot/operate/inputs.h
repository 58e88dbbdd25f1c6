// Any drawing vdplot takes, opened as plot commands: plot files, VD, HP-GL
// and SVG, told apart by their content, then placed on the sheet.
#pragma once

#include <string>
#include <vector>

#include "plot/screen.h"
#include "vdplot/model/drawing.h"
#include "vdplot/model/plotfile.h"
#include "vdplot/operate/sheet.h"
#include "vdplot/read/vd.h"

namespace vdplot {

// What one step did to the drawing: its strokes and pen-down length in mm.
struct StepEffect {
  std::string step;
  std::size_t strokes_before = 0, strokes_after = 0;
  double length_before_mm = 0, length_after_mm = 0;
};

struct InputOptions {
  double width_mm = kDefaultScreenWidth / 10.0;  // the VD canvas' width, as vdpen's /L:
  double tolerance_mm = 0.05;  // curves to lines
  Placement placement;
  std::vector<bool> only_pens;  // empty: every pen
  double simplify_mm = 0;       // points this close to their neighbours' line dropped; 0: none
  uint64_t max_points = kDefaultMaxPoints;  // what the drawing may expand to in memory
  bool strokes_only = false;    // SVG: leave out the shapes that are only filled
  // The line operations, after the placement, in the order of kStepOrder.
  double hatch_mm = 0;          // filled regions hatched this far apart; 0: none
  double hatch_angle = 45;      // degrees
  bool hatch_outline = false;   // a hatched shape only filled keeps its outline
  bool occult = false;          // later shapes hide what lies beneath
  double min_length_mm = 0;     // shorter strokes dropped; 0: none
  double merge_mm = -1;         // strokes whose ends are this close joined; below 0: none
  bool reloop = false;          // closed strokes start nearest the pen
  int multipass = 1;            // each stroke drawn this many times
  std::vector<StepEffect>* effects = nullptr;  // when given, what each step applied did
};

// What the line operations do, in this order, after the placement.
extern const char kStepOrder[];
// Whether the options ask for any of them (simplify aside).
bool HasLineSteps(const InputOptions& o);

// Opens `path` ("-" the standard input) on `reader`. A plot file that nothing
// changes is read as it streams; any other input is read whole. Warnings go
// to the standard error. False with *error.
bool OpenInput(const std::string& path, const InputOptions& options, PlotReader* reader,
               std::string* error);

// The same into memory.
bool ReadInput(const std::string& path, const InputOptions& options, std::string* name,
               Drawing* drawing, std::string* error);

// A VD drawing in a file that the options leave as it is, handed to `sink`
// command by command as it is read, held nowhere but counted against the
// budget. Any other input is not read: *streamed false. False with *error.
bool StreamVd(const std::string& path, const InputOptions& options, CommandSink* sink,
              bool* streamed, std::string* error);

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
