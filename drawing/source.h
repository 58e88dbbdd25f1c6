// Reading a drawing through the buffered reader: bytes, words and the header.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/bfile.h"

struct VdSource {
  BfileReader* file = nullptr;  // nullptr when not open
  int32_t consumed = 0;         // bytes read from the start of the file
};

// bfile_read(BF_OPEN) on `name`: its result, a handle or -1 or -2.
int16_t vd_open(VdSource* source, const std::string& name);
// bfile_read(BF_CLOSE) when open: 0 or -1.
int16_t vd_close(VdSource* source);

// The next byte or word: 0, or -1 on a read failure (the end of the file included).
inline int16_t vd_read_byte(VdSource* source, uint8_t* b) {
  if (bfile_get(source->file, b) != 0) return -1;
  ++source->consumed;
  return 0;
}

inline int16_t vd_read_word(VdSource* source, int16_t* w) {
  if (bfile_get_word(source->file, w) != 0) return -1;
  source->consumed += 2;
  return 0;
}

// Passes over a header that the check accepted: the old form's 3 bytes, or the
// new form's 5 and its two names. 0, or -1 on a read failure.
int16_t vd_skip_header(VdSource* source);
// Goes on to the byte at `offset`, not before the position now: 0 or -1.
int16_t vd_skip_to(VdSource* source, int32_t offset);
