// vdthumbnailer: a PNG of a VD drawing for the file manager's previews. The
// drawing is drawn as the viewers draw it on a VGA, on the screen they would
// choose for it, and that screen is scaled to fit SIZE pixels on its longer side in the 4:3
// shape of the PC's display.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dosgraphics/glyph.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/base/png.h"
#include "pc/base/standard_options.h"
#include "pc/host/picture_scale.h"
#include "pc/machine/video.h"

namespace {

constexpr int kDefaultSize = 128;
constexpr int kLargestSize = 4096;

constexpr char kUsage[] =
    "Usage: vdthumbnailer [-s SIZE] DRAWING.vd OUTPUT.png\n"
    "Writes a PNG of the drawing as vdshow draws it, SIZE pixels on its longer\n"
    "side (default 128, at most 4096), in the 4:3 shape of the screen.\n"
    "A file that is not a VD drawing gives a message and status 1, and no PNG.\n";

const char* input_path = "";
std::FILE* input = nullptr;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vdthumbnailer: %s: %s\n", input_path, what.c_str());
  std::exit(1);
}

[[noreturn]] void UsageError(const std::string& what) {
  std::fprintf(stderr, "vdthumbnailer: %s (vdthumbnailer --help tells more)\n", what.c_str());
  std::exit(1);
}

// The viewers' failure codes, as the file manager's log should read them.
[[noreturn]] void FailDrawing(int16_t code) {
  switch (code) {
    case 1: Fail("cannot read the file");
    case 2: Fail("not a VD drawing, or a damaged one");
    case 13: Fail("no screen mode for the drawing");
    default: Fail("cannot draw the drawing (error " + std::to_string(code) + ")");
  }
}

bool ReadInput(void* dest, int n) { return std::fread(dest, 1, static_cast<std::size_t>(n), input) == static_cast<std::size_t>(n); }

// Only a plain file is read: a fifo or a device could keep the file manager
// waiting.
int32_t OpenInput(const char* path) {
  input_path = path;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0) Fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) Fail(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) Fail("not a plain file");
  if (st.st_size > INT32_MAX) Fail("too large for a VD drawing");
  input = fdopen(fd, "rb");
  if (!input) Fail(std::strerror(errno));
  return static_cast<int32_t>(st.st_size);
}

// The drawing on the emulated screen, as palette indices. The screen is a
// VGA whatever VD_ADAPTER says: a preview is the best picture of the drawing.
void DrawOnScreen(int32_t length, std::vector<uint8_t>& colours, int* width, int* height) {
  pc::SetAdapter(pc::Adapter::kVga);
  ViewerFile file{ReadInput, FailDrawing, nullptr, length};
  ViewerHeader header = ReadViewerHeader(file);
  int32_t lines = SetDrawingMode(header.f_ymax, 0);
  if (lines == 0) FailDrawing(13);
  RasterFont font = ChooseRasterFont(lines, header.f_nsym, header.f_ymax);
  DrawViewerCommands(file, lines, VideoDriver.DrawLine, font);
  if (!pc::RenderColours(colours, width, height)) FailDrawing(13);
}

bool WriteAll(const char* path, const std::string& bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) written = false;
  if (!written) std::remove(path);
  return written;
}

int ParseSize(const char* text) {
  char* end = nullptr;
  errno = 0;
  long size = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || size < 1 || size > kLargestSize)
    UsageError(std::string("the size must be a number from 1 to 4096, not \"") + text + "\"");
  return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
  int size = kDefaultSize;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--version") {
      std::fputs(pc::VersionText("vdthumbnailer").c_str(), stdout);
      return 0;
    }
    if (word == "-s" || word == "--size") {
      if (++i == argc) UsageError(word + " needs a size");
      size = ParseSize(argv[i]);
    } else if (word.size() > 1 && word[0] == '-') {
      UsageError("unknown option " + word);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) UsageError("give the drawing and the PNG to write");

  std::vector<uint8_t> colours, scaled;
  int width = 0, height = 0;
  DrawOnScreen(OpenInput(files[0]), colours, &width, &height);
  std::fclose(input);
  // The longer side is the screen's width: 4:3 across.
  int out_height = std::max(1, (size * 3 + 2) / 4);
  pc::ScalePicture(colours, width, height, size, out_height, scaled);
  std::string png;
  if (!pc::EncodePalettePng(size, out_height, scaled, pc::kPalette, &png) || !WriteAll(files[1], png)) {
    std::fprintf(stderr, "vdthumbnailer: %s: cannot write the picture\n", files[1]);
    return 1;
  }
  return 0;
}
