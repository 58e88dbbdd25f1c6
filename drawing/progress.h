#pragma once
#include <cstdint>

// The progress bar and percentage on the bottom text row. total = 0 clears the
// row; otherwise the row shows `done` out of `total`.
void show_progress(int32_t total, int32_t done);
