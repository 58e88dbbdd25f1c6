// Buffered file access: a reader and a writer, each with room for two open
// files, each file with a 32768-byte buffer in far memory.
#pragma once
#include <cstdint>

enum { BF_OPEN = 1, BF_CLOSE = 2, BF_BYTE = 3 };

constexpr uint16_t kBfileBufferSize = 32768;

// BF_OPEN: `p` is the file name (NUL-terminated CP866), the result the handle.
// BF_BYTE: stores the next byte at `p`. BF_CLOSE: `p` unused.
// Results: a handle or 0; -1 any failure (end of file included); -2 table
// full or no far memory for the buffer.
int16_t bfile_read(int op, int16_t handle, void* p);
// BF_OPEN creates the file named `p` (it replaces the old one when closed); BF_BYTE appends the byte
// at `p`; BF_CLOSE writes what waits and closes.
int16_t bfile_write(int op, int16_t handle, const void* p);

// n bytes through BF_BYTE; 0, or -1 at the first failure.
int16_t bfile_read_n(int16_t handle, void* dest, int n);
int16_t bfile_write_n(int16_t handle, const void* src, int n);
