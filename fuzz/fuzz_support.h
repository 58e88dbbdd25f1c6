// The fuzz targets hand their input to the converter as a drawing file.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// The record that the check fills.
inline DrawingInfoRecord FuzzDrawing;

inline void ResetDrawing() { FuzzDrawing = DrawingInfoRecord{}; }
