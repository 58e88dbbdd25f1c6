/*
 * Keeps one caption for the process; each set or clear replaces it whole and raises the change
 * count, even when the text stays the same.
 */
#include "pc/host/picture_caption.h"

namespace pc {
namespace {

PictureCaption caption;

}  // namespace

void SetPictureCaption(const std::vector<CaptionLine>& lines, int pixel_rows) {
  const bool none = lines.empty() || pixel_rows <= 0;
  caption.lines = none ? std::vector<CaptionLine>{} : lines;
  caption.pixel_rows = none ? 0 : pixel_rows;
  ++caption.changes;
}

void ClearPictureCaption() { SetPictureCaption({}, 0); }

const PictureCaption& CurrentPictureCaption() { return caption; }

}  // namespace pc
