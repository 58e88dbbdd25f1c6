#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "drawing/bfile.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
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
  int16_t pen(int16_t colour) override { return plot_write_pen(plot, colour); }
  int16_t point(bool pen_down, int32_t x, int32_t y) override { return plot_write_point(plot, pen_down, x, y); }
};

// Writes the scale and every command: 0, or the failure's code.
int16_t WriteCommands(const ConverterSettingsRecord& settings, VdSource* source, BfileWriter* plot) {
  if (int16_t failure = plot_write_scale(plot)) return failure;
  PlotScale scale;
  plot_scale(settings, &scale);
  FileSink sink(settings, plot);
  return plot_walk(source, DrawingInfo.FileSize, scale, &sink);
}

void Convert(ConverterSettingsRecord& settings, VdSource* source) {
  settings.PlotWritten = false;
  BfileWriter* plot = plot_create(settings);
  if (!plot) return;
  if (vd_skip_header(source) != 0) {
    ShowMessage(settings, kMessageReadError);
  } else {
    if (Interactive(settings)) show_progress(0, 0);
    const int16_t failure = WriteCommands(settings, source, plot);
    if (failure != 0) ShowFailure(settings, failure);
    else settings.PlotWritten = true;
    if (!Interactive(settings)) end_batch_progress();
  }
  if (int16_t failure = plot_close(plot)) {
    settings.PlotWritten = false;
    ShowFailure(settings, failure);
  }
}

void ConvertSource(ConverterSettingsRecord& settings) {
  VdSource source;
  if (plot_open_source(settings, &source) != 0) return;
  Convert(settings, &source);
  if (vd_close(&source) != 0) ShowMessage(settings, kMessageDiskError);
}

}  // namespace

void convert_direct(ConverterSettingsRecord& settings) {
  if (!settings.DrawingChecked) return ShowMessage(settings, kMessageNotChecked);
  if (settings.ScreenHeight == 0) return ShowMessage(settings, kMessageBadSizes);
  uint8_t screen[kWholeScreenBytes];
  if (plot_open_window(settings, pc::Translated(kWaitForConversion.view()), screen)) ConvertSource(settings);
  plot_close_window(settings, screen);
}
