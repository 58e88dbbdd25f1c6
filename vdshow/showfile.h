// vdshow's file reader: one open file at a time, read through an 8192-byte
// buffer. Same operations and results as the converter's reader.
#pragma once
#include <cstdint>

namespace vdshow {

enum { BF_OPEN = 1, BF_CLOSE = 2, BF_BYTE = 3 };

// BF_OPEN: `p` is the name, the result the handle, -1 cannot open, -2 no
// memory for the buffer. BF_BYTE: the next byte to `p`; -1 at the end or on a
// failure. BF_CLOSE. Other handles than the open file's fail with -1.
int16_t bfile_read(int op, int16_t handle, void* p);
int16_t bfile_read_n(int16_t handle, void* dest, int n);
// The bytes of the open file's buffer not yet read, and how many; skipping
// n of them (at most that many) reads them.
const uint8_t* bfile_held(int* count);
void bfile_skip(int n);
// The length of the open file.
int32_t bfile_length();

}  // namespace vdshow
