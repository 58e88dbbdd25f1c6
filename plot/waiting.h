// The window that both conversions show while they write, and the question
// before an existing plot file is overwritten.
#pragma once
#include <cstdint>
#include <string_view>

#include "kit/converter_settings.h"

// Interactive work saves the whole screen into `screen`, shows `title` with
// the two file names and the screen size, and asks before an existing plot
// file is overwritten. False when the old file is to be kept. Batch mode
// touches nothing and always goes on.
bool plot_open_window(const ConverterSettingsRecord& settings, std::string_view title, uint8_t* screen);
// Interactive work puts the screen saved by plot_open_window back.
void plot_close_window(const ConverterSettingsRecord& settings, const uint8_t* screen);
