#include "drawing/check.h"

#include <algorithm>

#include "kit/converter_settings.h"
#include "kit/kit.h"
#include "drawing/source.h"
#include "drawing/vdformat.h"
#include "drawing/progress.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"

namespace {

// The walk over one file: where the reading stands and the extents.
struct Scan {
  const ConverterSettingsRecord& settings;
  VdSource source;
  int32_t length = 0;
  int32_t remaining = 0;
  int16_t min_x = 32000, min_y = 32000, max_x = 0, max_y = 0;

  void Progress() const {
    if (Interactive(settings)) show_progress(length, length - remaining);
    else show_batch_progress("checking", DrawingInfo.f_file, length, length - remaining);
  }
  int16_t ReadWord(int16_t* w) {
    if (vd_read_word(&source, w) != 0) return -1;
    remaining -= 2;
    return 0;
  }
  int16_t ReadByte(uint8_t* b) {
    if (vd_read_byte(&source, b) != 0) return -1;
    remaining -= 1;
    return 0;
  }
  void TakeIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    min_x = static_cast<int16_t>(std::min<int32_t>(min_x, x0));
    min_y = static_cast<int16_t>(std::min<int32_t>(min_y, y0));
    max_x = static_cast<int16_t>(std::max<int32_t>(max_x, x1));
    max_y = static_cast<int16_t>(std::max<int32_t>(max_y, y1));
  }
};

// A NUL-terminated header name of at most `limit` bytes with its NUL.
int16_t ReadName(Scan& scan, int limit, std::string* name) {
  name->clear();
  for (int stored = 0;;) {
    uint8_t b;
    if (scan.ReadByte(&b) != 0) return -1;
    scan.Progress();
    if (++stored == limit + 1) return -2;
    if (b == 0) return 1;
    name->push_back(static_cast<char>(b));
  }
}

int16_t ReadHeader(Scan& scan) {
  int16_t first;
  if (scan.ReadWord(&first) != 0) return -1;
  scan.Progress();
  int16_t ymax = first;
  if (first == 0) {
    DrawingInfo.f_format = 0;
    if (scan.ReadWord(&ymax) != 0) return -1;
  } else {
    DrawingInfo.f_format = -1;
  }
  if (!vd_valid_ymax(ymax)) return -2;
  DrawingInfo.f_ymax = ymax;
  uint8_t nsym;
  if (scan.ReadByte(&nsym) != 0) return -1;
  if (nsym > kVdLastSymbolSet) return -2;
  DrawingInfo.f_nsym = nsym;
  if (DrawingInfo.f_format != 0) return 1;
  int16_t r = ReadName(scan, kVdProgramNameBytes, &DrawingInfo.f_program);
  return r != 1 ? r : ReadName(scan, kVdPictureNameBytes, &DrawingInfo.f_name_r);
}

void NoteColour(int16_t k) {
  int16_t* colors = DrawingInfo.f_colors;
  int16_t n = DrawingInfo.f_num_color;
  if (std::find(colors, colors + n, k) == colors + n) colors[DrawingInfo.f_num_color++] = k;
}

int16_t ReadCommands(Scan& scan, int32_t* count) {
  const int32_t height = CharacterHeight(DrawingInfo.f_ymax);
  DrawingInfo.f_num_color = 0;
  while (scan.remaining > 0) {
    ++*count;
    scan.Progress();
    if (scan.remaining < 2) return -2;
    int16_t w;
    if (scan.ReadWord(&w) != 0) return -1;
    if (vd_is_colour(w)) {
      if (vd_colour(w) >= kVdColours) return -2;
      NoteColour(static_cast<int16_t>(vd_colour(w)));
      continue;
    }
    if (DrawingInfo.f_num_color == 0 || w == 0) return -2;
    int32_t x = vd_coordinate(w);
    if (scan.remaining < 2) return -2;
    int16_t yw;
    if (scan.ReadWord(&yw) != 0) return -1;
    if (yw == 0) return -2;
    int32_t y = vd_coordinate(yw);
    if (w > 0 && yw < 0) return -2;
    if (vd_kind(w, yw) != VdKind::kCharacter) {
      scan.TakeIn(x, y, x, y);
    } else {
      if (scan.remaining < 1) return -2;
      uint8_t k;
      if (scan.ReadByte(&k) != 0) return -1;
      if (k < kVdFirstCharacter) return -2;
      scan.TakeIn(x, y, x + kVdCellWidth, y + height);
    }
    if (x > kVdMaxX || y > kVdMaxY) return -2;
  }
  return 1;
}

void NoteFileTime(uint16_t date, uint16_t time) {
  DrawingInfo.f_year = static_cast<int16_t>(1980 + (date >> 9));
  DrawingInfo.f_month = static_cast<int16_t>((date >> 5) & 0x0F);
  DrawingInfo.f_day = static_cast<int16_t>(date & 0x1F);
  DrawingInfo.f_hour = static_cast<int16_t>(time >> 11);
  DrawingInfo.f_minute = static_cast<int16_t>((time >> 5) & 0x3F);
}

int16_t ReadDrawing(Scan& scan) {
  uint16_t date, time;
  const int16_t handle = scan.source.file->handle;
  if (pc::DosGetFileTime(handle, &date, &time) != pc::kDosOk) return -1;
  NoteFileTime(date, time);
  if (pc::DosFileLength(handle, &scan.length) != pc::kDosOk) return -1;
  if (scan.length < 3) return -2;
  DrawingInfo.FileSize = scan.length;
  scan.remaining = scan.length;
  int16_t r = ReadHeader(scan);
  if (r != 1) return r;
  int32_t count = 0;
  r = ReadCommands(scan, &count);
  if (r == 1) DrawingInfo.f_numcom = count;
  return r;
}

constexpr auto kWaitForCheck = CP866("ЖДИТЕ!\nИдет проверка файла\n");
constexpr auto kAgainstFormat = CP866("\nна соответствие формату.");

// The bottom row is kept for the progress bar.
void OpenWaitingWindow(const std::string& name, uint8_t* bottom_row) {
  SaveRect(1, 25, 80, 25, bottom_row);
  const std::string text = std::string(pc::Translated(kWaitForCheck.view())) + FitName(name) + std::string(pc::Translated(kAgainstFormat.view()));
  MessageWindow(text.c_str(), kAttrMessage, kWindowSave, nullptr);
}

void CloseWaitingWindow(const uint8_t* bottom_row) {
  RestoreRect(1, 25, 80, 25, bottom_row);
  MessageWindow(nullptr, 0, 0, nullptr);
}

}  // namespace

int32_t CharacterHeight(int16_t f_ymax) { return f_ymax == 199 ? 960 : 384000 / (f_ymax + 1); }

int16_t check_drawing(const std::string& name, const ConverterSettingsRecord& settings) {
  uint8_t bottom_row[80 * 2];
  if (Interactive(settings)) OpenWaitingWindow(name, bottom_row);
  Scan scan{settings, {}};
  int16_t result;
  int16_t opened = vd_open(&scan.source, name);
  if (opened < 0) {
    result = opened == -2 ? -15 : -3;
  } else {
    DrawingInfo.f_file = name;
    if (Interactive(settings)) show_progress(0, 0);
    result = ReadDrawing(scan);
    if (!Interactive(settings)) end_batch_progress();
    vd_close(&scan.source);
  }
  bool any_point = scan.max_x >= scan.min_x;
  DrawingInfo.f_size_x = any_point ? static_cast<int16_t>(scan.max_x - scan.min_x) : 0;
  DrawingInfo.f_size_y = any_point ? static_cast<int16_t>(scan.max_y - scan.min_y) : 0;
  if (Interactive(settings)) CloseWaitingWindow(bottom_row);
  return result;
}
