/*
 * Writes the current screen to a file in the format its name's ending selects. Text is read
 * straight from the cells of text memory, while a picture is rendered first, brought to three
 * bytes per pixel and handed to the PNG writer.
 */
#include "pc/host/snapshot.h"

#include <fstream>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/machine/memory.h"
#include "pc/base/png.h"
#include "pc/host/textpicture.h"
#include "pc/machine/video.h"

namespace pc {
namespace {

bool EndsWith(const std::string& s, const char* tail) {
  std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool WriteTextSnapshot(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint8_t* cells = TextMemory();
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    // A cell takes two bytes, the character first, hence the step of 2; the colour byte is left
    // out.
    for (int col = 0; col < kTextColumns; ++col)
      AppendUtf8(line, Cp866ScreenCharacter(cells[(row * kTextColumns + col) * 2]));
    out << line << '\n';
  }
  // Flushing before the test lets a failed open or write show in the result.
  return static_cast<bool>(out.flush());
}

bool WritePictureSnapshot(const std::string& path) {
  std::vector<uint8_t> colours, rgb;
  int width = 0, height = 0;
  if (IsGraphicsMode()) {
    if (!RenderGraphics(rgb, &width, &height)) return false;
    return WritePng(path, width, height, rgb);
  }
  if (!RenderTextColours(colours, &width, &height)) return false;
  rgb.resize(colours.size() * 3);
  for (std::size_t i = 0; i < colours.size(); ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = kPalette[colours[i] & 15][k];
  return WritePng(path, width, height, rgb);
}

}  // namespace

bool WriteSnapshot(const std::string& path) {
  // The ending is compared exactly, so "A.TXT" matches neither form and nothing is written.
  if (EndsWith(path, ".txt")) return WriteTextSnapshot(path);
  if (EndsWith(path, ".png")) return WritePictureSnapshot(path);
  return false;
}

}  // namespace pc
