// vdplot stats FILE: the plot's figures and its estimated time.
#include <cstdio>

#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/cli/stats_text.h"
#include "vdplot/model/figures.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/time.h"
#include "vdplot/write/exports.h"

namespace vdplot {

namespace {

// Each command measured and timed as the walk of a VD drawing makes it.
struct MeasureSink : CommandSink {
  // The pointer is borrowed, so the clock must outlive the sink; RunStats declares the clock first
  // in the same block.
  MeasureClock* measure;
  explicit MeasureSink(MeasureClock* m) : measure(m) {}
  // Returning true without touching the error string means measuring itself never reports a
  // failure.
  bool Take(const PlotCommand& c, std::string*) override {
    measure->Add(c);
    return true;
  }
};

int RunStats(const CommandLine& line) {
  if (line.files.size() != 1) return Usage("stats", "give one drawing");
  PlotSettings settings;
  InputOptions input;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("stats", line, settings, &input)) return 1;
  Figures figures;
  double seconds = 0;
  std::string error;
  // The name as typed stands for a streamed drawing; the reader path replaces it with the reader's
  // own name.
  std::string name = line.files[0];
  std::vector<StepEffect> steps;
  // Must be set before the input is opened or streamed. Without line steps the vector stays empty,
  // and both writers then leave the steps out.
  if (HasLineSteps(input)) input.effects = &steps;
  PenTable pens;
  std::string pens_error;
  const bool pens_read = PlotterPenTable(settings, &pens, &pens_error);
  // A VD drawing goes from its walk straight into the figures; with a bad pen
  // table it is opened as any other, for the refusals in their order.
  bool streamed = false;
  if (pens_read) {
    MeasureClock measure(settings, pens, &figures);
    MeasureSink sink(&measure);
    // There are three outcomes: false is a failure with its error, true with `streamed` set means
    // the figures are complete, and true without it falls through to the reader below.
    if (!StreamVd(line.files[0], input, &sink, &streamed, &error)) return Refuse(error);
    measure.End();
    seconds = measure.Seconds();
  }
  if (!streamed) {
    PlotReader reader;
    InputSource source;
    if (!source.Open(line.files[0], input, &error) || !source.OpenReader(&reader, &error)) return Refuse(error);
    // The error held back from PlotterPenTable is reported only here, so a file that cannot be
    // opened is refused first.
    if (!pens_read) return Usage("stats", pens_error);
    if (!MeasureAndEstimate(&reader, settings, pens, &figures, &seconds)) return Refuse(reader.Error());
    name = reader.Name();
  }
  std::string text;
  // The comma operator keeps both text writers inside the unbraced else; as two statements, the
  // step rows would also follow the JSON.
  if (HasOption(line, "--json"))
    WriteFiguresJson(name, figures, seconds, settings, &text, steps);
  else
    WriteFiguresText(name, figures, seconds, settings, &text), WriteStepsText(steps, &text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushing before returning lets a failure to write out buffered text reach the exit status as
  // 2.
  return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace

const CommandEntry kStatsCommand = {
    .name = "stats",
    .arguments = "FILE",
    .summary = "counts, lengths, extent, estimated time",
    .text = "Prints the plot's figures: lines, points, strokes (pen-down runs), pen\n"
            "changes, pens used, pen-down and pen-up length in mm (pen-up from the\n"
            "origin, where the pen starts), the bounding box of what is drawn, and the\n"
            "estimated plotting time at the settings' speeds; with line operations,\n"
            "each one's strokes and pen-down length before and after it.\n",
    .options = {{.name = "--json", .help = "the figures as JSON"}},
    .settings = {"language", "baud", "draw_speed", "travel_speed", "lift_time", "pen_up", "pen_down",
                 "pen_change", "travel", "acceleration", "steps_per_mm", "simplify"},
    .run = RunStats,
};

}  // namespace vdplot
