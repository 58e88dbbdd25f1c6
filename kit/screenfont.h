// The program's own text-mode character set: "14.lfn" or "16.lfn" beside
// the program, loaded into the adapter when present.
#pragma once
#include <cstdint>
#include <string>

// The program's own name as it was started (its first command-line word);
// the screen fonts are looked for in its directory.
extern std::string ProgramPath;

// Results of LoadScreenFont.
enum : int16_t {
  kFontLoaded = 0,
  kFontWrongHeight = 1,  // the text font is neither 14 nor 16 scan lines high
  kFontNoMemory = 2,
  kFontNotOpened = 4,
  kFontShort = 8,  // the read failed or gave fewer bytes than the font needs
};

// "14.lfn" or "16.lfn" in the directory of `program` (a DOS name).
std::string ScreenFontName(const std::string& program, int height);
// Loads the font file that matches the current character height into the
// adapter's first character block.
int16_t LoadScreenFont();
// The result of the first LoadScreenFont, made by OpenTextScreen.
extern int16_t FirstScreenFontResult;
// After a mode switch: loads the font again when the first load succeeded.
void ReloadScreenFont();
