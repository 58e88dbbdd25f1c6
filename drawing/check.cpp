/*
 * Walks a drawing file once from its first byte, stopping at the first rule it breaks and filling
 * the info record on the way. The header and the commands are read through one shared scan, whose
 * count of remaining bytes ends the command loop and whose extents become the picture size. The
 * record is written as the reading goes, so after a refusal it holds what was found up to then,
 * but the command count is stored only on acceptance.
 */
#include "drawing/check.h"

#include <algorithm>

#include "drawing/records.h"
#include "drawing/report.h"
#include "drawing/source.h"
#include "drawing/vdformat.h"
#include "pc/machine/dos.h"

namespace {

// The walk over one file: where the reading stands and the extents.
struct Scan {
  DrawingInfoRecord& info;
  WorkReport& report;
  VdSource source;
  int32_t length = 0;
  int32_t remaining = 0;
  // The extents start inverted, minimum above maximum, so that the first point replaces both and a
  // drawing without points can be told apart.
  int16_t min_x = 32000, min_y = 32000, max_x = 0, max_y = 0;

  void Progress() const { report.progress(length, length - remaining); }
  DrawingFailure ReadWord(int16_t* w) {
    if (vd_read_word(&source, w) != kDrawingOk) return kDrawingIoError;
    remaining -= 2;
    return kDrawingOk;
  }
  DrawingFailure ReadByte(uint8_t* b) {
    if (vd_read_byte(&source, b) != kDrawingOk) return kDrawingIoError;
    remaining -= 1;
    return kDrawingOk;
  }
  void TakeIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    min_x = static_cast<int16_t>(std::min<int32_t>(min_x, x0));
    min_y = static_cast<int16_t>(std::min<int32_t>(min_y, y0));
    max_x = static_cast<int16_t>(std::max<int32_t>(max_x, x1));
    max_y = static_cast<int16_t>(std::max<int32_t>(max_y, y1));
  }
};

// A NUL-terminated header name of at most `limit` bytes with its NUL.
DrawingFailure ReadName(Scan& scan, int limit, std::string* name) {
  name->clear();
  for (int stored = 0;;) {
    uint8_t b;
    if (scan.ReadByte(&b) != kDrawingOk) return kDrawingIoError;
    scan.Progress();
    // With a limit of 10, nine characters and the NUL fit; an eleventh byte is refused whatever it
    // is.
    if (++stored == limit + 1) return kDrawingBadFormat;
    if (b == 0) return kDrawingOk;
    name->push_back(static_cast<char>(b));
  }
}

DrawingFailure ReadHeader(Scan& scan) {
  DrawingInfoRecord& info = scan.info;
  int16_t first;
  if (scan.ReadWord(&first) != kDrawingOk) return kDrawingIoError;
  scan.Progress();
  int16_t ymax = first;
  // A 0 word can't be a valid f_ymax, so it marks the new form, whose f_ymax is the next word.
  if (first == 0) {
    info.f_format = 0;
    if (scan.ReadWord(&ymax) != kDrawingOk) return kDrawingIoError;
  } else {
    info.f_format = -1;
  }
  if (!vd_valid_ymax(ymax)) return kDrawingBadFormat;
  info.f_ymax = ymax;
  uint8_t nsym;
  if (scan.ReadByte(&nsym) != kDrawingOk) return kDrawingIoError;
  if (nsym > kVdLastSymbolSet) return kDrawingBadFormat;
  info.f_nsym = nsym;
  if (info.f_format != 0) return kDrawingOk;
  const DrawingFailure r = ReadName(scan, kVdProgramNameBytes, &info.f_program);
  return r != kDrawingOk ? r : ReadName(scan, kVdPictureNameBytes, &info.f_name_r);
}

void NoteColour(DrawingInfoRecord& info, int16_t k) {
  int16_t* colors = info.f_colors;
  int16_t n = info.f_num_color;
  // The array can't overflow: the caller lets through only indices 0 to 15 and each is stored
  // once, so 16 places are enough.
  if (std::find(colors, colors + n, k) == colors + n) colors[info.f_num_color++] = k;
}

DrawingFailure ReadCommands(Scan& scan, int32_t* count) {
  DrawingInfoRecord& info = scan.info;
  const int32_t height = CharacterHeight(info.f_ymax);
  info.f_num_color = 0;
  while (scan.remaining > 0) {
    ++*count;
    scan.Progress();
    // A stray last byte is a format error, found here before a read could run into the end of the
    // file and report an I/O error.
    if (scan.remaining < 2) return kDrawingBadFormat;
    int16_t w;
    if (scan.ReadWord(&w) != kDrawingOk) return kDrawingIoError;
    if (vd_is_colour(w)) {
      if (vd_colour(w) >= kVdColours) return kDrawingBadFormat;
      NoteColour(info, static_cast<int16_t>(vd_colour(w)));
      continue;
    }
    // A colour must be set before anything is drawn. Words hold the coordinate plus one, with the
    // sign choosing the kind: 1 and -1 both mean 0, so a 0 word means nothing.
    if (info.f_num_color == 0 || w == 0) return kDrawingBadFormat;
    int32_t x = vd_coordinate(w);
    if (scan.remaining < 2) return kDrawingBadFormat;
    int16_t yw;
    if (scan.ReadWord(&yw) != kDrawingOk) return kDrawingIoError;
    if (yw == 0) return kDrawingBadFormat;
    int32_t y = vd_coordinate(yw);
    if (w > 0 && yw < 0) return kDrawingBadFormat;
    if (vd_kind(w, yw) != VdKind::kCharacter) {
      scan.TakeIn(x, y, x, y);
    } else {
      if (scan.remaining < 1) return kDrawingBadFormat;
      uint8_t k;
      if (scan.ReadByte(&k) != kDrawingOk) return kDrawingIoError;
      if (k < kVdFirstCharacter) return kDrawingBadFormat;
      // A character counts with its whole cell. For a position on the canvas the far corner fits
      // 16 bits: at most 32000 + 400 across and 24000 + 1097 down.
      scan.TakeIn(x, y, x + kVdCellWidth, y + height);
    }
    if (x > kVdMaxX || y > kVdMaxY) return kDrawingBadFormat;
  }
  return kDrawingOk;
}

// Unpacks the DOS date and time words, leaving out the seconds. Date 20657 gives 40, 5 and 17,
// that is 17 May 2020; time 29632 gives 14:30.
void NoteFileTime(DrawingInfoRecord& info, uint16_t date, uint16_t time) {
  info.f_year = static_cast<int16_t>(1980 + (date >> 9));
  info.f_month = static_cast<int16_t>((date >> 5) & 0x0F);
  info.f_day = static_cast<int16_t>(date & 0x1F);
  info.f_hour = static_cast<int16_t>(time >> 11);
  info.f_minute = static_cast<int16_t>((time >> 5) & 0x3F);
}

DrawingFailure ReadDrawing(Scan& scan) {
  uint16_t date, time;
  const int16_t handle = scan.source.file->handle;
  if (pc::DosGetFileTime(handle, &date, &time) != pc::kDosOk) return kDrawingIoError;
  NoteFileTime(scan.info, date, time);
  if (pc::DosFileLength(handle, &scan.length) != pc::kDosOk) return kDrawingIoError;
  if (scan.length < 3) return kDrawingBadFormat;
  scan.info.FileSize = scan.length;
  // Must be set before the header is read, since each read counts it down.
  scan.remaining = scan.length;
  DrawingFailure r = ReadHeader(scan);
  if (r != kDrawingOk) return r;
  int32_t count = 0;
  r = ReadCommands(scan, &count);
  if (r == kDrawingOk) scan.info.f_numcom = count;
  return r;
}

}  // namespace

// The division truncates: 349 gives 384000 / 350 = 1097, and 479 gives 800. For 199 the formula
// would give 1920, twice the height used.
int32_t CharacterHeight(int16_t f_ymax) { return f_ymax == 199 ? 960 : 384000 / (f_ymax + 1); }

DrawingFailure check_drawing(const std::string& name, DrawingInfoRecord* info, WorkReport& report) {
  report.begin(name);
  Scan scan{*info, report, {}};
  DrawingFailure result;
  const int16_t opened = vd_open(&scan.source, name);
  if (opened < 0) {
    result = static_cast<DrawingFailure>(opened);
  } else {
    info->f_file = name;
    report.started();
    result = ReadDrawing(scan);
    report.finished();
    vd_close(&scan.source);
  }
  // Looking at x is enough, because a point updates both axes together.
  bool any_point = scan.max_x >= scan.min_x;
  info->f_size_x = any_point ? static_cast<int16_t>(scan.max_x - scan.min_x) : 0;
  info->f_size_y = any_point ? static_cast<int16_t>(scan.max_y - scan.min_y) : 0;
  report.end();
  return result;
}
