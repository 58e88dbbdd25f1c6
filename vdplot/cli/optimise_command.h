// vdplot optimise IN.plt OUT.plt [options]: the pen-travel optimiser's command.
#pragma once

#include <string>
#include <vector>

namespace vdplot {

// args: the words after "optimise". Returns the process's exit status.
int RunOptimiseCommand(const std::vector<std::string>& args);

}  // namespace vdplot
