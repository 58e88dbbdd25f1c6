// The progress bar and percentage on the bottom text row, under vdpen's
// waiting windows.
#pragma once
#include <cstdint>

// total = 0 clears the row; otherwise the row shows `done` out of `total`.
void ShowProgress(int32_t total, int32_t done);
