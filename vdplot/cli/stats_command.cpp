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

int RunStats(const CommandLine& line) {
  if (line.files.size() != 1) return Usage("stats", "give one drawing");
  PlotSettings settings;
  InputOptions input;
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("stats", line, settings, &input)) return 1;
  PlotReader reader;
  Figures figures;
  double seconds = 0;
  std::string error;
  InputSource source;
  if (!source.Open(line.files[0], input, &error) || !source.OpenReader(&reader, &error)) return Refuse(error);
  PenTable pens;
  if (!PlotterPenTable(settings, &pens, &error)) return Usage("stats", error);
  if (!MeasureAndEstimate(&reader, settings, pens, &figures, &seconds)) return Refuse(reader.Error());
  std::string text;
  if (HasOption(line, "--json"))
    WriteFiguresJson(reader.Name(), figures, seconds, settings, &text);
  else
    WriteFiguresText(reader.Name(), figures, seconds, settings, &text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace

const CommandSpec kStatsCommand = {
    .name = "stats",
    .arguments = "FILE",
    .summary = "counts, lengths, extent, estimated time",
    .text = "Prints the plot's figures: lines, points, strokes (pen-down runs), pen\n"
            "changes, pens used, pen-down and pen-up length in mm (pen-up from the\n"
            "origin, where the pen starts), the bounding box of what is drawn, and the\n"
            "estimated plotting time at the settings' speeds.\n",
    .options = {{.name = "--json", .help = "the figures as JSON"}},
    .settings = {"language", "baud", "draw_speed", "travel_speed", "lift_time", "pen_up", "pen_down",
                 "pen_change", "travel", "acceleration", "steps_per_mm", "simplify"},
    .run = RunStats,
};

}  // namespace vdplot
