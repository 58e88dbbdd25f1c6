#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/messages.h"
#include "drawing/bfile.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "plot/convert.h"
#include "plot/plotfile.h"
#include "plot/waiting.h"
#include "plot/walk.h"

namespace {

constexpr auto kWaitForConversion = CP866("Ж Д И Т Е !\nИдет преобразование файла:\n");

bool Interactive() { return ConverterSettings.BatchMode == 0; }

// Writes every command into the plot file, with the progress shown.
struct FileSink : PlotSink {
  BfileWriter* plot;
  explicit FileSink(BfileWriter* p) : plot(p) {}
  void progress(int32_t consumed) override {
    if (Interactive()) show_progress(DrawingInfo.FileSize, consumed);
    else show_batch_progress("writing", ConverterSettings.PlotName, DrawingInfo.FileSize, consumed);
  }
  bool pen(int16_t colour) override { return plot_write_pen(plot, colour); }
  bool point(bool pen_down, int32_t x, int32_t y) override { return plot_write_point(plot, pen_down, x, y); }
};

// Writes every command; false after a message.
bool WriteCommands(VdSource* source, BfileWriter* plot) {
  PlotScale scale;
  plot_scale(&scale);
  FileSink sink(plot);
  int16_t r = plot_walk(source, DrawingInfo.FileSize, scale, &sink);
  if (r == 1) ShowMessage(8);
  else if (r != 0) plot_report_read_failure(r);
  return r == 0;
}

void Convert(VdSource* source) {
  ConverterSettings.PlotWritten = false;
  BfileWriter* plot = plot_create();
  if (!plot) return;
  if (!vd_skip_header(source)) {
    ShowMessage(1);
  } else {
    if (Interactive()) show_progress(0, 0);
    if (!plot_write_scale(plot))
      ShowMessage(8);
    else if (WriteCommands(source, plot))
      ConverterSettings.PlotWritten = true;
    if (!Interactive()) end_batch_progress();
  }
  if (!plot_close(plot)) {
    ConverterSettings.PlotWritten = false;
    ShowMessage(6);
  }
}

void ConvertSource() {
  VdSource source;
  if (!plot_open_source(&source)) return;
  Convert(&source);
  if (vd_close(&source) != 0) ShowMessage(6);
}

}  // namespace

void convert_direct() {
  if (!ConverterSettings.DrawingChecked) return ShowMessage(14);
  if (ConverterSettings.ScreenHeight == 0) return ShowMessage(10);
  uint8_t screen[kWholeScreenBytes];
  if (plot_open_window(kWaitForConversion.view(), screen)) ConvertSource();
  plot_close_window(screen);
}
