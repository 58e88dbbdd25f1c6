// The exports: svg, hpgl, gcode, pdf, png and vd, each declared at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/write/exports.h"
#include "vdplot/write/render.h"

namespace vdplot {

namespace {

// The file names of an export: the plot file, and the output (given, or
// beside the plot file with `extension`).
bool ExportFiles(const char* command, const CommandLine& line, const char* extension,
                 std::string* input, std::string* output) {
  if (line.files.empty() || line.files.size() > 2) {
    Usage(command, "give the drawing and, if you like, the output file");
    return false;
  }
  *input = line.files[0];
  *output = line.files.size() == 2 ? line.files[1]
            : *input == "-"        ? "-"
                                   : DefaultOutputName(*input, extension);
  // The same file under any name, before anything is read or written.
  if (ReplacesInput(*output, IdOfPath(*input))) {
    Usage(command, "the output would replace the drawing");
    return false;
  }
  return true;
}

// Callers write the export itself as the first argument and let it fill `error`. That works
// because `error` is bound by reference and read only here, after both arguments have been
// evaluated.
int Finish(bool ok, const std::string& error) {
  return ok ? 0 : Refuse(error);
}

// What every export starts from: its two files, the settings for this run
// and how the drawing is read and placed.
struct ExportRequest {
  // Both are "-" when the input is "-" and no output is named.
  std::string input, output;
  PlotSettings settings;
  InputOptions input_options;
};

// Lies outside the exit statuses, which are 0 or above, so StartExport can return either through
// one int.
constexpr int kGoOn = -1;

// Reads the export's files and settings; kGoOn, or the status to end with (a
// usage error told).
int StartExport(const char* command, const char* extension, const CommandLine& line,
                ExportRequest* r) {
  if (!ExportFiles(command, line, extension, &r->input, &r->output)) return 1;
  // The settings must be loaded before the options are read, because InputOptionsFrom takes travel
  // and simplify from them. The || keeps that order and stops at the first failure.
  if (!LoadSettingsFor(line, &r->settings) ||
      !InputOptionsFrom(command, line, r->settings, &r->input_options))
    return 1;
  return kGoOn;
}

// Hands the open reader straight to a writer, where RunWholeExport first fills a Drawing.
// `command` picks both the pen table's parser and the writer: "gcode" one way, any other name
// HP-GL.
int RunWriterExport(const char* command, const char* extension, const CommandLine& line) {
  bool gcode = std::strcmp(command, "gcode") == 0;
  ExportRequest r;
  if (int status = StartExport(command, extension, line, &r); status != kGoOn) return status;
  const PlotSettings& settings = r.settings;
  std::string error;
  PenTable pens;
  // The pen table is checked before the drawing or the output is opened, so a bad one ends as a
  // usage error with the output not yet opened.
  bool table_ok = gcode ? ParsePenTable(settings.pens, &pens, &error)
                        : HpglPenTable(settings.pens, &pens, &error);
  if (!table_ok) return Usage(command, error);
  PlotReader reader;
  // The input is opened before the output, so a drawing that cannot be opened ends the run before
  // the output is opened.
  if (!OpenInput(r.input, r.input_options, &reader, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  HpglWriter hpgl(pens);
  GcodeWriter gcode_writer(settings, pens);
  // The cast gives both arms of ?: one type, as pointers to two different writer classes have none
  // in common. Both writers are built, but only the chosen one is passed on.
  PlotterWriter* writer = gcode ? static_cast<PlotterWriter*>(&gcode_writer) : &hpgl;
  return Finish(ExportWithWriter(&reader, writer, &out, &error), error);
}

int RunHpgl(const CommandLine& line) { return RunWriterExport("hpgl", ".hpgl", line); }
int RunGcode(const CommandLine& line) { return RunWriterExport("gcode", ".gcode", line); }

int RunSvg(const CommandLine& line) {
  ExportRequest r;
  if (int status = StartExport("svg", ".svg", line, &r); status != kGoOn) return status;
  const Placement& placement = r.input_options.placement;
  Sheet sheet = PlacedSheet(placement);
  // An option that moves the drawing counts as a given sheet too, since it is placed relative to
  // one. Otherwise ExportSvg gets nullptr in place of a sheet.
  bool sheet_given = placement.has_sheet || MovesDrawing(placement);
  std::string error;
  PlotReader reader;
  if (!OpenInput(r.input, r.input_options, &reader, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  return Finish(ExportSvg(&reader, sheet_given ? &sheet : nullptr, PenLookFrom(r.settings), &out,
                          &error),
                error);
}

// PDF, PNG and VD: the drawing read whole, then written in one piece.
int RunWholeExport(const char* command, const char* extension, const CommandLine& line) {
  bool vd = std::strcmp(command, "vd") == 0;
  ExportRequest r;
  if (int status = StartExport(command, extension, line, &r); status != kGoOn) return status;
  const std::string& input = r.input;
  const InputOptions& input_options = r.input_options;
  std::string error;
  double dpi = 150;
  if (const std::string* d = Option(line, "--dpi")) {
    char* end = nullptr;
    dpi = std::strtod(d->c_str(), &end);
    // The end pointer must reach the end of the text, so "300dpi" is refused at its "d". An empty
    // text passes that test but leaves dpi 0, which the range refuses. The range is written as a
    // negation so that NaN, which fails both comparisons, is refused too.
    if (end != d->c_str() + d->size() || !(dpi >= 10 && dpi <= 2400))
      return Usage(command, "--dpi takes dots per inch, 10 to 2400");
  }
  std::string name;
  Drawing drawing;
  // The drawing is read whole before the output is opened, so input that fails halfway leaves the
  // output unopened.
  if (!ReadInput(input, input_options, &name, &drawing, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  const Placement& placement = input_options.placement;
  if (vd) {
    const std::string* system = Option(line, "--system");
    const std::string* picture = Option(line, "--picture");
    // For "plots/fox.hpgl" the last slash is at 5, so the name starts at 6: "fox.hpgl". Without a
    // slash rfind gives npos, and npos + 1 wraps round to 0, which keeps the whole name.
    std::string base = input == "-" ? "drawing" : input.substr(input.rfind('/') + 1);
    // Cuts from the last dot: "fox.hpgl" becomes "fox" and "a.b.svg" becomes "a.b". A dot in first
    // place is kept, since cutting there would leave an empty picture name.
    if (base.rfind('.') != std::string::npos && base.rfind('.') > 0) base.resize(base.rfind('.'));
    // Placed on a sheet, the drawing's canvas is that sheet; else it fits the drawing.
    const Sheet placed = PlacedSheet(placement);
    const bool on_sheet = placement.has_sheet || MovesDrawing(placement);
    return Finish(WriteVd(drawing.commands, on_sheet ? &placed : nullptr, system != nullptr ? *system : "vdplot",
                          picture != nullptr ? *picture : base, &out, &error),
                  error);
  }
  Sheet sheet = PlacedSheet(placement);
  if (!placement.has_sheet && !MovesDrawing(placement)) {
    Figures figures;
    PenState st;
    // `st` carries the pen's state from one command to the next, so the commands must go through
    // Track in drawing order, starting from a fresh state.
    for (const PlotCommand& c : drawing.commands) Track(c, &st, &figures);
    sheet = SheetFor(figures);
  }
  // "vd" has returned above, so of the three names only "pdf" and "png" get here.
  RenderKind kind = std::strcmp(command, "pdf") == 0 ? RenderKind::kPdf : RenderKind::kPng;
  return Finish(RenderSheet(kind, drawing.commands, sheet, PenLookFrom(r.settings), dpi, &out, &error),
                error);
}

int RunPdf(const CommandLine& line) { return RunWholeExport("pdf", ".pdf", line); }
int RunPng(const CommandLine& line) { return RunWholeExport("png", ".png", line); }
int RunVd(const CommandLine& line) { return RunWholeExport("vd", ".vd", line); }

constexpr OptionKind kText = OptionKind::kText;

}  // namespace

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to its file and AllCommands could not refer to it. `settings` must
// spell the keys as AllSettings does, since the manual page matches them by text.
const CommandEntry kSvgCommand = {
    .name = "svg",
    .arguments = "FILE [OUT.svg]",
    .summary = "SVG in millimetres, one layer per pen",
    .text = "Writes SVG in millimetres, upright, one Inkscape layer per pen in the order\n"
            "of first use, each pen-down run one path in the pen's colour. OUT.svg is\n"
            "FILE.svg by default, \"-\" the standard output. The sheet is the one given, or\n"
            "the smallest 4:3 sheet from the origin that holds the drawing, at least 160x120.\n",
    .settings = {"pen_width", "pen_colours", "pen_widths", "palette", "travel", "simplify"},
    .run = RunSvg,
};

const CommandEntry kHpglCommand = {
    .name = "hpgl",
    .arguments = "FILE [OUT.hpgl]",
    .summary = "HP-GL for HP and other plotters",
    .text = "Writes HP-GL: IN; then SPn; PUx,y; PDx,y,...; in plotter units of 0.025 mm,\n"
            "and PU;SP0; at the end. TABLE maps the file's pens to the plotter's, as\n"
            "\"0:1 2:3\"; pen 0 goes to pen 1 unless the table names it (SP0 is no pen).\n"
            "OUT.hpgl is FILE.hpgl by default, \"-\" the standard output.\n",
    .settings = {"pens", "travel", "simplify"},
    .run = RunHpgl,
};

const CommandEntry kGcodeCommand = {
    .name = "gcode",
    .arguments = "FILE [OUT.gcode]",
    .summary = "G-code for GRBL pen plotters",
    .text = "Writes G-code for GRBL pen plotters: G21, G90, travel as G0, drawing as G1\n"
            "at the feed (the drawing speed x 60 mm/min unless set), the pen raised by\n"
            "\"G0 Z5\" and lowered by \"G1 Z0 F1000\" unless told otherwise, and at each\n"
            "change of pen after the first (which goes in before the start) M0 (a pause)\n"
            "with a comment naming the pen. It ends with the pen up, G0 X0 Y0 and M2.\n",
    .settings = {"pens", "draw_speed", "pen_up", "pen_down", "feed", "travel", "simplify"},
    .run = RunGcode,
};

const CommandEntry kPdfCommand = {
    .name = "pdf",
    .arguments = "FILE [OUT.pdf]",
    .summary = "a vector PDF of the sheet",
    .text = "Writes a vector PDF of one page, the sheet, each pen in its colour and width.\n",
    .settings = {"pen_width", "pen_colours", "pen_widths", "palette", "travel", "simplify"},
    .run = RunPdf,
};

// The 10 to 2400 in the help repeats the limits that RunWholeExport tests, and the 150 its
// starting value; change them together.
const CommandEntry kPngCommand = {
    .name = "png",
    .arguments = "FILE [OUT.png]",
    .summary = "a picture of the sheet (150 dpi by default)",
    .text = "Writes an antialiased PNG of the sheet at N dots per inch (150 by default).\n",
    .options = {{.name = "--dpi", .kind = OptionKind::kNumber, .value = "N",
                 .help = "dots per inch, 10 to 2400"}},
    .settings = {"pen_width", "pen_colours", "pen_widths", "palette", "travel", "simplify"},
    .run = RunPng,
};

// The settings hold no pen widths or colours, because WriteVd is given no PenLook. --system and
// --picture are read in the VD branch of RunWholeExport.
const CommandEntry kVdCommand = {
    .name = "vd",
    .arguments = "FILE [OUT.vd]",
    .summary = "a VD drawing for vdshow, vdshower and vdpen",
    .text = "Writes a VD drawing of the input fitted to the canvas, pens as its 16\n"
            "colours (pen n takes n mod 16); the header names the system (vdplot unless\n"
            "given) and the picture (the file's name unless given). With the sheet\n"
            "options the canvas stands for the sheet, the drawing placed on it.\n",
    .options = {{.name = "--system", .kind = kText, .value = "NAME", .help = "the system in the header"},
                {.name = "--picture", .kind = kText, .value = "NAME",
                 .help = "the picture's name in the header"}},
    .settings = {"travel", "simplify"},
    .run = RunVd,
};

}  // namespace vdplot
