#include "plot/plotfile.h"

#include <charconv>

#include "converter/kit/converter_settings.h"
#include "converter/kit/messages.h"
#include "drawing/bfile.h"
#include "drawing/records.h"
#include "pc/machine/dos.h"

namespace {

// The text of every thousandth 1 to 999 as the fraction part (".5", ".25",
// ".125") and of every whole number 0 to 999, each with its length.
struct Part {
  char text[4];
  int8_t length;
};

struct PartTables {
  Part fraction[1000];
  Part whole[1000];
};

constexpr PartTables MakePartTables() {
  PartTables t{};
  for (int f = 1; f < 1000; ++f) {
    Part& p = t.fraction[f];
    p.text[0] = '.';
    p.text[1] = static_cast<char>('0' + f / 100);
    p.text[2] = static_cast<char>('0' + f / 10 % 10);
    p.text[3] = static_cast<char>('0' + f % 10);
    p.length = static_cast<int8_t>(f % 10 != 0 ? 4 : f % 100 != 0 ? 3 : 2);
  }
  for (int w = 0; w < 1000; ++w) {
    Part& p = t.whole[w];
    int n = w >= 100 ? 3 : w >= 10 ? 2 : 1;
    for (int i = n - 1, v = w; i >= 0; --i, v /= 10) p.text[i] = static_cast<char>('0' + v % 10);
    p.length = static_cast<int8_t>(n);
  }
  return t;
}

constexpr PartTables kParts = MakePartTables();

char* PutPart(char* p, const Part& part) {
  for (int i = 0; i < 4; ++i) p[i] = part.text[i];
  return p + part.length;
}

}  // namespace

int plot_number(int32_t v, char* text) {
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  uint32_t whole = magnitude / 1000, fraction = magnitude % 1000;
  char* p = text;
  if (v < 0) *p++ = '-';
  if (whole >= 1000) {  // a metre or more: rare enough for the plain way
    char digits[10];
    int n = 0;
    for (; whole > 0; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    while (n > 0) *p++ = digits[--n];
  } else if (whole > 0 || fraction == 0) {
    p = PutPart(p, kParts.whole[whole]);
  }
  if (fraction != 0) p = PutPart(p, kParts.fraction[fraction]);
  *p = '\0';
  return static_cast<int>(p - text);
}

int16_t plot_create() {
  // Writing the drawing over itself would lose it.
  if (pc::DosSameFile(ConverterSettings.PlotName, DrawingInfo.f_file)) {
    ShowMessage(7);
    return -1;
  }
  int16_t plot = bfile_write(BF_OPEN, 0, ConverterSettings.PlotName.c_str());
  if (plot >= 0) return plot;
  ShowMessage(7);
  if (plot == -2) ShowMessage(15);
  return -1;
}

bool plot_write_text(int16_t plot, std::string_view text) {
  return bfile_write_n(plot, text.data(), static_cast<int>(text.size())) == 0;
}

bool plot_write_scale(int16_t plot) { return plot_write_text(plot, "SC .03937,.03937\r\n"); }

bool plot_write_pen(int16_t plot, int16_t colour) {
  char line[16] = "SP ";
  char* end = std::to_chars(line + 3, line + sizeof line - 2, colour).ptr;
  *end++ = '\r';
  *end++ = '\n';
  return plot_write_text(plot, std::string_view(line, static_cast<std::size_t>(end - line)));
}

bool plot_write_point(int16_t plot, bool pen_down, int32_t x, int32_t y) {
  char line[48];
  line[0] = pen_down ? 'P' : 'M';
  line[1] = 'A';
  line[2] = ' ';
  int len = 3 + plot_number(x, line + 3);
  line[len++] = ',';
  len += plot_number(y, line + len);
  line[len++] = '\r';
  line[len++] = '\n';
  return plot_write_text(plot, std::string_view(line, len));
}

int32_t plot_x(int32_t canvas_x) { return canvas_x * ConverterSettings.ScreenWidth / 320; }

int32_t plot_y(int16_t y_word) {
  int32_t up = y_word > 0 ? 24001 - y_word : y_word + 24001;
  return up * ConverterSettings.ScreenHeight / 240;
}

void plot_glyph_offset(int8_t b, int16_t f_ymax, int32_t* dx, int32_t* dy) {
  int32_t n = (b < 0 ? -b : b) - 1;
  int32_t column = n % 8, row = n / 8;
  int32_t height = ConverterSettings.ScreenHeight;
  *dx = column * ConverterSettings.ScreenWidth * 50 / 320;
  if (f_ymax == 479)
    *dy = (row - 15) * height * 2 / 9;
  else if (f_ymax == 349)
    *dy = (row - 15) * height * 32 / 105;
  else
    *dy = (row - 15) * height * 4 / 15;
}

bool plot_open_source(PlotSource* source) {
  source->consumed = 0;
  source->handle = bfile_read(BF_OPEN, 0, const_cast<char*>(DrawingInfo.f_file.c_str()));
  if (source->handle < 0) {
    ShowMessage(3);
    if (source->handle == -2) ShowMessage(15);
    return false;
  }
  int32_t length;
  if (pc::DosFileLength(source->handle, &length) != pc::kDosOk || length != DrawingInfo.FileSize) {
    ShowMessage(2);
    bfile_read(BF_CLOSE, source->handle, nullptr);
    source->handle = -1;
    return false;
  }
  return true;
}

namespace {

bool ReadByte(PlotSource* source, uint8_t* b) {
  if (bfile_read(BF_BYTE, source->handle, b) != 0) return false;
  ++source->consumed;
  return true;
}

bool ReadWord(PlotSource* source, int16_t* w) {
  uint8_t b[2];
  if (bfile_read_n(source->handle, b, 2) != 0) return false;
  source->consumed += 2;
  *w = static_cast<int16_t>(b[0] | b[1] << 8);
  return true;
}

bool SkipName(PlotSource* source) {
  for (uint8_t b = 1; b != 0;)
    if (!ReadByte(source, &b)) return false;
  return true;
}

int32_t Magnitude(int16_t v) { return v < 0 ? -static_cast<int32_t>(v) : v; }

}  // namespace

bool plot_skip_header(PlotSource* source) {
  int16_t first;
  uint8_t b;
  if (!ReadWord(source, &first) || !ReadByte(source, &b)) return false;
  if (first != 0) return true;  // the old form: f_ymax and f_nsym
  return ReadByte(source, &b) && ReadByte(source, &b) && SkipName(source) && SkipName(source);
}

int16_t plot_read_command(PlotSource* source, PlotCommand* command) {
  if (!ReadWord(source, &command->w)) return -1;
  int16_t w = command->w;
  if (w >= 32001) {
    command->kind = PlotCommand::kColour;
    return w - 32001 <= 15 ? 0 : -2;
  }
  if (!ReadWord(source, &command->y)) return -1;
  int16_t y = command->y;
  if (w == 0 || Magnitude(w) - 1 > 32000 || y == 0 || Magnitude(y) - 1 > 24000 || (w > 0 && y < 0))
    return -2;
  if (y > 0) {
    command->kind = w > 0 ? PlotCommand::kLine : PlotCommand::kMove;
    return 0;
  }
  command->kind = PlotCommand::kCharacter;
  if (!ReadByte(source, &command->k)) return -1;
  return command->k >= 32 ? 0 : -2;
}

void plot_report_read_failure(int16_t result) { ShowMessage(result == -2 ? 2 : 1); }
