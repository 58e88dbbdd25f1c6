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
bool WriteCharacter(int16_t plot, uint8_t k, int32_t x, int32_t y) {
  if (k == 32) return true;
  for (const int8_t* b = StrokeGlyph(symbset, k); *b != 0; ++b) {
    int32_t dx, dy;
    plot_glyph_offset(*b, DrawingInfo.f_ymax, &dx, &dy);
    if (!plot_write_point(plot, *b > 0, x + dx, y + dy)) return false;
  }
  return true;
}

// Writes every command; false after a message.
bool WriteCommands(PlotSource* source, int16_t plot) {
  while (source->consumed < DrawingInfo.FileSize) {
    if (Interactive()) show_progress(DrawingInfo.FileSize, source->consumed);
    PlotCommand c;
    int16_t r = plot_read_command(source, &c);
    if (r != 0) {
      plot_report_read_failure(r);
      return false;
    }
    bool written;
    if (c.kind == PlotCommand::kColour) {
      written = plot_write_pen(plot, static_cast<int16_t>(c.w - 32001));
    } else {
      int32_t x = plot_x((c.w < 0 ? -static_cast<int32_t>(c.w) : c.w) - 1);
      int32_t y = plot_y(c.y);
      written = c.kind == PlotCommand::kCharacter ? WriteCharacter(plot, c.k, x, y)
                                                  : plot_write_point(plot, c.kind == PlotCommand::kLine, x, y);
    }
    if (!written) {
      ShowMessage(8);
      return false;
    }
  }
  return true;
}

void Convert(PlotSource* source) {
  ConverterSettings.PlotWritten = false;
  int16_t plot = plot_create();
  if (plot < 0) return;
  if (!plot_skip_header(source)) {
    ShowMessage(1);
  } else {
    if (Interactive()) show_progress(0, 0);
    if (!plot_write_scale(plot))
      ShowMessage(8);
    else if (WriteCommands(source, plot))
      ConverterSettings.PlotWritten = true;
  }
  if (bfile_write(BF_CLOSE, plot, nullptr) != 0) {
    ConverterSettings.PlotWritten = false;
    ShowMessage(6);
  }
}

void ConvertSource() {
  PlotSource source;
  if (!plot_open_source(&source)) return;
  Convert(&source);
  if (bfile_read(BF_CLOSE, source.handle, nullptr) != 0) ShowMessage(6);
}

}  // namespace

void convert_direct() {
  if (!ConverterSettings.DrawingChecked) return ShowMessage(14);
  if (ConverterSettings.ScreenHeight == 0) return ShowMessage(10);
  uint8_t screen[kWholeScreenBytes];
  if (plot_open_window(kWaitForConversion.view(), screen)) ConvertSource();
  plot_close_window(screen);
}
