// Buffered file access: a reader and a writer, each with room for two open
// files, each file with a 32768-byte buffer in far memory.
#pragma once
#include <cstdint>

#include "drawing/failure.h"

enum { BF_OPEN = 1, BF_CLOSE = 2, BF_BYTE = 3 };

constexpr uint16_t kBfileBufferSize = 32768;

// BF_OPEN: `p` is the file name (NUL-terminated CP866), the result the handle.
// BF_BYTE: stores the next byte at `p`. BF_CLOSE: `p` unused.
// Results: a handle or kDrawingOk; kDrawingCannotOpen, kDrawingIoError (any
// other failure, the end of the file included), kDrawingNoBuffer (table full
// or no far memory for the buffer).
int16_t bfile_read(int op, int16_t handle, void* p);
// BF_OPEN creates the file named `p` (it replaces the old one when closed); BF_BYTE appends the byte
// at `p`; BF_CLOSE writes what waits and closes. Once a write has failed the
// close keeps nothing: the old file, if any, stays as it was.
int16_t bfile_write(int op, int16_t handle, const void* p);

// n bytes through BF_BYTE; kDrawingOk, or kDrawingIoError at the first failure.
int16_t bfile_read_n(int16_t handle, void* dest, int n);
int16_t bfile_write_n(int16_t handle, const void* src, int n);

// ---- The entries themselves, for loops over many bytes ----
// The byte operations below act exactly as BF_BYTE does; their common case is
// inline and only the refill or the flush of a buffer is a call. An entry
// stays where it is until its file is closed.

struct BfileReader {
  int16_t handle;
  uint8_t* buffer;
  uint16_t position;  // next byte to hand out
  uint16_t fill;      // valid bytes in the buffer
  int32_t remaining;  // bytes of the file not yet read into the buffer
  bool open;
};

struct BfileWriter {
  int16_t handle;
  uint8_t* buffer;
  uint16_t fill;  // bytes waiting in the buffer
  bool open;
  bool failed;  // a write has failed: the file is not to be kept
};

// The entry of an open handle, or nullptr.
BfileReader* bfile_reader(int16_t handle);
BfileWriter* bfile_writer(int16_t handle);

// The next byte once the buffer is used up: reads the next buffer.
int16_t bfile_refill(BfileReader* r, uint8_t* p);
// A byte into a full buffer: writes the buffer first.
int16_t bfile_flush_put(BfileWriter* w, uint8_t byte);
// Writes what waits in the buffer: kDrawingOk, or kDrawingIoError.
int16_t bfile_flush(BfileWriter* w);

inline int16_t bfile_get(BfileReader* r, uint8_t* p) {
  if (r->position < r->fill) {
    *p = r->buffer[r->position++];
    return kDrawingOk;
  }
  return bfile_refill(r, p);
}

// Two bytes, low byte first.
inline int16_t bfile_get_word(BfileReader* r, int16_t* w) {
  if (r->fill - r->position >= 2) {
    const uint8_t* b = r->buffer + r->position;
    *w = static_cast<int16_t>(b[0] | b[1] << 8);
    r->position = static_cast<uint16_t>(r->position + 2);
    return kDrawingOk;
  }
  uint8_t low, high;
  if (bfile_get(r, &low) != 0 || bfile_get(r, &high) != 0) return kDrawingIoError;
  *w = static_cast<int16_t>(low | high << 8);
  return kDrawingOk;
}

// Passes over n bytes as n reads would; kDrawingIoError when the file ends first.
int16_t bfile_skip(BfileReader* r, int32_t n);

inline int16_t bfile_put(BfileWriter* w, uint8_t byte) {
  if (w->fill < kBfileBufferSize) {
    w->buffer[w->fill++] = byte;
    return kDrawingOk;
  }
  return bfile_flush_put(w, byte);
}

// Where n more bytes can be written straight into the buffer (then counted
// with bfile_commit), or nullptr when fewer than n places are left.
inline char* bfile_room(BfileWriter* w, int n) {
  return kBfileBufferSize - w->fill >= n ? reinterpret_cast<char*>(w->buffer + w->fill) : nullptr;
}
inline void bfile_commit(BfileWriter* w, int n) { w->fill = static_cast<uint16_t>(w->fill + n); }
