/*
 * Counts the bytes consumed beside the buffered reader, so that callers can give positions as
 * offsets from the start of the file. Opening resets the count, and skipping only goes forward
 * from it. Closing forgets the entry, so a second close does nothing and succeeds.
 */
#include "drawing/source.h"

#include "drawing/vdformat.h"

int16_t vd_open(VdSource* source, const std::string& name) {
  source->consumed = 0;
  int16_t handle = bfile_read(BF_OPEN, 0, const_cast<char*>(name.c_str()));
  source->file = handle >= 0 ? bfile_reader(handle) : nullptr;
  return handle;
}

DrawingFailure vd_close(VdSource* source) {
  if (!source->file) return kDrawingOk;
  const int16_t r = bfile_read(BF_CLOSE, source->file->handle, nullptr);
  source->file = nullptr;
  return r == kDrawingOk ? kDrawingOk : kDrawingIoError;
}

namespace {

DrawingFailure SkipName(VdSource* source) {
  for (uint8_t b = 1; b != 0;)
    if (vd_read_byte(source, &b) != kDrawingOk) return kDrawingIoError;
  return kDrawingOk;
}

}  // namespace

DrawingFailure vd_skip_header(VdSource* source) {
  int16_t first;
  if (vd_read_word(source, &first) != kDrawingOk) return kDrawingIoError;
  const bool old_form = first != 0;  // then it was f_ymax
  const int32_t fixed = old_form ? kVdOldHeaderBytes : kVdNewHeaderFixedBytes;
  // The first word is already consumed, so this passes over 1 byte more in the old form and 3 in
  // the new.
  if (vd_skip_to(source, fixed) != kDrawingOk) return kDrawingIoError;
  if (old_form) return kDrawingOk;
  return SkipName(source) != kDrawingOk || SkipName(source) != kDrawingOk ? kDrawingIoError : kDrawingOk;
}

DrawingFailure vd_skip_to(VdSource* source, int32_t offset) {
  if (offset < source->consumed) return kDrawingIoError;
  if (bfile_skip(source->file, offset - source->consumed) != kDrawingOk) return kDrawingIoError;
  // Moves only after the skip has succeeded.
  source->consumed = offset;
  return kDrawingOk;
}
