/*
 * Serves single bytes and blocks of one open file out of a heap buffer, filled from DOS in pieces
 * of up to 8192 bytes. All calls share the one static record, so a file has to be opened before it
 * is read, and closed before the next is opened. Reading moves the position towards the fill mark;
 * when they meet, the next byte fetches a new piece. Callers may also look at the buffered bytes
 * directly and then skip them.
 */
#include "vdshow/showfile.h"

#include <cstring>

#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"

namespace vdshow {
namespace {

constexpr uint16_t kBufferSize = 8192;

// The one open file.
struct {
  int16_t handle = -1;
  uint8_t* buffer = nullptr;
  uint16_t position = 0;
  uint16_t fill = 0;
  int32_t remaining = 0;
  int32_t length = 0;
} file;

// The shared record is written only after every step has succeeded; a failing step closes the DOS
// handle first, so nothing stays half open.
int16_t Open(const char* name) {
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return -1;
  int32_t length = 0;
  if (pc::DosFileLength(handle, &length) != pc::kDosOk) {
    pc::DosClose(handle);
    return -1;
  }
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kBufferSize));
  if (!buffer) {
    pc::DosClose(handle);
    return -2;
  }
  file.handle = handle;
  file.buffer = buffer;
  file.position = file.fill = 0;
  file.remaining = file.length = length;
  return handle;
}

int16_t Refill() {
  // A file of 10000 bytes comes as 8192 and then 1808; after that n is 0, which is the end of the
  // file.
  uint16_t n = file.remaining < kBufferSize ? static_cast<uint16_t>(file.remaining) : kBufferSize;
  if (n == 0) return -1;
  uint16_t done;
  if (pc::DosRead(file.handle, file.buffer, n, &done) != pc::kDosOk || done < n) return -1;
  file.remaining -= n;
  file.fill = n;
  file.position = 0;
  return 0;
}

int16_t Close() {
  pc::FarFree(file.buffer);
  file.buffer = nullptr;
  int16_t handle = file.handle;
  // Cleared before DosClose, so the reader counts as closed even if DOS reports a failure.
  file.handle = -1;
  return pc::DosClose(handle) == pc::kDosOk ? 0 : -1;
}

}  // namespace

int16_t bfile_read(int op, int16_t handle, void* p) {
  if (op == BF_OPEN) return Open(static_cast<const char*>(p));
  if (file.handle < 0 || handle != file.handle) return -1;
  if (op == BF_CLOSE) return Close();
  if (op != BF_BYTE) return -1;
  // The two are also equal right after opening, both 0, so the first byte triggers the first
  // refill.
  if (file.position == file.fill && Refill() != 0) return -1;
  *static_cast<uint8_t*>(p) = file.buffer[file.position++];
  return 0;
}

int16_t bfile_read_n(int16_t handle, void* dest, int n) {
  auto* d = static_cast<uint8_t*>(dest);
  // Bytes already in the buffer are copied at once; a refill goes byte by byte.
  if (file.handle >= 0 && handle == file.handle && n >= 0 && file.fill - file.position >= n) {
    std::memcpy(d, file.buffer + file.position, static_cast<std::size_t>(n));
    file.position = static_cast<uint16_t>(file.position + n);
    return 0;
  }
  for (int i = 0; i < n; ++i)
    if (bfile_read(BF_BYTE, handle, d + i) != 0) return -1;
  return 0;
}

// Never refills: a count of 0 may only mean that the buffer is used up. The pointer serves until
// the next refill or close.
const uint8_t* bfile_held(int* count) {
  *count = file.buffer ? file.fill - file.position : 0;
  return file.buffer ? file.buffer + file.position : nullptr;
}

void bfile_skip(int n) {
  // A count outside the held bytes leaves the position as it was.
  if (file.buffer && n >= 0 && n <= file.fill - file.position) file.position = static_cast<uint16_t>(file.position + n);
}

int32_t bfile_length() { return file.length; }

}  // namespace vdshow
