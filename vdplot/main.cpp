// vdplot: shows, measures, exports, sends and optimises plot files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/base/standard_options.h"
#include "vdplot/cli/commands.h"
#include "vdplot/cli/optimise_command.h"
#include "vdplot/model/output.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"view", vdplot::RunView},     {"stats", vdplot::RunStats},   {"svg", vdplot::RunSvg},
    {"hpgl", vdplot::RunHpgl},     {"gcode", vdplot::RunGcode},   {"pdf", vdplot::RunPdf},
    {"png", vdplot::RunPng},       {"vd", vdplot::RunVd},
    {"send", vdplot::RunSend},     {"setup", vdplot::RunSetup},
    {"optimise", vdplot::RunOptimiseCommand},
};

void PrintHelp() { vdplot::PrintHelp(nullptr); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    vdplot::PrintHelp(nullptr);
    return 1;
  }
  std::string name = argv[1];
  if (name == "-h" || name == "help") name = "--help";
  // The commands answer their own options; these are vdplot's.
  const int answered = pc::AnswerStandardOptions({name}, "vdplot", PrintHelp);
  if (answered >= 0) return answered;
  if (name == "optimize") name = "optimise";
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : kCommands)
    if (name == c.name) return c.run(args);
  std::fprintf(stderr, "vdplot: unknown command \"%s\" (vdplot --help lists them)\n",
               vdplot::Visible(name).c_str());
  return 1;
}
