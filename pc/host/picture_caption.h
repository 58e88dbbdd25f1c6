// Text lines a program shows under its graphics picture, such as a status
// line. The program draws them into the picture's bottom rows as well, for
// the window and the snapshot; the terminal, whose cells make those pixels
// too coarse to read, shows the picture without those rows and the lines as
// text rows of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct CaptionLine {
  std::string text;  // UTF-8
  uint8_t ink = 15, paper = 0;  // colours of the standard palette
};

struct PictureCaption {
  std::vector<CaptionLine> lines;
  int pixel_rows = 0;    // the picture's bottom rows that hold the lines
  uint64_t changes = 0;  // counts the changes, so a frontend sees one
};

// Sets the caption; no lines, or no pixel rows, is none.
void SetPictureCaption(const std::vector<CaptionLine>& lines, int pixel_rows);
void ClearPictureCaption();
const PictureCaption& CurrentPictureCaption();

}  // namespace pc
