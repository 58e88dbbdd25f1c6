/*
 * Buffers byte-wise reading and writing of DOS files, with separate small tables of readers and
 * writers found by handle. Opening claims a free entry, a DOS handle and a far buffer; closing
 * gives all three back. A reader whose position equals its fill is used up and calls bfile_refill;
 * a writer whose fill equals the buffer size calls bfile_flush_put. Written bytes reach DOS only
 * when the buffer overflows, is flushed or is closed, so a write error may show up long after the
 * byte that met it, and the result of closing matters.
 */
#include "drawing/bfile.h"

#include <algorithm>
#include <cstring>

#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"

namespace {

constexpr int kTableSize = 2;

// Entries keep their places; a lookup by handle searches the open ones.
BfileReader readers[kTableSize];
BfileWriter writers[kTableSize];

// Closed entries keep their old handle number, which DOS may hand out again, so open has to be
// tested too.
template <typename Entry>
Entry* FindEntry(Entry* table, int16_t handle) {
  for (int i = 0; i < kTableSize; ++i)
    if (table[i].open && table[i].handle == handle) return &table[i];
  return nullptr;
}

template <typename Entry>
Entry* FreeEntry(Entry* table) {
  for (int i = 0; i < kTableSize; ++i)
    if (!table[i].open) return &table[i];
  return nullptr;
}

// The entry is filled in last, so a failure on the way leaves it free and only the handle has to
// be closed. Position and fill both start at 0, which makes the first read refill.
int16_t OpenForReading(const char* name) {
  BfileReader* e = FreeEntry(readers);
  if (!e) return kDrawingNoBuffer;
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return kDrawingCannotOpen;
  int32_t length;
  if (pc::DosFileLength(handle, &length) != pc::kDosOk) {
    pc::DosClose(handle);
    return kDrawingCannotOpen;
  }
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kBfileBufferSize));
  if (!buffer) {
    pc::DosClose(handle);
    return kDrawingNoBuffer;
  }
  *e = BfileReader{handle, buffer, 0, 0, length, true};
  return handle;
}

// The buffer and the entry are given up even when DOS reports an error on closing.
int16_t CloseReader(int16_t handle) {
  BfileReader* e = FindEntry(readers, handle);
  if (!e) return kDrawingIoError;
  pc::FarFree(e->buffer);
  e->open = false;
  return pc::DosClose(handle) == pc::kDosOk ? kDrawingOk : kDrawingIoError;
}

// The entry is looked for before the file is created, so a full table leaves the disk untouched.
int16_t CreateForWriting(const char* name) {
  BfileWriter* e = FreeEntry(writers);
  if (!e) return kDrawingNoBuffer;
  int16_t handle;
  if (pc::DosCreateReplacing(name, &handle) != pc::kDosOk) return kDrawingCannotOpen;
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kBfileBufferSize));
  if (!buffer) {
    pc::DosClose(handle);
    return kDrawingNoBuffer;
  }
  *e = BfileWriter{handle, buffer, 0, true, false};
  return handle;
}

// A failed write marks the writer as failed for good.
bool WriteWhole(BfileWriter* w, uint16_t n) {
  uint16_t done;
  // DOS reports a full disk as a successful write of fewer bytes, hence the test of the count.
  if (pc::DosWrite(w->handle, w->buffer, n, &done) == pc::kDosOk && done == n) return true;
  w->failed = true;
  return false;
}

int16_t CloseWriter(int16_t handle) {
  BfileWriter* e = FindEntry(writers, handle);
  if (!e) return kDrawingIoError;
  // A failed last write still gives the entry and the file back: no caller
  // could close them later, and the table would stay full for good.
  bool written = bfile_flush(e) == kDrawingOk && !e->failed;
  pc::FarFree(e->buffer);
  e->open = false;
  bool closed = (written ? pc::DosClose(handle) : pc::DosCloseDiscarding(handle)) == pc::kDosOk;
  return written && closed ? kDrawingOk : kDrawingIoError;
}

}  // namespace

// The pointer is good only until the handle is closed; after that the entry may serve another
// file.
BfileReader* bfile_reader(int16_t handle) { return FindEntry(readers, handle); }
BfileWriter* bfile_writer(int16_t handle) { return FindEntry(writers, handle); }

// Call only with the buffer used up, as its contents are overwritten. The first new byte goes
// straight to p: with 10 bytes remaining, fill becomes 10 and position 1, leaving nine. The end of
// the file gives the same error as a failed read.
int16_t bfile_refill(BfileReader* r, uint8_t* p) {
  // Compared in 32 bits before the cast: 70000 bytes remaining must not turn into 4464.
  uint16_t n = r->remaining < kBfileBufferSize ? static_cast<uint16_t>(r->remaining) : kBfileBufferSize;
  if (n == 0) return kDrawingIoError;
  uint16_t done;
  if (pc::DosRead(r->handle, r->buffer, n, &done) != pc::kDosOk || done < n) return kDrawingIoError;
  r->remaining -= n;
  r->fill = n;
  r->position = 1;
  *p = r->buffer[0];
  return kDrawingOk;
}

int16_t bfile_flush(BfileWriter* w) {
  if (w->failed) return kDrawingIoError;
  // An empty buffer is not written: DOS takes a write of 0 bytes as an order to cut the file at
  // the current position.
  if (w->fill > 0 && !WriteWhole(w, w->fill)) return kDrawingIoError;
  w->fill = 0;
  return kDrawingOk;
}

// Needs a full buffer, since it writes the whole size without looking at fill. On failure the byte
// is not stored.
int16_t bfile_flush_put(BfileWriter* w, uint8_t byte) {
  if (!WriteWhole(w, kBfileBufferSize)) return kDrawingIoError;
  w->buffer[0] = byte;
  w->fill = 1;
  return kDrawingOk;
}

int16_t bfile_skip(BfileReader* r, int32_t n) {
  while (n > 0) {
    if (r->position == r->fill) {
      uint8_t b;
      if (bfile_refill(r, &b) != 0) return kDrawingIoError;
      // The refill has already consumed one byte. Skipping 5 with 2 left in the buffer: a run of
      // 2, one by the refill, then a run of 2.
      --n;
      continue;
    }
    int32_t run = std::min<int32_t>(n, r->fill - r->position);
    r->position = static_cast<uint16_t>(r->position + run);
    n -= run;
  }
  return kDrawingOk;
}

// p is the name for BF_OPEN, the destination for BF_BYTE and unused for BF_CLOSE. BF_OPEN ignores
// handle and returns the new one or an error code.
int16_t bfile_read(int op, int16_t handle, void* p) {
  switch (op) {
    case BF_OPEN: return OpenForReading(static_cast<const char*>(p));
    case BF_BYTE: {
      BfileReader* r = bfile_reader(handle);
      return r ? bfile_get(r, static_cast<uint8_t*>(p)) : int16_t{kDrawingIoError};
    }
    case BF_CLOSE: return CloseReader(handle);
    default: return kDrawingIoError;
  }
}

int16_t bfile_write(int op, int16_t handle, const void* p) {
  switch (op) {
    case BF_OPEN: return CreateForWriting(static_cast<const char*>(p));
    case BF_BYTE: {
      BfileWriter* w = bfile_writer(handle);
      return w ? bfile_put(w, *static_cast<const uint8_t*>(p)) : int16_t{kDrawingIoError};
    }
    case BF_CLOSE: return CloseWriter(handle);
    default: return kDrawingIoError;
  }
}

// The n-byte forms act as n single-byte calls would, copying whole runs of
// the buffer at a time.
int16_t bfile_read_n(int16_t handle, void* dest, int n) {
  // Succeeds before the handle is looked up, so an unknown handle passes here too.
  if (n <= 0) return kDrawingOk;
  BfileReader* r = bfile_reader(handle);
  if (!r) return kDrawingIoError;
  auto* d = static_cast<uint8_t*>(dest);
  while (n > 0) {
    if (r->position == r->fill) {
      // Bytes copied before a failure stay in dest, and the reader stays past them.
      if (bfile_refill(r, d) != 0) return kDrawingIoError;
      ++d;
      --n;
      continue;
    }
    int run = std::min(n, static_cast<int>(r->fill - r->position));
    std::memcpy(d, r->buffer + r->position, static_cast<std::size_t>(run));
    r->position = static_cast<uint16_t>(r->position + run);
    d += run;
    n -= run;
  }
  return kDrawingOk;
}

int16_t bfile_write_n(int16_t handle, const void* src, int n) {
  if (n <= 0) return kDrawingOk;
  BfileWriter* w = bfile_writer(handle);
  if (!w) return kDrawingIoError;
  auto* s = static_cast<const uint8_t*>(src);
  while (n > 0) {
    // A full buffer waits for the next byte: writing exactly one buffer's worth to a new file
    // sends nothing to DOS until a flush or the close.
    if (w->fill == kBfileBufferSize) {
      if (bfile_flush_put(w, *s) != 0) return kDrawingIoError;
      ++s;
      --n;
      continue;
    }
    int run = std::min(n, static_cast<int>(kBfileBufferSize - w->fill));
    std::memcpy(w->buffer + w->fill, s, static_cast<std::size_t>(run));
    w->fill = static_cast<uint16_t>(w->fill + run);
    s += run;
    n -= run;
  }
  return kDrawingOk;
}
