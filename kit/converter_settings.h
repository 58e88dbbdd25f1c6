// vdpen's record of settings and state, filled by its main and passed down.
#pragma once
#include <cstdint>
#include <string>

#include "plot/screen.h"  // kDefaultScreenWidth unless /L or the menu gives one

// Settings and state of the converter, alive for the whole run.
struct ConverterSettingsRecord {
  int16_t ScreenWidth = kDefaultScreenWidth;  // tenths of a millimetre
  int16_t ScreenHeight = static_cast<int16_t>(ScreenHeightFor(kDefaultScreenWidth));
  int16_t BatchMode = 0;        // 0 interactive, 1 direct, 2 optimised, 3 display
  int16_t PenThickness = 0;
  bool NoPause = false;
  bool SquarePen = false;
  bool DrawingChecked = false;
  bool PlotWritten = false;
  std::string SourceName = ".vd";  // CP866
  std::string PlotName;            // CP866
};

// Menus and windows, as opposed to batch mode.
inline bool Interactive(const ConverterSettingsRecord& settings) { return settings.BatchMode == 0; }
