// rasterspecimen: draws each raster font as a PNG sheet for looking it over.
//
//   rasterspecimen [output directory]
//
// A sheet shows the 224 glyphs in 14 rows of 16, each row headed by the hex
// code of its first glyph, and below them lines of sample text set without
// gaps, so that letters stand side by side and box lines must join. Pixels
// are drawn as tall as on the screen each font is seen on (CGA 640 x 200,
// EGA 640 x 350, VGA 640 x 480 on a 4:3 display).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dosgraphics/fonts/rasterfont.h"
#include "pc/base/codepage.h"
#include "pc/base/png.h"

namespace {

constexpr int kScale = 3;   // sheet pixels across one font pixel
constexpr int kGap = 2;     // font pixels between glyph cells
constexpr int kMargin = 8;
constexpr int kLabelWidth = 3 * 8 * kScale;

struct RasterTable {
  const char* file;
  const uint8_t* table;
  int height;
  int pixel_height;  // sheet pixels down one font pixel
};

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kCell{225, 230, 240};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kLabel{160, 40, 40};

struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;
  Canvas(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}

  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) {
        if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
        uint8_t* p = &rgb[(static_cast<std::size_t>(yy) * width + xx) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
  }
};

void PaintGlyph(Canvas& canvas, const RasterTable& font, uint8_t code, int x, int y, Rgb ink) {
  if (code < 32) return;
  const uint8_t* rows = font.table + (code - 32) * font.height;
  for (int r = 0; r < font.height; ++r)
    for (int j = 0; j < 8; ++j)
      if (rows[r] & (0x80 >> j))
        canvas.Fill(x + j * kScale, y + r * font.pixel_height, kScale, font.pixel_height, ink);
}

// Text in CP866 bytes, one 8-pixel cell after another.
void PaintText(Canvas& canvas, const RasterTable& font, const std::string& text, int x, int y, Rgb ink) {
  for (unsigned char c : text) {
    PaintGlyph(canvas, font, c, x, y, ink);
    x += 8 * kScale;
  }
}

const std::vector<std::string> kSamples = {
    "Дом House 123 ╔═╗",
    "The quick brown fox jumps over the lazy dog.",
    "СЪЕШЬ ЖЕ ЕЩЕ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ",
    "Съешь же еще этих мягких французских булок, да выпей чаю",
    "Шифровальщица попросту забыла ряд ключевых цифр: 0123456789",
    "(x+y)*[z-1]/{a;b} <= 5% & \"ok\" 'q' @ #$ ^_` ~|\\ ? !",
    "≡±≥≤ ÷≈°∙·√ⁿ²■ ⌂ ░░▒▒▓▓██ ▄▄▀▀ ▌▐",
    "⌠  ╔══╦══╗ ┌──┬──┐ ╒══╤══╕ ╓──╥──╖ ▄▄▄▄",
    "│  ║  ║  ║ │  │  │ │  │  │ ║  ║  ║ ████",
    "│  ╠══╬══╣ ├──┼──┤ ╞══╪══╡ ╟──╫──╢ ▀▀▀▀",
    "⌡  ╚══╩══╝ └──┴──┘ ╘══╧══╛ ╙──╨──╜ ▌▐▌▐",
};

// The fonts keep the code page 437 symbols at 240..254 and a house at 127;
// everything else is where code page 866 has it.
constexpr char32_t kSymbols[] = {0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
                                 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0};

int FontCode(char32_t c) {
  if (c == 0x2302) return 127;
  for (int i = 0; i < 15; ++i)
    if (kSymbols[i] == c) return 240 + i;
  return pc::UnicodeToCp866(c);
}

std::string FontText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    long c = pc::DecodeUtf8(utf8, i);
    int code = c < 0 ? -1 : FontCode(static_cast<char32_t>(c));
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

bool DrawSheet(const RasterTable& font, const std::string& directory) {
  const int cell_w = 8 * kScale + kGap * kScale;
  const int line_h = font.height * font.pixel_height;
  const int cell_h = line_h + kGap * kScale;
  const int grid_w = kLabelWidth + 16 * cell_w;
  int sample_w = 0;
  for (const auto& s : kSamples) sample_w = std::max(sample_w, static_cast<int>(FontText(s).size()) * 8 * kScale);
  const int width = 2 * kMargin + std::max(grid_w, sample_w);
  const int height = 2 * kMargin + 14 * cell_h + kMargin + static_cast<int>(kSamples.size()) * line_h;
  Canvas canvas(width, height);
  canvas.Fill(0, 0, width, height, kPaper);

  for (int row = 0; row < 14; ++row) {
    int y = kMargin + row * cell_h;
    char label[4];
    std::snprintf(label, sizeof label, "%02X", 32 + row * 16);
    PaintText(canvas, font, label, kMargin, y, kLabel);
    for (int col = 0; col < 16; ++col) {
      int x = kMargin + kLabelWidth + col * cell_w;
      canvas.Fill(x, y, 8 * kScale, line_h, kCell);
      PaintGlyph(canvas, font, static_cast<uint8_t>(32 + row * 16 + col), x, y, kInk);
    }
  }
  int y = kMargin + 14 * cell_h + kMargin;
  for (const auto& s : kSamples) {
    PaintText(canvas, font, FontText(s), kMargin, y, kInk);
    y += line_h;
  }
  std::string path = directory + "/" + font.file + ".png";
  if (!pc::WritePng(path, width, height, canvas.rgb)) {
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = argc > 1 ? argv[1] : ".";
  const RasterTable fonts[] = {
      {"font8x8", Font8x8, 8, 7},
      {"font8x12", Font8x12, 12, 4},
      {"font8x16", font2, 16, 3},
  };
  bool ok = true;
  for (const auto& font : fonts) ok = DrawSheet(font, directory) && ok;
  return ok ? 0 : 1;
}
