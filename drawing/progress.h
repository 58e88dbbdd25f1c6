#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/base/progressline.h"

// The progress bar and percentage on the bottom text row. total = 0 clears the
// row; otherwise the row shows `done` out of `total`.
void show_progress(int32_t total, int32_t done);

// The same for batch work: a line on the standard error when that is a
// terminal, telling `what` is done to `name` (CP866); erased by
// end_batch_progress (pc/base/progressline.h).
// Inline: it is called for every command read.
inline void show_batch_progress(std::string_view what, const std::string& name, int32_t total, int32_t done) {
  pc::ShowWorkProgress(what, name, total, done);
}
void end_batch_progress();
