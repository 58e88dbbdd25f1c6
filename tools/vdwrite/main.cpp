// vdwrite DESCRIPTION OUTPUT.vd: writes the VD drawing of a text description.
#include <cstdio>
#include <string>

#include "tools/vdwrite/description.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

// Appends to text in chunks, so the size need not be known beforehand.
bool ReadWholeFile(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
  // before the file is closed.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vdwrite DESCRIPTION OUTPUT.vd\n");
    return 1;
  }
  std::string description;
  if (!ReadWholeFile(argv[1], description)) {
    std::fprintf(stderr, "vdwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  vdwrite::Drawing drawing;
  vdwrite::DescriptionError error;
  // The drawing is built wholly in memory first, so an error in the description leaves the output
  // file untouched.
  if (!vdwrite::BuildDrawing(description, drawing, error)) {
    std::fprintf(stderr, "vdwrite: %s:%d: %s\n", argv[1], error.line, error.message.c_str());
    return 1;
  }
  if (!vdwrite::WriteFile(drawing, argv[2])) {
    std::fprintf(stderr, "vdwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
