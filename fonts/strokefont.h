// The stroke font symbset: vdpen's and vdshower's tables.
#pragma once
#include <cstdint>
constexpr int kSymbsetSize = 2778;        // vdpen's table
constexpr int kSymbsetShowerSize = 2775;  // vdshower's table
extern const int8_t symbset[kSymbsetSize];
extern const int8_t symbset_shower[kSymbsetShowerSize];
// Start of the glyph of `code` (32..255) in a table: the bytes up to its ending 0.
// Same result as skipping code-32 zero bytes from the table's start, but O(1).
const int8_t* StrokeGlyph(const int8_t* table, uint8_t code);
