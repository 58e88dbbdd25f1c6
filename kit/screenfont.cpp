/*
 * Finds the font file for the current character height beside the program, reads it whole into a
 * temporary buffer and hands the glyphs to the video BIOS. ProgramPath must be set before a load,
 * since the directory comes from it. FirstScreenFontResult gates ReloadScreenFont, which does
 * nothing until it holds kFontLoaded.
 */
#include "kit/screenfont.h"

#include "pc/machine/biosdata.h"
#include "pc/machine/dos.h"
#include "pc/machine/farheap.h"
#include "pc/machine/registers.h"
#include "pc/machine/video.h"

std::string ProgramPath;
int16_t FirstScreenFontResult = kFontNotOpened;

namespace {

// The 16-line font fills this exactly, 16 * 256 = 4096 bytes; the 14-line one takes 3584.
constexpr uint32_t kFontBufferBytes = 4096;
constexpr int kGlyphs = 256;

void LoadUserFont(const uint8_t* glyphs, int height) {
  pc::Registers r;
  // INT 10h function 11h, subfunction 0: BH is the bytes per glyph, BL the font block, DX the
  // first character.
  r.ax = 0x1100;
  r.set_bh(static_cast<uint8_t>(height));
  r.set_bl(0);
  r.cx = kGlyphs;
  r.dx = 0;
  r.es_bp = glyphs;
  pc::Int10(r);
}

// Reads the glyphs of `name` and hands them to the video BIOS.
int16_t LoadFontFile(const std::string& name, int height, uint8_t* buffer) {
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return kFontNotOpened;
  const uint16_t wanted = static_cast<uint16_t>(height * kGlyphs);
  uint16_t done = 0;
  int16_t result = kFontShort;
  // The adapter's font is replaced only after a complete read, so a short file leaves it as it
  // was.
  if (pc::DosRead(handle, buffer, wanted, &done) == pc::kDosOk && done == wanted) {
    LoadUserFont(buffer, height);
    result = kFontLoaded;
  }
  pc::DosClose(handle);
  return result;
}

}  // namespace

std::string ScreenFontName(const std::string& program, int height) {
  // The colon counts as a separator too: "C:VDPEN.EXE" gives "C:14.lfn".
  const std::size_t end = program.find_last_of("\\/:");
  const std::string directory = end == std::string::npos ? "" : program.substr(0, end + 1);
  return directory + (height == 14 ? "14.lfn" : "16.lfn");
}

int16_t LoadScreenFont() {
  const int height = pc::BdaWord(pc::kBdaCharHeight);
  if (height != 14 && height != 16) return kFontWrongHeight;
  auto* buffer = static_cast<uint8_t*>(pc::FarAlloc(kFontBufferBytes));
  if (!buffer) return kFontNoMemory;
  const int16_t result = LoadFontFile(ScreenFontName(ProgramPath, height), height, buffer);
  pc::FarFree(buffer);
  return result;
}

void ReloadScreenFont() {
  if (FirstScreenFontResult == kFontLoaded) LoadScreenFont();
}
