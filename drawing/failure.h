// What the drawing files can fail on: the failure codes of drawing/.
#pragma once
#include <cstdint>

// 0 is success; the calls that open a file give its handle (0 or more) or
// one of the failures.
enum DrawingFailure : int16_t {
  kDrawingOk = 0,
  kDrawingIoError = -1,     // a read, write or close failed, or the file ended too soon
  kDrawingNoBuffer = -2,    // no free entry, or no far memory, for a file's buffer
  kDrawingCannotOpen = -3,  // the file cannot be opened (or created)
  kDrawingBadFormat = -4,   // the drawing breaks a rule of the VD format
};
