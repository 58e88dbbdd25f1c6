// Building VD drawing files in memory: for tests, sample drawings and benchmarks.
//
// Coordinates are canvas units, x 0..32000 and y 0..24000, origin top-left.
// Each command function returns false and appends nothing when an argument
// lies outside the format; Word and Byte append anything, so that broken
// files can be made on purpose.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdwrite {

constexpr int kMaxX = 32000;
constexpr int kMaxLineX = 31999;  // a line word of x + 1 = 32001 would read as a colour
constexpr int kMaxY = 24000;
constexpr int kColours = 16;
constexpr int kFirstCharacterCode = 32;  // codes 0..31 are invalid; 32 (space) draws nothing
constexpr int kCellWidth = 400;  // one character cell across: 8 pixels of 50 units
constexpr std::size_t kMaxProgramName = 9;
constexpr std::size_t kMaxPictureName = 63;

struct Drawing {
  std::vector<uint8_t> bytes;
};

bool IsScreenHeight(int ymax);  // 199, 349 or 479
bool IsSymbolSet(int nsym);     // 0, 1 or 2

// Names are CP866 bytes without NUL, at most kMaxProgramName and kMaxPictureName long.
bool NewHeader(Drawing& d, int ymax, int nsym, std::string_view program, std::string_view name);
bool OldHeader(Drawing& d, int ymax, int nsym);

bool Colour(Drawing& d, int index);
bool Move(Drawing& d, int x, int y);
bool Line(Drawing& d, int x, int y);
bool Character(Drawing& d, int x, int y, int code);  // code 32..255, CP866
// One character command per byte, kCellWidth apart; spaces advance without a command.
bool Text(Drawing& d, int x, int y, std::string_view cp866);

void Word(Drawing& d, int16_t w);
void Byte(Drawing& d, uint8_t b);

bool WriteFile(const Drawing& d, const std::string& path);

}  // namespace vdwrite
