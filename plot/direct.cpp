#include "converter/kit/converter_settings.h"
#include "converter/kit/kit.h"
#include "converter/kit/messages.h"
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

bool Interactive() { return ConverterSettings.BatchMode == 0; }

// The strokes of character k at plot (x, y); false when writing fails.
bool WriteCharacter(BfileWriter* plot, const PlotScale& scale, uint8_t k, int32_t x, int32_t y) {
  if (k == kVdSpace) return true;
  for (const int8_t* b = StrokeGlyph(symbset, k); *b != 0; ++b)
    if (!plot_write_point(plot, *b > 0, x + scale.GlyphDx(*b), y + scale.GlyphDy(*b))) return false;
  return true;
}

// Writes every command; false after a message.
bool WriteCommands(VdSource* source, BfileWriter* plot) {
  PlotScale scale;
  plot_scale(&scale);
  while (source->consumed < DrawingInfo.FileSize) {
    if (Interactive()) show_progress(DrawingInfo.FileSize, source->consumed);
    PlotCommand c;
    int16_t r = plot_read_command(source, &c);
    if (r != 0) {
      plot_report_read_failure(r);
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
      ShowMessage(8);
      return false;
    }
  }
  return true;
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
