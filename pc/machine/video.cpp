/*
 * Answers the video BIOS calls for the chosen adapter and turns its graphics memory into pixels
 * for a frontend. Int10 picks the service by AH. SetMode and the cursor calls keep their results
 * in the BIOS data area, and the query functions read them back from there, so that area is the
 * shared state. The adapter's table row decides which modes and services exist. It must be
 * installed before anything uses it, which EnsureAdapter does on first use.
 */
#include "pc/machine/video.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pc/base/settings.h"
#include "pc/machine/biosdata.h"
#include "pc/machine/bus.h"
#include "pc/machine/memory.h"
#include "pc/machine/teletype.h"
#include "pc/machine/vga.h"

namespace pc {
namespace {

// Builds a bit set, so modes 2, 3 and 6 give 4 + 8 + 64 = 0x4C. Mode numbers must stay below 32.
constexpr uint32_t Modes(std::initializer_list<int> modes) {
  uint32_t set = 0;
  for (int m : modes) set |= 1u << m;
  return set;
}

struct AdapterInfo {
  Adapter adapter;
  const char* name;
  uint32_t modes;           // bit n: mode n can be shown
  uint8_t initial_mode;
  bool mono_display;
  bool ega_bios;            // EGA or VGA: planes, EGA information, the byte 0040:0087
  uint8_t memory_code;      // EGA information: 0 = 64 KB .. 3 = 256 KB
  uint8_t combination;      // display combination code; 0: no such service
  uint8_t text_char_height;
};

constexpr uint32_t kColourModes = Modes({2, 3, 6});
constexpr uint32_t kVgaModes = Modes({2, 3, 6, 7, 0x10, 0x12});

// The first row is also what InfoOf falls back to.
constexpr AdapterInfo kAdapters[] = {
    {Adapter::kVga, "vga", kVgaModes, 3, false, true, 3, 0x08, 16},
    {Adapter::kVgaMono, "vga-mono", kVgaModes, 7, true, true, 3, 0x07, 16},
    {Adapter::kEga, "ega", kColourModes | Modes({0x10}), 3, false, true, 3, 0, 14},
    {Adapter::kEga64, "ega64", kColourModes, 3, false, true, 0, 0, 14},
    {Adapter::kCga, "cga", kColourModes, 3, false, false, 0, 0, 8},
    {Adapter::kMono, "mono", Modes({7}), 7, true, false, 0, 0, 14},
    {Adapter::kMcga, "mcga", kColourModes, 3, false, false, 0, 0x0C, 16},
};

constexpr uint8_t kEgaSwitchesColour = 0x09;
constexpr uint8_t kEgaSwitchesMono = 0x0B;
constexpr uint16_t kCursorHidden = 0x2000;
constexpr int kMaxCharHeight = 32;

// What the BIOS data area has no place for. The info pointer is null until SetAdapter runs, and
// helpers that read it rely on an earlier EnsureAdapter.
struct Video {
  const AdapterInfo* info = nullptr;
  uint64_t changes = 0;
  bool user_font_loaded = false;
  // Glyphs are packed at the loaded height, not at 32 bytes each; the array has room for the
  // tallest.
  uint8_t user_font[256 * kMaxCharHeight] = {};
};
Video video;

const AdapterInfo& InfoOf(Adapter adapter) {
  for (const AdapterInfo& a : kAdapters)
    if (a.adapter == adapter) return a;
  return kAdapters[0];
}

Adapter AdapterFromEnvironment() {
  Adapter adapter = Adapter::kVga;
  const char* name = std::getenv("VD_ADAPTER");
  // An unknown name leaves the default in place, as AdapterFromName writes only on a match.
  if (name && *name) AdapterFromName(name, &adapter);
  return adapter;
}

bool IsPlanarMode(uint8_t mode) { return mode == 0x10 || mode == 0x12; }
bool IsTextMode(uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// 0 stands for a mode without pixels; IsGraphicsMode and RenderColours test for it.
int ScreenLines(uint8_t mode) {
  switch (mode) {
    case 6: return 200;
    case 0x10: return 350;
    case 0x12: return 480;
    default: return 0;
  }
}

// Only adapters with an EGA BIOS choose the height by graphics mode; the others have one height
// throughout.
uint8_t CharHeightIn(uint8_t mode) {
  if (!video.info->ega_bios || IsTextMode(mode)) return video.info->text_char_height;
  return mode == 6 ? 8 : mode == 0x10 ? 14 : 16;
}

// Clears the memory the new mode displays, not that of the mode being left.
void ClearDisplayMemory(uint8_t mode) {
  uint8_t* text = TextMemory();
  if (IsTextMode(mode)) {
    for (int i = 0; i < 0x8000; i += 2) {
      // A blank text cell is a space in attribute 7; zero bytes would also set the attribute to
      // black on black.
      text[i] = ' ';
      text[i + 1] = 0x07;
    }
  } else if (mode == 6) {
    std::memset(text, 0, 0x8000);
  } else {
    vga::ClearPlanes();
  }
}

// The BIOS bytes that describe a mode.
void RecordMode(uint8_t mode, bool kept_memory) {
  SetBdaByte(kBdaVideoMode, mode);
  SetBdaWord(kBdaColumns, 80);
  // Each size holds a full screen: 80 x 25 cells of 2 bytes need 4000 of 0x1000 bytes, and mode
  // 12h needs 80 x 480 = 38400 of 0xA000.
  SetBdaWord(kBdaPageSize, mode == 6 ? 0x4000 : mode == 0x10 ? 0x8000 : mode == 0x12 ? 0xA000 : 0x1000);
  SetBdaWord(kBdaPageStart, 0);
  for (int page = 0; page < 8; ++page) SetBdaWord(kBdaCursorPositions + 2 * page, 0);
  SetBdaWord(kBdaCursorShape, mode == 7 ? 0x0B0C : 0x0607);
  SetBdaByte(kBdaActivePage, 0);
  SetBdaWord(kBdaCrtcPort, mode == 7 ? 0x3B4 : 0x3D4);
  uint8_t height = CharHeightIn(mode);
  // The BIOS keeps the number of rows less one.
  SetBdaByte(kBdaRows, static_cast<uint8_t>(mode == 0x12 ? 29 : 24));
  SetBdaWord(kBdaCharHeight, height);
  if (video.info->ega_bios) {
    uint8_t misc = static_cast<uint8_t>(video.info->memory_code << 5);
    // Bit 7 remembers that memory was kept, and GetMode returns it with the mode. With memory code
    // 3 the byte is 0x60, or 0xE0 if kept.
    SetBdaByte(kBdaEgaMisc, static_cast<uint8_t>(kept_memory ? misc | 0x80 : misc));
  }
}

// Bit 7 of the request is split off first, so 0x83 is mode 3 with memory kept. A refused mode
// returns before any state is touched.
void SetMode(uint8_t requested) {
  uint8_t mode = requested & 0x7F;
  bool keep = requested & 0x80;
  // The range test must come before the shift, since shifting a 32-bit value by 32 or more is
  // undefined.
  if (mode >= 32 || !(video.info->modes >> mode & 1)) return;
  if (!keep) ClearDisplayMemory(mode);
  if (video.info->ega_bios) vga::ResetGraphicsController();
  RecordMode(mode, keep);
  video.user_font_loaded = false;
  ++video.changes;
}

void GetMode(Registers& r) {
  uint8_t kept = video.info->ega_bios ? (BdaByte(kBdaEgaMisc) & 0x80) : 0;
  r.set_al(BdaByte(kBdaVideoMode) | kept);
  r.set_ah(static_cast<uint8_t>(BdaWord(kBdaColumns)));
  r.set_bh(BdaByte(kBdaActivePage));
}

// Masking keeps the slot within the eight cursor words that RecordMode clears; page 9 shares the
// slot of page 1.
uint16_t CursorSlot(uint8_t page) { return static_cast<uint16_t>(kBdaCursorPositions + 2 * (page & 7)); }

// BH is the glyph height, CX the number of glyphs and DX the first character. Only font block 0 is
// accepted, and a bad height or null pointer changes nothing.
void LoadUserFont(const Registers& r) {
  int height = r.bh();
  if (!r.es_bp || height < 1 || height > kMaxCharHeight || r.bl() != 0) return;
  // Glyphs that would go past character 255 are dropped. With height 14 and DX 65, the first one
  // lands at byte 65 * 14 = 910.
  for (int i = 0; i < r.cx && r.dx + i < 256; ++i)
    std::memcpy(&video.user_font[(r.dx + i) * height], r.es_bp + i * height, height);
  // Only AL=10h changes the recorded character height; AL=00h leaves it alone.
  if (r.al() == 0x10) SetBdaWord(kBdaCharHeight, static_cast<uint16_t>(height));
  video.user_font_loaded = true;
  ++video.changes;
}

void FontService(Registers& r) {
  switch (r.al()) {
    case 0x00:
    case 0x10:
      LoadUserFont(r);
      break;
    case 0x30:
      r.cx = BdaWord(kBdaCharHeight);
      r.set_dl(BdaByte(kBdaRows));
      break;
  }
}

void EgaInformation(Registers& r) {
  // Leaving the registers untouched is how a program finds out that no EGA BIOS is present.
  if (r.bl() != 0x10 || !video.info->ega_bios) return;
  r.set_bh(video.info->mono_display ? 1 : 0);
  r.set_bl(video.info->memory_code);
  r.cx = video.info->mono_display ? kEgaSwitchesMono : kEgaSwitchesColour;
}

void DisplayCombination(Registers& r) {
  if (r.al() != 0x00 || video.info->combination == 0) return;
  // AL=1Ah tells the caller that the service exists; adapters with combination 0 return above with
  // AL still 0.
  r.set_al(0x1A);
  r.set_bl(video.info->combination);
  r.set_bh(0);
}

}  // namespace

bool AdapterFromName(std::string_view name, Adapter* adapter) {
  for (const AdapterInfo& a : kAdapters)
    if (SameLetters(name, a.name)) {
      *adapter = a.adapter;
      return true;
    }
  return false;
}

// The order matters: info comes first because the later steps read it, and SetMode comes last
// because it records the mode over the fresh state.
void SetAdapter(Adapter adapter) {
  video.info = &InfoOf(adapter);
  bus::state.planar = video.info->ega_bios;
  bus::state.text = TextMemory();
  SetBdaWord(kBdaEquipment, video.info->mono_display ? 0x0030 : 0x0020);
  SetBdaByte(kBdaEgaSwitches, video.info->ega_bios ? (video.info->mono_display ? kEgaSwitchesMono : kEgaSwitchesColour) : 0);
  SetBdaByte(kBdaEgaMisc, 0);
  // Every initial mode is a text mode, for which SetMode clears text memory only, so the planes
  // are cleared here.
  vga::ClearPlanes();
  vga::ResetGraphicsController();
  video.user_font_loaded = false;
  SetMode(video.info->initial_mode);
}

void EnsureAdapter() {
  if (!video.info) SetAdapter(AdapterFromEnvironment());
}

// A function number not listed returns with all registers unchanged.
void Int10(Registers& r) {
  EnsureAdapter();
  switch (r.ah()) {
    case 0x00:
      SetMode(r.al());
      break;
    case 0x01:
      SetBdaWord(kBdaCursorShape, r.cx);
      ++video.changes;
      break;
    case 0x02:
      // DX is stored as it comes, row in the high byte and column in the low: 0x0A05 is row 10,
      // column 5. CursorPosition splits it the same way.
      SetBdaWord(CursorSlot(r.bh()), r.dx);
      ++video.changes;
      break;
    case 0x03:
      r.dx = BdaWord(CursorSlot(r.bh()));
      r.cx = BdaWord(kBdaCursorShape);
      break;
    case 0x06:
    case 0x07:
      ScrollWindow(r, r.ah() == 0x06);
      break;
    case 0x09:
    case 0x0A:
      WriteCharacters(r, r.ah() == 0x09);
      break;
    case 0x0E:
      Teletype(r);
      break;
    case 0x0F:
      GetMode(r);
      break;
    case 0x11:
      FontService(r);
      break;
    case 0x12:
      EgaInformation(r);
      break;
    case 0x1A:
      DisplayCombination(r);
      break;
  }
}

uint8_t VideoMode() {
  // The mode byte means nothing until an adapter has started and recorded its first mode.
  EnsureAdapter();
  return BdaByte(kBdaVideoMode);
}

bool IsGraphicsMode() { return ScreenLines(VideoMode()) > 0; }

// Neither counter is reset here, so a frontend need only compare the sum with the one it saw last.
uint64_t ScreenChanges() { return bus::DisplayWrites() + video.changes; }

void CursorPosition(int* column, int* row) {
  EnsureAdapter();
  uint16_t position = BdaWord(CursorSlot(BdaByte(kBdaActivePage)));
  *column = position & 0xFF;
  *row = position >> 8;
}

uint16_t CursorShape() {
  EnsureAdapter();
  return BdaWord(kBdaCursorShape);
}
bool CursorVisible() { return !(CursorShape() & kCursorHidden); }
int CharacterHeight() {
  EnsureAdapter();
  return BdaWord(kBdaCharHeight);
}
// Points into the static buffer, so a later font load changes the glyphs behind a pointer already
// handed out.
const uint8_t* UserFont() { return video.user_font_loaded ? video.user_font : nullptr; }

void NoteScreenChange() { ++video.changes; }

const uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

bool RenderColours(std::vector<uint8_t>& colours, int* width, int* height) {
  uint8_t mode = VideoMode();
  int lines = ScreenLines(mode);
  if (lines == 0) return false;
  *width = 640;
  *height = lines;
  colours.resize(640 * lines);
  const uint8_t* cga = TextMemory();
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t c;
      if (IsPlanarMode(mode)) {
        c = vga::PixelColour(x, y);
      } else {
        // Mode 6 keeps even lines in the first 0x2000 bytes and odd lines in the next. Pixel (10,
        // 3) is in byte 0x2000 + 80 + 1, and 7 - 2 picks bit 5.
        uint8_t byte = cga[(y & 1) * 0x2000 + (y / 2) * 80 + x / 8];
        c = (byte >> (7 - x % 8) & 1) ? 15 : 0;
      }
      colours[y * 640 + x] = c;
    }
  return true;
}

// Colours are rendered first and then looked up in the palette, so in a text mode rgb keeps its
// old contents.
bool RenderGraphics(std::vector<uint8_t>& rgb, int* width, int* height) {
  std::vector<uint8_t> colours;
  if (!RenderColours(colours, width, height)) return false;
  rgb.resize(colours.size() * 3);
  for (std::size_t i = 0; i < colours.size(); ++i)
    std::memcpy(&rgb[i * 3], kPalette[colours[i]], 3);
  return true;
}

}  // namespace pc
