// vdplot optimise FILE OUT.plt: the pen-travel optimiser's command.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "vdplot/cli/commands.h"
#include "vdplot/cli/input_options.h"
#include "vdplot/model/figures.h"
#include "vdplot/model/output.h"
#include "vdplot/model/settings.h"
#include "vdplot/optimise/io.h"
#include "vdplot/optimise/optimise.h"
#include "vdplot/plotter/drivers.h"
#include "vdplot/plotter/time.h"

namespace vdplot {

namespace {

// A number of at most `limit`, not negative, from text such as "0.5".
bool ParseAmount(const std::string& text, double limit, double* out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The empty test is needed because strtod on "" leaves end at the terminating zero, which would
  // pass as a whole number read. Text left over fails, as the "mm" in "0.5mm" does. Writing !(v >=
  // 0) instead of v < 0 turns away NaN too, and infinity exceeds any finite limit. *out is
  // untouched on failure.
  if (text.empty() || *end != '\0' || !(v >= 0) || v > limit) return false;
  *out = v;
  return true;
}

// `before_s`, `after_s`: the plotting times, as stats gives them.
void PrintReport(std::FILE* out, const Figures& before, const Figures& after, double before_s,
                 double after_s, double seconds) {
  auto row = [out](const char* name, unsigned long long a, unsigned long long b) {
    std::fprintf(out, "%-16s %16llu %16llu\n", name, a, b);
  };
  std::fprintf(out, "%-16s %16s %16s\n", "", "before", "after");
  row("strokes", before.strokes, after.strokes);
  row("pen changes", before.pen_changes, after.pen_changes);
  std::fprintf(out, "%-16s %13.3f mm %13.3f mm\n", "pen-up travel", before.up_mm, after.up_mm);
  std::fprintf(out, "%-16s %13.3f mm %13.3f mm\n", "pen-down length", before.down_mm, after.down_mm);
  std::fprintf(out, "%-16s %16s %16s\n", "plotting time", FormatDuration(before_s).c_str(),
               FormatDuration(after_s).c_str());
  // A drawing with no pen-up travel has nothing to divide by, so its ratio is given as 1.
  // Otherwise 1200 mm brought down to 300 mm prints as 0.250.
  double ratio = before.up_mm > 0 ? after.up_mm / before.up_mm : 1;
  std::fprintf(out, "pen-up travel %.3f of the input's; optimised in %.3f s\n", ratio, seconds);
}

// Ends with 1 for a bad command line, settings or pen table and 2 when the plot file cannot be
// written; a drawing that cannot be read ends with the status Refuse gives. The output is written
// only once the drawing is loaded and ordered, so an earlier failure leaves it alone.
int RunOptimise(const CommandLine& line) {
  OptimiseOptions options;
  options.reverse = !HasOption(line, "--no-reverse");
  options.join = !HasOption(line, "--no-join");
  bool report = HasOption(line, "--report");
  // The options that are not the optimiser's own pass through here unremarked. Where an option
  // stands twice in the list, the later value wins.
  for (const auto& [name, value] : line.options) {
    double v = 0;
    if (name == "--tolerance") {
      if (!ParseAmount(value, 1000, &v)) {
        std::fputs("vdplot optimise: --tolerance needs millimetres from 0 to 1000\n", stderr);
        return 1;
      }
      // Millimetres become whole micrometres: 0.05 gives 50, and the limit of 1000 mm gives
      // 1000000, well within int32_t. Rounding keeps a product that falls just short of a whole
      // number from losing a micrometre.
      options.tolerance = static_cast<int32_t>(std::lround(v * 1000));
    } else if (name == "--time") {
      if (!ParseAmount(value, 86400, &v)) {
        std::fputs("vdplot optimise: --time needs seconds from 0 to 86400\n", stderr);
        return 1;
      }
      // Set only when --time is given, so --time 0 (no improving at all) stays distinct from
      // leaving it out, which keeps the fixed amount of work. The limit of 86400 seconds is one
      // day.
      options.time_limit = v;
    }
  }
  if (line.files.size() != 2) {
    return Usage("optimise", line.files.size() < 2 ? "give the drawing and the plot file to write"
                                                   : "give one drawing and one plot file");
  }

  // Needs the check above that there are exactly two files. It comes before the drawing is loaded,
  // so a refusal costs no work.
  if (ReplacesInput(line.files[1], IdOfPath(line.files[0]))) {
    return Usage("optimise", "the output would replace the drawing");
  }
  PlotSettings settings;
  InputOptions input;
  std::string error;
  // The settings are loaded first because the input options are made from them; the || keeps that
  // order and skips the second call when the first fails.
  if (!LoadSettingsFor(line, &settings) || !InputOptionsFrom("optimise", line, settings, &input)) return 1;
  // The report times the plot before and after on the configured plotter.
  PenTable pens;
  // Without --report the pen table is not asked for, so a table that cannot be made does not keep
  // the drawing from being optimised.
  if (report && !PlotterPenTable(settings, &pens, &error)) {
    std::fprintf(stderr, "vdplot optimise: %s\n", error.c_str());
    return 1;
  }
  // Both clocks are begun and ended in either case, but commands reach them only with --report;
  // without it their seconds are not read.
  PlotClock before_clock(settings, pens), after_clock(settings, pens);
  before_clock.Begin();
  after_clock.Begin();
  auto time_before = [&before_clock](const PlotCommand& c) { before_clock.Add(c); };
  auto began = std::chrono::steady_clock::now();
  StrokeSet set;
  Figures before;
  // One reading fills the stroke set and, with --report, hands the input's commands to the first
  // clock as they come. The explicit std::function gives the two branches of the ?: a common type,
  // which a lambda and nullptr lack.
  if (!LoadPlotStrokes(line.files[0], &set, &before, &error, input,
                       report ? std::function<void(const PlotCommand&)>(time_before) : nullptr)) {
    return Refuse(error);
  }
  // The order is kept apart from the strokes: the figures, the second clock and the written file
  // are each made from the same set and order, so neither may change from here on.
  PlotOrder order = OptimiseOrder(set, options);
  Figures after = OrderFigures(set, order);
  // Taken before the second clock is fed and the file written, so the seconds reported cover
  // reading the drawing, ordering it and counting its figures.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (report) ForEachPlotCommand(set, order, [&after_clock](const PlotCommand& c) { after_clock.Add(c); });
  before_clock.End();
  after_clock.End();
  // The report is printed only after this succeeds, so a failed write leaves no figures for a plot
  // that was not completed.
  if (!WritePlotFile(line.files[1], set, order, &error)) {
    std::fprintf(stderr, "vdplot optimise: %s\n", error.c_str());
    return 2;
  }
  // The report keeps out of a plot written to the standard output.
  if (report)
    PrintReport(line.files[1] == "-" ? stderr : stdout, before, after, before_clock.Seconds(),
                after_clock.Seconds(), seconds);
  return 0;
}

constexpr OptionKind kNumber = OptionKind::kNumber;

}  // namespace

// The option names here must stay the same as the strings RunOptimise compares: it does not
// complain of a name it does not know, so one renamed on one side only would have no effect.
const CommandEntry kOptimiseCommand = {
    .name = "optimise",
    .alias = "optimize",
    .arguments = "FILE OUT.plt",
    .summary = "a plot file with shorter pen-up travel",
    .text = "Writes the drawing's strokes as a plot file, reordered for less pen-up travel.\n"
            "Each pen is taken once, in the order of first use; its strokes whose ends meet\n"
            "are joined, drawn nearest first, and the order is improved (a fixed amount of\n"
            "work, the same on every machine, unless --time gives it so many seconds, all\n"
            "of which it uses).\n"
            "The drawn segments stay the same, and the travel never exceeds that of the\n"
            "input's strokes in their own order. OUT.plt \"-\" writes to the standard\n"
            "output.\n",
    .options = {{.name = "--no-reverse", .help = "draw every stroke in its own direction"},
                {.name = "--no-join", .help = "keep every stroke on its own"},
                {.name = "--tolerance", .kind = kNumber, .value = "MM",
                 .help = "join ends this close (default 0: only ends that meet exactly); the pen "
                         "draws the gap"},
                {.name = "--time", .kind = kNumber, .value = "SECONDS",
                 .help = "time for the improving moves and kicks instead (0: none)"},
                {.name = "--report",
                 .help = "print strokes, pen changes, travel and times before and after"}},
    .settings = {"travel", "simplify"},
    .run = RunOptimise,
};

}  // namespace vdplot
