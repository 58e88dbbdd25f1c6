// Long work told as one line on the standard error when that is a terminal
// (pc/base/progressline.h): what is done to which file, and how far it is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "drawing/report.h"
#include "pc/base/progressline.h"

struct ProgressLineReport : WorkReport {
  std::string_view what;  // "checking"
  std::string name;       // CP866
  ProgressLineReport(std::string_view w, std::string n) : what(w), name(std::move(n)) {}
  void progress(int32_t total, int32_t done) override { pc::ShowWorkProgress(what, name, total, done); }
  void finished() override { pc::EndWorkProgress(); }
};
