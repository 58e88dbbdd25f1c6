// VD drawings read as vdpen /B converts them, into memory or command by
// command as they are read.
#pragma once

#include <string>

#include "vdplot/model/drawing.h"
#include "vdplot/model/plotfile.h"

namespace vdplot {

// Takes a drawing's commands as they are read. False stops the reading,
// with what stopped it in *why.
struct CommandSink {
  virtual ~CommandSink() = default;
  virtual bool Take(const PlotCommand& c, std::string* why) = 0;
};

// Hands the commands to `sink` in order, holding none. False with *error
// "FILE: what", the check's refusals and the sink's *why included.
bool WalkVd(const std::string& path, double width_mm, CommandSink* sink, std::string* error);

// The canvas fills a screen `width_mm` wide (3:4 high), as vdpen's /L:
// gives it. False with *error "FILE: what", the check's refusals included.
bool ReadVd(const std::string& path, double width_mm, Drawing* drawing, std::string* error);

}  // namespace vdplot
