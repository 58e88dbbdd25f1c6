// Where each glyph of the stroke tables starts: the offset of code c is at
// index c - 32. Written by the font generator beside the tables.
#pragma once
#include <cstdint>
extern const uint16_t symbset_start[224];
extern const uint16_t symbset_shower_start[224];
