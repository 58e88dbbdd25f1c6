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

bool SkipName(VdSource* source) {
  for (uint8_t b = 1; b != 0;)
    if (!vd_read_byte(source, &b)) return false;
  return true;
}

}  // namespace

bool vd_skip_header(VdSource* source) {
  int16_t first;
  if (!vd_read_word(source, &first)) return false;
  const bool old_form = first != 0;  // then it was f_ymax
  const int32_t fixed = old_form ? kVdOldHeaderBytes : kVdNewHeaderFixedBytes;
  if (!vd_skip_to(source, fixed)) return false;
  return old_form || (SkipName(source) && SkipName(source));
}

bool vd_skip_to(VdSource* source, int32_t offset) {
  if (offset < source->consumed) return false;
  if (bfile_skip(source->file, offset - source->consumed) != 0) return false;
  source->consumed = offset;
  return true;
}
