// Any bytes as a file loaded by vdshower; what it accepts is painted with view
// options and a client size taken from the first bytes.
#include <cstring>
#include <vector>

#include "winviewer/liner.h"

using namespace winsys;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  uint8_t options = data[0];
  int width = 1 + data[1] * 4, height = 1 + data[2] * 4;
  std::vector<uint8_t> bytes(data + 3, data + size);
  ViewerState v;
  v.file.Buffer = bytes.data();
  v.file.FileSize = static_cast<int32_t>(bytes.size());
  if (tstVd(v.file) == 1) {
    v.options.t_lin = static_cast<int16_t>(1 + (options & 0x1F));
    v.options.propor = options >> 5 & 1;
    v.options.invers = options >> 6 & 1;
    v.options.matr = options >> 7 & 1;
    v.frame.aspx = v.frame.aspy = 36;
    v.frame.cxClient = width;
    v.frame.cyClient = height;
    Surface surface;
    ResizeSurface(surface, width, height);
    DeviceContext dc;
    dc.surface = &surface;
    DrawLines(&dc, v);
  }
  return 0;
}
