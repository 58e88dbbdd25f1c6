#pragma once
#include <cstdint>
#include <string>

#include "kit/converter_settings.h"

// Reads the whole drawing `name` (CP866), applies every rule of the VD format
// and fills DrawingInfo. Results: 1 accepted; -1 read failure (the end of the
// file inside the header included); -2 format error; -3 cannot open; -15 no
// memory for the disk buffer. Interactive work shows a window and a progress
// bar meanwhile, batch mode a progress line.
int16_t check_drawing(const std::string& name, const ConverterSettingsRecord& settings);

// Height of a character cell on the canvas for a drawing of `f_ymax`.
int32_t CharacterHeight(int16_t f_ymax);
