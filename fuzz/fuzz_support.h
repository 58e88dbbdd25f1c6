// The fuzz targets hand their input to the converter as a drawing file.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/converter_settings.h"
#include "drawing/records.h"

inline const std::string& FuzzDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/vdfuzz.XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir;
}

inline std::string WriteFuzzDrawing(const uint8_t* data, size_t size) {
  std::string path = FuzzDir() + "/d.vd";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// The record vdpen's main would fill.
inline ConverterSettingsRecord FuzzSettings;

inline void ResetConverter() {
  FuzzSettings = ConverterSettingsRecord{};
  FuzzSettings.BatchMode = 1;
  DrawingInfo = DrawingInfoRecord{};
}
