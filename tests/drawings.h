// Small drawings that several tests share.
#pragma once
#include "tools/vdwrite/vdwrite.h"

namespace test_drawings {

// Colour 2, a move to (8000, 6000) and lines to (16000, 6000) and (16000, 18000).
inline vdwrite::Drawing FourCommands() {
  vdwrite::Drawing d;
  vdwrite::NewHeader(d, 479, 0, "T", "");
  vdwrite::Colour(d, 2);
  vdwrite::Move(d, 8000, 6000);
  vdwrite::Line(d, 16000, 6000);
  vdwrite::Line(d, 16000, 18000);
  return d;
}

}  // namespace test_drawings
