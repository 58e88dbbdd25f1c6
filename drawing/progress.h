#pragma once
#include <cstdint>
#include <string>

// The progress bar and percentage on the bottom text row. total = 0 clears the
// row; otherwise the row shows `done` out of `total`.
void show_progress(int32_t total, int32_t done);

// The same for batch work: a line on the standard error when that is a
// terminal, telling `what` is done to `name` (CP866); erased by
// end_batch_progress (pc/base/progressline.h).
void show_batch_progress(const char* what, const std::string& name, int32_t total, int32_t done);
void end_batch_progress();
