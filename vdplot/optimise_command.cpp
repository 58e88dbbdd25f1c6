#include "vdplot/optimise_command.h"

#include <cstdio>

namespace vdplot {

int RunOptimiseCommand(const std::vector<std::string>& args) {
  std::fputs("vdplot optimise: not built yet\n", stderr);
  return 1;
}

}  // namespace vdplot
