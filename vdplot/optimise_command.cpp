/*
 * Runs the optimise subcommand from argument list to exit code. The arguments are sorted into
 * options and exactly two file names, the strokes are loaded and ordered, and the order is written
 * out with an optional report. The figures counted while loading are compared with those of the
 * new order, which decides whether that order or the input's own is written. The result is 0 on
 * success, 2 for bad arguments or an unreadable input, and 3 when the output cannot be written.
 */
#include "vdplot/optimise_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vdplot/optimise.h"
#include "vdplot/optimise_io.h"

namespace vdplot {

namespace {

constexpr const char kUsage[] =
    "usage: vdplot optimise IN.plt OUT.plt [--no-reverse] [--no-join] [--tolerance MM]\n"
    "                       [--time SECONDS] [--report]\n"
    "Reorders a plot file's strokes for less pen-up travel: per pen, in the order of\n"
    "first use, strokes whose ends meet are joined, then drawn nearest first, and the\n"
    "order is improved for up to --time seconds (default 1). The drawn segments stay\n"
    "the same; the output never travels further than the input.\n"
    "  --no-reverse     draw every stroke in its own direction\n"
    "  --no-join        keep every stroke on its own\n"
    "  --tolerance MM   join ends this close (default 0: only ends that meet exactly);\n"
    "                   the pen draws the gap\n"
    "  --time SECONDS   time for improving the order (default 1)\n"
    "  --report         print strokes, pen changes, travel and time before and after\n";

// A number of at most `limit`, not negative, from text such as "0.5".
bool ParseAmount(const std::string& text, double limit, double* out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Empty text has to be refused by itself, since strtod then stops at the terminator just as it
  // does after a complete number. Writing !(v >= 0) instead of v < 0 also turns away "nan", and
  // the limit turns away "inf".
  if (text.empty() || *end != '\0' || !(v >= 0) || v > limit) return false;
  *out = v;
  return true;
}

void PrintReport(const PlotFigures& before, const PlotFigures& after, double seconds) {
  std::printf("%-16s %16s %16s\n", "", "before", "after");
  std::printf("%-16s %16llu %16llu\n", "strokes", static_cast<unsigned long long>(before.strokes),
              static_cast<unsigned long long>(after.strokes));
  std::printf("%-16s %16llu %16llu\n", "pen changes", static_cast<unsigned long long>(before.pen_changes),
              static_cast<unsigned long long>(after.pen_changes));
  std::printf("%-16s %13.3f mm %13.3f mm\n", "pen-up travel", before.pen_up / 1000, after.pen_up / 1000);
  std::printf("%-16s %13.3f mm %13.3f mm\n", "pen-down length", before.pen_down / 1000, after.pen_down / 1000);
  // An input without pen-up travel would divide by zero; its ratio is given as 1.
  double ratio = before.pen_up > 0 ? after.pen_up / before.pen_up : 1;
  std::printf("pen-up travel %.3f of the input's, optimised in %.3f s\n", ratio, seconds);
}

}  // namespace

int RunOptimiseCommand(const std::vector<std::string>& args) {
  OptimiseOptions options;
  bool report = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    double v = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--no-reverse") {
      options.reverse = false;
    } else if (a == "--no-join") {
      options.join = false;
    } else if (a == "--report") {
      report = true;
    } else if (a == "--tolerance" || a == "--time") {
      bool tolerance = a == "--tolerance";
      // The size test comes first so that args[i + 1] is read only when it exists.
      if (i + 1 == args.size() || !ParseAmount(args[i + 1], tolerance ? 1000 : 86400, &v)) {
        std::fprintf(stderr, "vdplot optimise: %s needs a number of %s\n", a.c_str(),
                     tolerance ? "millimetres up to 1000" : "seconds up to 86400");
        return 2;
      }
      // Steps over the value, which would otherwise be taken for a file name.
      ++i;
      if (tolerance)
        options.tolerance = static_cast<int32_t>(std::lround(v * 1000));
      else
        options.time_limit = v;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "vdplot optimise: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  auto began = std::chrono::steady_clock::now();
  StrokeSet set;
  PlotFigures before;
  std::string error;
  if (!LoadPlotStrokes(files[0], &set, &before, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  PlotOrder order = OptimiseOrder(set, options);
  PlotFigures after = OrderFigures(set, order);
  // Both figures start from the origin, so they compare directly. The figures are taken again
  // after the fallback, so that the report describes the order that is written.
  if (after.pen_up > before.pen_up) {  // the file's own moves beat ours: keep them
    order = InputOrder(set);
    after = OrderFigures(set, order);
  }
  // Taken before writing, so the reported time covers loading and ordering but not the output.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (!WritePlotFile(files[1], set, order, &error)) {
    std::fprintf(stderr, "vdplot optimise: %s\n", error.c_str());
    return 3;
  }
  if (report) PrintReport(before, after, seconds);
  return 0;
}

}  // namespace vdplot
