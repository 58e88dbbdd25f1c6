// vdpen's one record of settings and state.
#pragma once
#include <cstdint>
#include <string>

// Settings and state of the converter, alive for the whole run.
struct ConverterSettingsRecord {
  int16_t ScreenWidth = 1600;   // tenths of a millimetre
  int16_t ScreenHeight = 1200;
  int16_t BatchMode = 0;        // 0 interactive, 1 direct, 2 optimised, 3 display
  int16_t PenThickness = 0;
  bool NoPause = false;
  bool SquarePen = false;
  bool DrawingChecked = false;
  bool PlotWritten = false;
  std::string SourceName = ".vd";  // CP866
  std::string PlotName;            // CP866
};

extern ConverterSettingsRecord ConverterSettings;
