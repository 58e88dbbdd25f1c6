/*
 * Turns a path into plot commands. ReadInput tells the format from the first bytes, lets the
 * matching reader fill a Drawing, then keeps the chosen pens, places commands and regions, and
 * runs the line steps. OpenInput, StreamVd and InputSource::Open first check with IsStream and
 * NeedsWhole whether a regular file can be taken as it streams; otherwise OpenInput and
 * InputSource fall back on ReadInput, while StreamVd leaves the input to its caller. Failures
 * return false with a message in *error.
 */
#include "vdplot/operate/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "vdplot/model/output.h"
#include "vdplot/operate/hatch.h"
#include "vdplot/operate/lines.h"
#include "vdplot/operate/merge.h"
#include "vdplot/operate/occult.h"
#include "vdplot/operate/simplify.h"
#include "vdplot/read/hpgl.h"
#include "vdplot/read/svg.h"
#include "vdplot/read/vd.h"

namespace vdplot {

// The order told here is the one ApplySteps runs, so the two must change together.
const char kStepOrder[] =
    "The drawing is read, --only-pens keeps its pens, the sheet options place\n"
    "it (turned, flipped, fitted or scaled, centred, offset, refused or clipped),\n"
    "then in this order: --hatch, --occult, --simplify (the setting),\n"
    "--min-length, --merge, --reloop, --multipass. Lengths are mm on the sheet.\n";

// A merge distance of 0 still counts as asked for, which is why its off value is below 0 and the
// test is >= 0.
bool HasLineSteps(const InputOptions& o) {
  return o.hatch_mm > 0 || o.occult || o.min_length_mm > 0 || o.merge_mm >= 0 || o.reloop || o.multipass > 1;
}

namespace {

constexpr std::size_t kSniffBytes = 512;
constexpr std::size_t kMaxText = 1u << 30;  // HP-GL and SVG read whole

std::string DisplayName(const std::string& path) { return path == "-" ? "(standard input)" : path; }

// What can be read only once: the standard input, a pipe, a FIFO, a device.
bool IsStream(const std::string& path) {
  struct stat st;
  // When stat fails the path counts as no stream, and the open that follows reports the error.
  // Directories are left out too, so that they are not taken for something to read once.
  return path == "-" || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

// Reads up to `limit` bytes of the file (all when limit is 0).
bool ReadBytes(const std::string& path, std::size_t limit, std::string* out, std::string* error) {
  int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = Visible(path) + ": cannot open: " + std::strerror(errno);
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    std::size_t want = sizeof buf;
    // The limit counts what *out already holds, so *out must come in empty for a head of exactly
    // `limit` bytes.
    if (limit != 0) want = std::min(want, limit - out->size());
    if (want == 0) break;
    ssize_t n = ::read(fd, buf, want);
    // A signal that interrupts the read is no failure: the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Visible(DisplayName(path)) + ": read failed: " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    out->append(buf, static_cast<std::size_t>(n));
    // Tested after the append, so the text can pass kMaxText by up to one buffer of 65536 bytes
    // before it is refused.
    if (out->size() > kMaxText) {
      *error = Visible(DisplayName(path)) + ": too large to read whole";
      ok = false;
      break;
    }
  }
  if (fd != 0) ::close(fd);
  return ok;
}

bool ReadPlotText(const std::string& name, std::string text, Drawing* drawing, std::string* error) {
  PlotReader reader;
  reader.OpenText(name, std::move(text));
  PlotCommand c;
  int r;
  // Next gives 1 with a command, 0 at the end and a negative number on an error, so only 0 after
  // the loop means the whole text was read.
  while ((r = reader.Next(&c)) == 1) {
    if (!AddCommand(drawing, c)) {
      *error = name + ":" + std::to_string(reader.Line()) + ": " + OverBudget(*drawing);
      return false;
    }
  }
  if (r < 0) *error = reader.Error();
  return r == 0;
}

// Whatever needs the complete command list rules out streaming. Simplify is named apart because
// HasLineSteps leaves it out, and a wish for effects counts even when no step is on.
bool NeedsWhole(const InputOptions& o) {
  return ChecksDrawing(o.placement) || !o.only_pens.empty() || o.simplify_mm > 0 || HasLineSteps(o) ||
         o.effects != nullptr;
}

// The strokes (pen-down runs) and their length in mm.
void Measure(const std::vector<PlotCommand>& commands, std::size_t* strokes, double* length_mm) {
  *strokes = 0;
  double length = 0, x = 0, y = 0;
  bool down = false;
  for (const PlotCommand& c : commands) {
    if (c.op == PlotOp::kDraw) {
      if (!down) ++*strokes;
      length += std::hypot(c.x - x, c.y - y);
    }
    // A pen command ends the stroke but keeps the position, so a draw after it counts as a new
    // stroke measured from the old point. A move to (0, 0) and a draw to (3000, 4000) give one
    // stroke of 5 mm.
    if (c.op == PlotOp::kMove || c.op == PlotOp::kDraw) x = c.x, y = c.y, down = c.op == PlotOp::kDraw;
    else if (c.op == PlotOp::kPen) down = false;
  }
  *length_mm = length / 1000;
}

// Runs one step, telling its effect when the options ask.
template <typename F>
bool Step(const InputOptions& o, const char* name, Drawing* d, F step) {
  StepEffect e;
  e.step = name;
  // Measuring walks every command, so it is done only when the effects are wanted.
  if (o.effects != nullptr) Measure(d->commands, &e.strokes_before, &e.length_before_mm);
  // A step that fails leaves no entry in the effects.
  if (!step()) return false;
  if (o.effects != nullptr) {
    Measure(d->commands, &e.strokes_after, &e.length_after_mm);
    o.effects->push_back(e);
  }
  return true;
}

// The line operations in their one order (kStepOrder). False with *error.
bool ApplySteps(const std::string& name, const InputOptions& o, Drawing* d, std::string* error) {
  // Wraps a step that cannot fail so that it fits Step, whose result can then be ignored below.
  auto always = [](auto f) { return [f] { f(); return true; }; };
  if (o.hatch_mm > 0 &&
      !Step(o, "hatch", d, [&] { return HatchDrawing(o.hatch_mm, o.hatch_angle, o.hatch_outline, d); })) {
    *error = name + ": " + OverBudget(*d);
    return false;
  }
  if (o.occult) Step(o, "occult", d, always([&] { OccultDrawing(d); }));
  if (o.simplify_mm > 0) Step(o, "simplify", d, always([&] { SimplifyStrokes(o.simplify_mm, &d->commands); }));
  if (o.min_length_mm > 0) Step(o, "min-length", d, always([&] { DropShortStrokes(o.min_length_mm, &d->commands); }));
  if (o.merge_mm >= 0) Step(o, "merge", d, always([&] { MergeStrokes(o.merge_mm, &d->commands); }));
  if (o.reloop) Step(o, "reloop", d, always([&] { ReloopStrokes(&d->commands); }));
  if (o.multipass > 1) {
    Step(o, "multipass", d, always([&] { MultipassStrokes(o.multipass, &d->commands); }));
    // Each further pass repeats the stroke's draws, so a drawing within its budget can outgrow it
    // here: one stroke of 400 draws in three passes makes 1200.
    if (d->commands.size() > d->max_points) {
      *error = name + ": " + OverBudget(*d);
      return false;
    }
  }
  return true;
}

// Refuses a command beyond the budget, as a drawing in memory does.
struct BudgetSink : CommandSink {
  CommandSink* next;
  uint64_t max_points;
  uint64_t taken = 0;
  BudgetSink(CommandSink* n, uint64_t max) : next(n), max_points(max) {}
  bool Take(const PlotCommand& c, std::string* why) override {
    // With max_points 3, three commands pass and the fourth is refused before it reaches `next`.
    if (taken >= max_points) {
      // An empty drawing that only carries the limit, to get the same message as a drawing in
      // memory.
      Drawing full;
      full.max_points = max_points;
      *why = OverBudget(full);
      return false;
    }
    ++taken;
    return next->Take(c, why);
  }
};

}  // namespace

bool ReadInput(const std::string& path, const InputOptions& options, std::string* name,
               Drawing* drawing, std::string* error) {
  *name = DisplayName(path);
  // Set before a reader runs, since commands are counted against it as they are added.
  drawing->max_points = options.max_points;
  std::string text;
  // A VD file is read by its own reader from the file: only its head here.
  const bool stream = IsStream(path);
  // A stream cannot be read a second time, so it is taken whole at once; for a file the head is
  // enough to choose the reader.
  if (!ReadBytes(path, stream ? 0 : kSniffBytes, &text, error)) return false;
  InputKind kind = SniffInput(text.data(), text.size());
  if (kind == InputKind::kVd) {
    if (stream) {
      *error = *name + ": a VD drawing is read from a file, not the standard input";
      return false;
    }
    if (!ReadVd(path, options.width_mm, drawing, error)) return false;
  } else if (kind == InputKind::kUnknown) {
    *error = *name + ": not a drawing vdplot reads (a plot file of vdpen, VD, HP-GL or SVG)";
    return false;
  } else {
    // A full head may be only the start of the file, so the file is read again from its beginning.
    // A shorter one, say 300 bytes, is already the whole file. Without the clear the head would
    // stand in the text twice.
    if (!stream && text.size() == kSniffBytes) {
      text.clear();
      if (!ReadBytes(path, 0, &text, error)) return false;
    }
    SvgOptions svg;
    svg.tolerance_mm = options.tolerance_mm;
    svg.strokes_only = options.strokes_only;
    bool ok = kind == InputKind::kPlot ? ReadPlotText(*name, std::move(text), drawing, error)
              : kind == InputKind::kHpgl ? ReadHpgl(*name, text, options.tolerance_mm, drawing, error)
                                         : ReadSvg(*name, text, svg, drawing, error);
    if (!ok) return false;
  }
  for (const std::string& w : drawing->warnings) std::fprintf(stderr, "vdplot: %s\n", w.c_str());
  // Pens are dropped before the placement, so it works on the kept ones alone. The regions go
  // through both calls beside the commands, because hatching uses them afterwards.
  if (!options.only_pens.empty()) KeepPens(options.only_pens, &drawing->commands, &drawing->regions);
  if (!PlaceCommands(*name, options.placement, &drawing->commands, error, &drawing->regions)) return false;
  return ApplySteps(*name, options, drawing, error);
}

bool OpenInput(const std::string& path, const InputOptions& options, PlotReader* reader,
               std::string* error) {
  if (!IsStream(path) && !NeedsWhole(options)) {
    std::string head;
    if (!ReadBytes(path, kSniffBytes, &head, error)) return false;
    if (SniffInput(head.data(), head.size()) == InputKind::kPlot) {
      // The reader opens the path itself and so starts at the first byte; the head served only to
      // tell the format.
      if (reader->Open(path)) return true;
      *error = reader->Error();
      return false;
    }
  }
  std::string name;
  Drawing drawing;
  if (!ReadInput(path, options, &name, &drawing, error)) return false;
  reader->OpenCommands(name, std::move(drawing.commands));
  return true;
}

bool StreamVd(const std::string& path, const InputOptions& options, CommandSink* sink,
              bool* streamed, std::string* error) {
  *streamed = false;
  // True with *streamed still false means that nothing reached the sink and the caller must read
  // the input another way.
  if (IsStream(path) || NeedsWhole(options)) return true;
  std::string head;
  if (!ReadBytes(path, kSniffBytes, &head, error)) return false;
  if (SniffInput(head.data(), head.size()) != InputKind::kVd) return true;
  *streamed = true;
  BudgetSink budget(sink, options.max_points);
  // *streamed is already true here, so a failure is told apart from an input left alone. Commands
  // taken before the failure have already gone on to the sink.
  return WalkVd(path, options.width_mm, &budget, error);
}

InputSource::~InputSource() {
  // The descriptor belongs to this object alone, as copying is deleted.
  if (fd_ >= 0) ::close(fd_);
}

bool InputSource::Open(const std::string& path, const InputOptions& options, std::string* error) {
  path_ = path;
  name_ = DisplayName(path);
  // After a successful Open either fd_ is set or commands_ holds the drawing; OpenReader chooses
  // by fd_.
  if (!IsStream(path) && !NeedsWhole(options)) {
    std::string head;
    if (!ReadBytes(path, kSniffBytes, &head, error)) return false;
    if (SniffInput(head.data(), head.size()) == InputKind::kPlot) {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ < 0) *error = Visible(path) + ": cannot open: " + std::strerror(errno);
      return fd_ >= 0;
    }
  }
  Drawing drawing;
  if (!ReadInput(path, options, &name_, &drawing, error)) return false;
  commands_ = std::move(drawing.commands);
  return true;
}

bool InputSource::OpenReader(PlotReader* reader, std::string* error) const {
  if (fd_ < 0) {
    // commands_ is const here and cannot be moved from, so the drawing stays for later readers.
    reader->OpenCommands(name_, commands_);
    return true;
  }
  if (reader->OpenDescriptor(path_, fd_)) return true;
  *error = reader->Error();
  return false;
}

}  // namespace vdplot
