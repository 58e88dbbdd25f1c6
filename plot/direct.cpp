/*
 * Converts a drawing into a plot file in a single walk. convert_direct opens and closes the
 * drawing, Convert does the same for the plot file, and WriteCommands writes the scale before
 * plot_walk drives a FileSink, whose calls write straight to the plot file.
 */
#include "drawing/bfile.h"
#include "plot/convert.h"
#include "plot/plotfile.h"
#include "plot/walk.h"

namespace {

// Writes every command into the plot file, with the progress reported.
struct FileSink : PlotSink {
  PlotReport& report;
  int32_t file_size;
  // Borrowed: Convert closes it after the walk, so the sink must not.
  BfileWriter* plot;
  FileSink(PlotReport& r, int32_t size, BfileWriter* p) : report(r), file_size(size), plot(p) {}
  void progress(int32_t consumed) override { report.progress(file_size, consumed); }
  PlotFailure pen(int16_t colour) override { return plot_write_pen(plot, colour); }
  PlotFailure point(bool pen_down, int32_t x, int32_t y) override { return plot_write_point(plot, pen_down, x, y); }
};

// Writes the scale and every command: kPlotOk, or the failure.
PlotFailure WriteCommands(const PlotJob& job, VdSource* source, BfileWriter* plot, PlotReport& report) {
  // This test relies on kPlotOk being zero, as any other value returns at once.
  if (PlotFailure failure = plot_write_scale(plot)) return failure;
  PlotScale scale;
  plot_scale(job.screen_width, job.screen_height, job.drawing.f_ymax, &scale);
  FileSink sink(report, job.drawing.FileSize, plot);
  return plot_walk(source, job.drawing.FileSize, scale, &sink);
}

PlotFailure Convert(const PlotJob& job, VdSource* source, PlotReport& report) {
  BfileWriter* plot;
  PlotFailure result = plot_create(job.plot_name, job.drawing.f_file, report, &plot);
  if (result != kPlotOk) return result;
  if (vd_skip_header(source) != kDrawingOk) {
    result = kPlotReadError;
    report.failed(result);
  } else {
    report.started();
    result = WriteCommands(job, source, plot, report);
    if (result != kPlotOk) report.failed(result);
    // Pairs with started(), so it is called after a failed walk too.
    report.finished();
  }
  // The plot file is closed even after a failure, but a failure to close becomes the result only
  // when nothing failed before it.
  if (PlotFailure failure = plot_close(plot)) {
    if (result == kPlotOk) result = failure;
    report.failed(failure);
  }
  return result;
}

}  // namespace

PlotFailure convert_direct(const PlotJob& job, PlotReport& report) {
  VdSource source;
  PlotFailure result = plot_open_source(job.drawing, &source, report);
  if (result != kPlotOk) return result;
  result = Convert(job, &source, report);
  if (vd_close(&source) != kDrawingOk) report.failed(kPlotDiskError);
  return result;
}
