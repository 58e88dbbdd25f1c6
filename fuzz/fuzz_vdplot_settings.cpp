// Any bytes as vdplot's settings file: read or refused with "PATH:LINE:",
// and what is read is written back and read again the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include <stdlib.h>

#include "vdplot/model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char pattern[] = "/tmp/vdfuzz.XXXXXX";
    return std::string(mkdtemp(pattern)) + "/plot.conf";
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  vdplot::PlotSettings settings;
  std::string error;
  if (!vdplot::LoadSettings(path, &settings, &error)) {
    if (error.compare(0, path.size() + 1, path + ":") != 0) __builtin_trap();
    return 0;
  }
  // Saved over the file (its other lines kept) and read again: the same settings.
  if (!vdplot::SaveSettings(path, settings, &error)) __builtin_trap();
  vdplot::PlotSettings again;
  if (!vdplot::LoadSettings(path, &again, &error)) __builtin_trap();
  for (const vdplot::Setting& s : vdplot::AllSettings())
    if (vdplot::SettingText(settings, s) != vdplot::SettingText(again, s)) __builtin_trap();
  return 0;
}
