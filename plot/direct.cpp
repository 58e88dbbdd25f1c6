#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "dosgraphics/fonts/strokefont.h"
#include "drawing/bfile.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "plot/convert.h"
#include "plot/plotfile.h"
#include "plot/waiting.h"

namespace {

constexpr auto kWaitForConversion = CP866("Ж Д И Т Е !\nИдет преобразование файла:\n");

// The strokes of character k at plot (x, y); false when writing fails.
bool WriteCharacter(BfileWriter* plot, const PlotScale& scale, uint8_t k, int32_t x, int32_t y) {
  if (k == kVdSpace) return true;
  for (const int8_t* b = StrokeGlyph(symbset, k); *b != 0; ++b)
    if (!plot_write_point(plot, *b > 0, x + scale.GlyphDx(*b), y + scale.GlyphDy(*b))) return false;
  return true;
}

// Writes every command; false after a message.
bool WriteCommands(const ConverterSettingsRecord& settings, VdSource* source, BfileWriter* plot) {
  PlotScale scale;
  plot_scale(settings, &scale);
  while (source->consumed < DrawingInfo.FileSize) {
    if (Interactive(settings)) show_progress(DrawingInfo.FileSize, source->consumed);
    else show_batch_progress("writing", settings.PlotName, DrawingInfo.FileSize, source->consumed);
    PlotCommand c;
    int16_t r = plot_read_command(source, &c);
    if (r != 0) {
      plot_report_read_failure(settings, r);
      return false;
    }
    bool written;
    if (c.kind == VdKind::kColour) {
      written = plot_write_pen(plot, static_cast<int16_t>(vd_colour(c.w)));
    } else {
      int32_t x = scale.X(vd_coordinate(c.w));
      int32_t y = scale.Y(c.y);
      written = c.kind == VdKind::kCharacter ? WriteCharacter(plot, scale, c.k, x, y)
                                             : plot_write_point(plot, c.kind == VdKind::kLine, x, y);
    }
    if (!written) {
      ShowMessage(settings, kMessageWriteError);
      return false;
    }
  }
  return true;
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
