// The record of a checked drawing.
#pragma once
#include <cstdint>
#include <string>

// The header fields and statistics of one checked drawing.
struct DrawingInfoRecord {
  std::string f_file;       // the drawing's file name (CP866)
  int16_t f_format = 0;     // 0 new header form, -1 old form
  int16_t f_ymax = 0;       // 199, 349 or 479
  int16_t f_nsym = 0;       // symbol set 0, 1 or 2
  std::string f_program;    // creating system's name (new form only)
  std::string f_name_r;     // picture name, CP866 (new form only)
  int32_t FileSize = 0;
  int32_t f_numcom = 0;     // commands, colour commands included
  int16_t f_num_color = 0;  // distinct colour indices used
  int16_t f_colors[16] = {};  // those indices in the order of first use
  int16_t f_year = 0, f_month = 0, f_day = 0, f_hour = 0, f_minute = 0;
  int16_t f_size_x = 0, f_size_y = 0;  // picture extent in canvas units
};
