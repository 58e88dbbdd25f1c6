#include "drawing/source.h"

#include "drawing/vdformat.h"

int16_t vd_open(VdSource* source, const std::string& name) {
  source->consumed = 0;
  int16_t handle = bfile_read(BF_OPEN, 0, const_cast<char*>(name.c_str()));
  source->file = handle >= 0 ? bfile_reader(handle) : nullptr;
  return handle;
}

int16_t vd_close(VdSource* source) {
  if (!source->file) return 0;
  int16_t r = bfile_read(BF_CLOSE, source->file->handle, nullptr);
  source->file = nullptr;
  return r;
}

namespace {

int16_t SkipName(VdSource* source) {
  for (uint8_t b = 1; b != 0;)
    if (vd_read_byte(source, &b) != 0) return -1;
  return 0;
}

}  // namespace

int16_t vd_skip_header(VdSource* source) {
  int16_t first;
  if (vd_read_word(source, &first) != 0) return -1;
  const bool old_form = first != 0;  // then it was f_ymax
  const int32_t fixed = old_form ? kVdOldHeaderBytes : kVdNewHeaderFixedBytes;
  if (vd_skip_to(source, fixed) != 0) return -1;
  if (old_form) return 0;
  return SkipName(source) != 0 || SkipName(source) != 0 ? -1 : 0;
}

int16_t vd_skip_to(VdSource* source, int32_t offset) {
  if (offset < source->consumed) return -1;
  if (bfile_skip(source->file, offset - source->consumed) != 0) return -1;
  source->consumed = offset;
  return 0;
}
