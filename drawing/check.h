#pragma once
#include <cstdint>
#include <string>

#include "drawing/failure.h"
#include "drawing/records.h"
#include "drawing/report.h"

// Reads the whole drawing `name` (CP866), applies every rule of the VD format
// and fills *info. Results: kDrawingOk accepted; kDrawingIoError a read
// failure (the end of the file inside the header included); kDrawingBadFormat;
// kDrawingCannotOpen; kDrawingNoBuffer no memory for the disk buffer. The
// work is told to `report` meanwhile.
DrawingFailure check_drawing(const std::string& name, DrawingInfoRecord* info, WorkReport& report);

// Height of a character cell on the canvas for a drawing of `f_ymax`.
int32_t CharacterHeight(int16_t f_ymax);
