// vdseal PROGRAM: appends the seal that the program checks at start; an old
// seal is replaced.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "pc/base/seal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vdseal PROGRAM\n");
    return 1;
  }
  std::vector<uint8_t> image;
  {
    // The block closes the input stream before the same path is reopened below for truncation.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vdseal: cannot read %s\n", argv[1]);
      return 1;
    }
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A negative length means there is no seal to cut off. Otherwise the old seal goes first, so
  // that the new one is made over the bare program.
  long sealed = pc::SealedLength(image);
  if (sealed >= 0) image.resize(static_cast<std::size_t>(sealed));
  std::vector<uint8_t> seal = pc::MakeSeal(image);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.write(reinterpret_cast<const char*>(seal.data()), static_cast<std::streamsize>(seal.size()));
  // Flushing brings a late write error to light here; a failed open also ends up here, as the
  // stream stays in its failed state.
  if (!out.flush()) {
    std::fprintf(stderr, "vdseal: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
