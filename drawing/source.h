// Reading a drawing through the buffered reader: bytes, words and the header.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/bfile.h"
#include "drawing/failure.h"

struct VdSource {
  BfileReader* file = nullptr;  // nullptr when not open
  int32_t consumed = 0;         // bytes read from the start of the file
};

// bfile_read(BF_OPEN) on `name`: its result, a handle or kDrawingCannotOpen
// or kDrawingNoBuffer.
int16_t vd_open(VdSource* source, const std::string& name);
// bfile_read(BF_CLOSE) when open: kDrawingOk or kDrawingIoError.
DrawingFailure vd_close(VdSource* source);

// The next byte or word: kDrawingOk, or kDrawingIoError on a read failure
// (the end of the file included).
inline DrawingFailure vd_read_byte(VdSource* source, uint8_t* b) {
  if (bfile_get(source->file, b) != 0) return kDrawingIoError;
  ++source->consumed;
  return kDrawingOk;
}

inline DrawingFailure vd_read_word(VdSource* source, int16_t* w) {
  if (bfile_get_word(source->file, w) != 0) return kDrawingIoError;
  source->consumed += 2;
  return kDrawingOk;
}

// Passes over a header that the check accepted: the old form's 3 bytes, or the
// new form's 5 and its two names. kDrawingOk, or kDrawingIoError on a read failure.
DrawingFailure vd_skip_header(VdSource* source);
// Goes on to the byte at `offset`, not before the position now: kDrawingOk
// or kDrawingIoError.
DrawingFailure vd_skip_to(VdSource* source, int32_t offset);
