#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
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

// Writes every command into the plot file, with the progress shown.
struct FileSink : PlotSink {
  const ConverterSettingsRecord& settings;
  BfileWriter* plot;
  FileSink(const ConverterSettingsRecord& s, BfileWriter* p) : settings(s), plot(p) {}
  void progress(int32_t consumed) override {
    if (Interactive(settings)) show_progress(DrawingInfo.FileSize, consumed);
    else show_batch_progress("writing", settings.PlotName, DrawingInfo.FileSize, consumed);
  }
  bool pen(int16_t colour) override { return plot_write_pen(plot, colour); }
  bool point(bool pen_down, int32_t x, int32_t y) override { return plot_write_point(plot, pen_down, x, y); }
};

// Writes every command; false after a message.
bool WriteCommands(const ConverterSettingsRecord& settings, VdSource* source, BfileWriter* plot) {
  PlotScale scale;
  plot_scale(settings, &scale);
  FileSink sink(settings, plot);
  int16_t r = plot_walk(source, DrawingInfo.FileSize, scale, &sink);
  if (r == 1) ShowMessage(settings, kMessageWriteError);
  else if (r != 0) plot_report_read_failure(settings, r);
  return r == 0;
}

void Convert(ConverterSettingsRecord& settings, VdSource* source) {
  settings.PlotWritten = false;
  BfileWriter* plot = plot_create(settings);
  if (!plot) return;
  if (!vd_skip_header(source)) {
    ShowMessage(settings, kMessageReadError);
  } else {
    if (Interactive(settings)) show_progress(0, 0);
    if (!plot_write_scale(plot))
      ShowMessage(settings, kMessageWriteError);
    else if (WriteCommands(settings, source, plot))
      settings.PlotWritten = true;
    if (!Interactive(settings)) end_batch_progress();
  }
  if (!plot_close(plot)) {
    settings.PlotWritten = false;
    ShowMessage(settings, kMessageDiskError);
  }
}

void ConvertSource(ConverterSettingsRecord& settings) {
  VdSource source;
  if (!plot_open_source(settings, &source)) return;
  Convert(settings, &source);
  if (vd_close(&source) != 0) ShowMessage(settings, kMessageDiskError);
}

}  // namespace

void convert_direct(ConverterSettingsRecord& settings) {
  if (!settings.DrawingChecked) return ShowMessage(settings, kMessageNotChecked);
  if (settings.ScreenHeight == 0) return ShowMessage(settings, kMessageBadSizes);
  uint8_t screen[kWholeScreenBytes];
  if (plot_open_window(settings, kWaitForConversion.view(), screen)) ConvertSource(settings);
  plot_close_window(settings, screen);
}
