#include "vdplot/cli/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vdplot/cli/input_options.h"
#include "vdplot/cli/stats_text.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/time.h"
#include "vdplot/write/exports.h"
#include "vdplot/write/render.h"

namespace vdplot {

int RunStats(const Args& args) {
  CommandLine line;
  if (!ParseCommandLine("stats", args, InputValueOptions(), WithInputFlags({"--json"}), &line)) return 1;
  if (line.help) {
    PrintHelp("stats");
    return 0;
  }
  if (line.files.size() != 1) return Usage("stats", "give one drawing");
  PlotSettings settings;
  InputOptions input;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("stats", line, settings, &input)) return 1;
  PlotReader reader;
  Figures figures;
  double seconds = 0;
  std::string error;
  InputSource source;
  if (!source.Open(line.files[0], input, &error) || !source.OpenReader(&reader, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  PenTable pens;
  if (!PlotterPenTable(settings, &pens, &error)) {
    std::fprintf(stderr, "vdplot stats: %s\n", error.c_str());
    return 1;
  }
  if (!MeasureAndEstimate(&reader, settings, pens, &figures, &seconds)) {
    std::fprintf(stderr, "%s\n", reader.Error().c_str());
    return 2;
  }
  std::string text;
  if (HasOption(line, "--json"))
    WriteFiguresJson(reader.Name(), figures, seconds, settings, &text);
  else
    WriteFiguresText(reader.Name(), figures, seconds, settings, &text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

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

int Finish(bool ok, const std::string& error) {
  if (ok) return 0;
  std::fprintf(stderr, "%s\n", error.c_str());
  return 2;
}

// What every export starts from: its command line, its two files, the
// settings for this run and how the drawing is read and placed.
struct ExportRequest {
  CommandLine line;
  std::string input, output;
  PlotSettings settings;
  InputOptions input_options;
};

constexpr int kGoOn = -1;

// Reads the export's command line; kGoOn, or the status to end with (its help
// shown, or a usage error told).
int StartExport(const char* command, const char* extension, const Args& args,
                const std::vector<std::string>& with_value, ExportRequest* r) {
  if (!ParseCommandLine(command, args, with_value, InputFlags(), &r->line)) return 1;
  if (r->line.help) {
    PrintHelp(command);
    return 0;
  }
  if (!ExportFiles(command, r->line, extension, &r->input, &r->output)) return 1;
  if (!LoadSettingsFor(r->line, &r->settings) ||
      !InputOptionsFrom(command, r->line, r->settings, &r->input_options))
    return 1;
  return kGoOn;
}

int RunWriterExport(const char* command, const char* extension, const Args& args) {
  bool gcode = std::strcmp(command, "gcode") == 0;
  ExportRequest r;
  if (int status = StartExport(command, extension, args, InputValueOptions(), &r); status != kGoOn)
    return status;
  const PlotSettings& settings = r.settings;
  std::string error;
  PenTable pens;
  bool table_ok = gcode ? ParsePenTable(settings.pens, &pens, &error)
                        : HpglPenTable(settings.pens, &pens, &error);
  if (!table_ok) return Usage(command, error);
  PlotReader reader;
  if (!OpenInput(r.input, r.input_options, &reader, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  HpglWriter hpgl(pens);
  GcodeWriter gcode_writer(settings, pens);
  PlotterWriter* writer = gcode ? static_cast<PlotterWriter*>(&gcode_writer) : &hpgl;
  return Finish(ExportWithWriter(&reader, writer, &out, &error), error);
}

}  // namespace

int RunHpgl(const Args& args) { return RunWriterExport("hpgl", ".hpgl", args); }
int RunGcode(const Args& args) { return RunWriterExport("gcode", ".gcode", args); }

int RunSvg(const Args& args) {
  ExportRequest r;
  if (int status = StartExport("svg", ".svg", args, InputValueOptions(), &r); status != kGoOn)
    return status;
  const Placement& placement = r.input_options.placement;
  Sheet sheet = PlacedSheet(placement);
  bool sheet_given = placement.has_sheet || MovesDrawing(placement);
  std::string error;
  PlotReader reader;
  if (!OpenInput(r.input, r.input_options, &reader, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  return Finish(ExportSvg(&reader, sheet_given ? &sheet : nullptr, PenLookFrom(r.line, r.settings), &out,
                          &error),
                error);
}

namespace {

// PDF, PNG and VD: the drawing read whole, then written in one piece.
int RunWholeExport(const char* command, const char* extension, const Args& args) {
  bool vd = std::strcmp(command, "vd") == 0;
  std::vector<std::string> own;
  if (vd) own = {"--system", "--picture"};
  if (std::strcmp(command, "png") == 0) own.push_back("--dpi");
  ExportRequest r;
  if (int status = StartExport(command, extension, args, WithInputValues(own), &r); status != kGoOn)
    return status;
  const CommandLine& line = r.line;
  const std::string& input = r.input;
  const InputOptions& input_options = r.input_options;
  std::string error;
  double dpi = 150;
  if (const std::string* d = Option(line, "--dpi")) {
    char* end = nullptr;
    dpi = std::strtod(d->c_str(), &end);
    if (end != d->c_str() + d->size() || !(dpi >= 10 && dpi <= 2400))
      return Usage(command, "--dpi takes dots per inch, 10 to 2400");
  }
  std::string name;
  Drawing drawing;
  if (!ReadInput(input, input_options, &name, &drawing, &error)) return Finish(false, error);
  OutputFile out;
  if (!out.Open(r.output)) return Finish(false, out.Error());
  if (vd) {
    const std::string* system = Option(line, "--system");
    const std::string* picture = Option(line, "--picture");
    std::string base = input == "-" ? "drawing" : input.substr(input.rfind('/') + 1);
    if (base.rfind('.') != std::string::npos && base.rfind('.') > 0) base.resize(base.rfind('.'));
    return Finish(WriteVd(drawing.commands, system != nullptr ? *system : "vdplot",
                          picture != nullptr ? *picture : base, &out, &error),
                  error);
  }
  const Placement& placement = input_options.placement;
  Sheet sheet = PlacedSheet(placement);
  if (!placement.has_sheet && !MovesDrawing(placement)) {
    Figures figures;
    PenState st;
    for (const PlotCommand& c : drawing.commands) Track(c, &st, &figures);
    sheet = SheetFor(figures);
  }
  RenderKind kind = std::strcmp(command, "pdf") == 0 ? RenderKind::kPdf : RenderKind::kPng;
  return Finish(RenderSheet(kind, drawing.commands, sheet, PenLookFrom(line, r.settings), dpi, &out, &error),
                error);
}

}  // namespace

int RunPdf(const Args& args) { return RunWholeExport("pdf", ".pdf", args); }
int RunPng(const Args& args) { return RunWholeExport("png", ".png", args); }
int RunVd(const Args& args) { return RunWholeExport("vd", ".vd", args); }

}  // namespace vdplot
