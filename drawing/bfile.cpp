#include "drawing/bfile.h"

#include <algorithm>
#include <cstring>

#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"

namespace {

constexpr int kTableSize = 2;

struct ReadEntry {
  int16_t handle;
  uint8_t* buffer;
  uint16_t position;
  uint16_t fill;
  int32_t remaining;
};

struct WriteEntry {
  int16_t handle;
  uint8_t* buffer;
  uint16_t fill;
};

ReadEntry readers[kTableSize];
int reader_count = 0;
WriteEntry writers[kTableSize];
int writer_count = 0;

template <typename Entry>
int FindEntry(Entry* table, int count, int16_t handle) {
  for (int i = 0; i < count; ++i)
    if (table[i].handle == handle) return i;
  return -1;
}

template <typename Entry>
void RemoveEntry(Entry* table, int& count, int index) {
  for (int i = index; i + 1 < count; ++i) table[i] = table[i + 1];
  --count;
}

int16_t OpenForReading(const char* name) {
  if (reader_count == kTableSize) return -2;
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return -1;
  int32_t length;
  if (pc::DosFileLength(handle, &length) != pc::kDosOk) {
    pc::DosClose(handle);
    return -1;
  }
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kBfileBufferSize));
  if (!buffer) {
    pc::DosClose(handle);
    return -2;
  }
  readers[reader_count++] = ReadEntry{handle, buffer, 0, 0, length};
  return handle;
}

int16_t ReadByte(int16_t handle, uint8_t* p) {
  int i = FindEntry(readers, reader_count, handle);
  if (i < 0) return -1;
  ReadEntry& e = readers[i];
  if (e.position < e.fill) {
    *p = e.buffer[e.position++];
    return 0;
  }
  uint16_t n = e.remaining < kBfileBufferSize ? static_cast<uint16_t>(e.remaining) : kBfileBufferSize;
  if (n == 0) return -1;
  uint16_t done;
  if (pc::DosRead(e.handle, e.buffer, n, &done) != pc::kDosOk || done < n) return -1;
  e.remaining -= n;
  e.fill = n;
  e.position = 1;
  *p = e.buffer[0];
  return 0;
}

int16_t CloseReader(int16_t handle) {
  int i = FindEntry(readers, reader_count, handle);
  if (i < 0) return -1;
  pc::FarFree(readers[i].buffer);
  RemoveEntry(readers, reader_count, i);
  return pc::DosClose(handle) == pc::kDosOk ? 0 : -1;
}

int16_t CreateForWriting(const char* name) {
  if (writer_count == kTableSize) return -2;
  int16_t handle;
  if (pc::DosCreateReplacing(name, &handle) != pc::kDosOk) return -1;
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kBfileBufferSize));
  if (!buffer) {
    pc::DosClose(handle);
    return -2;
  }
  writers[writer_count++] = WriteEntry{handle, buffer, 0};
  return handle;
}

bool WriteWhole(int16_t handle, const uint8_t* data, uint16_t n) {
  uint16_t done;
  return pc::DosWrite(handle, data, n, &done) == pc::kDosOk && done == n;
}

int16_t WriteByte(int16_t handle, uint8_t byte) {
  int i = FindEntry(writers, writer_count, handle);
  if (i < 0) return -1;
  WriteEntry& e = writers[i];
  if (e.fill < kBfileBufferSize) {
    e.buffer[e.fill++] = byte;
    return 0;
  }
  if (!WriteWhole(e.handle, e.buffer, kBfileBufferSize)) return -1;
  e.buffer[0] = byte;
  e.fill = 1;
  return 0;
}

int16_t CloseWriter(int16_t handle) {
  int i = FindEntry(writers, writer_count, handle);
  if (i < 0) return -1;
  WriteEntry& e = writers[i];
  // A failed last write still gives the entry and the file back: no caller
  // could close them later, and the table would stay full for good.
  bool written = e.fill == 0 || WriteWhole(e.handle, e.buffer, e.fill);
  pc::FarFree(e.buffer);
  RemoveEntry(writers, writer_count, i);
  bool closed = pc::DosClose(handle) == pc::kDosOk;
  return written && closed ? 0 : -1;
}

}  // namespace

int16_t bfile_read(int op, int16_t handle, void* p) {
  switch (op) {
    case BF_OPEN: return OpenForReading(static_cast<const char*>(p));
    case BF_BYTE: return ReadByte(handle, static_cast<uint8_t*>(p));
    case BF_CLOSE: return CloseReader(handle);
    default: return -1;
  }
}

int16_t bfile_write(int op, int16_t handle, const void* p) {
  switch (op) {
    case BF_OPEN: return CreateForWriting(static_cast<const char*>(p));
    case BF_BYTE: return WriteByte(handle, *static_cast<const uint8_t*>(p));
    case BF_CLOSE: return CloseWriter(handle);
    default: return -1;
  }
}

// The n-byte forms act as n single-byte calls would, copying whole runs of
// the buffer at a time.
int16_t bfile_read_n(int16_t handle, void* dest, int n) {
  auto* d = static_cast<uint8_t*>(dest);
  int i = n > 0 ? FindEntry(readers, reader_count, handle) : 0;
  if (i < 0) return -1;
  while (n > 0) {
    ReadEntry& e = readers[i];
    if (e.position == e.fill) {
      if (ReadByte(handle, d) != 0) return -1;
      ++d;
      --n;
      continue;
    }
    int run = std::min(n, static_cast<int>(e.fill - e.position));
    std::memcpy(d, e.buffer + e.position, static_cast<std::size_t>(run));
    e.position = static_cast<uint16_t>(e.position + run);
    d += run;
    n -= run;
  }
  return 0;
}

int16_t bfile_write_n(int16_t handle, const void* src, int n) {
  auto* s = static_cast<const uint8_t*>(src);
  int i = n > 0 ? FindEntry(writers, writer_count, handle) : 0;
  if (i < 0) return -1;
  while (n > 0) {
    WriteEntry& e = writers[i];
    if (e.fill == kBfileBufferSize) {
      if (WriteByte(handle, *s) != 0) return -1;
      ++s;
      --n;
      continue;
    }
    int run = std::min(n, static_cast<int>(kBfileBufferSize - e.fill));
    std::memcpy(e.buffer + e.fill, s, static_cast<std::size_t>(run));
    e.fill = static_cast<uint16_t>(e.fill + run);
    s += run;
    n -= run;
  }
  return 0;
}
