/*
 * Finds a character's strokes in a glyph table, through a start index for the two known tables and
 * by counting ending zeros otherwise.
 */
#include "fonts/strokefont.h"

#include "fonts/strokefont_index.h"

namespace {

const int8_t* SkipGlyphs(const int8_t* table, int count) {
  for (; count > 0; ++table)
    if (*table == 0) --count;
  return table;
}

}  // namespace

const int8_t* StrokeGlyph(const int8_t* table, uint8_t code) {
  // Codes below 32 get the glyph of code 32.
  int index = code < 32 ? 0 : code - 32;
  if (table == symbset) return table + symbset_start[index];
  if (table == symbset_shower) return table + symbset_shower_start[index];
  return SkipGlyphs(table, index);  // a table of some other origin
}
