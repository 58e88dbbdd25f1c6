// The manual page's lists and the completion's table, made from the
// declarations, for the build and the tests that keep them from drifting.
#pragma once

#include <string>

namespace vdplot {

// `page` with the lines between each ".\" BEGIN vdplot-lists NAME" and its
// ".\" END vdplot-lists" made anew: NAME synopsis (every command's), input
// (the input and sheet options), settings (the settings file's keys). False
// with *error for a list it does not know or one not ended.
bool WithManualLists(const std::string& page, std::string* out, std::string* error);

// A line a command ("COMMAND"), then a line each of its options: "COMMAND
// OPTION KIND [CHOICE...]", KIND flag, number, text or choice.
std::string CompletionTable();

}  // namespace vdplot
