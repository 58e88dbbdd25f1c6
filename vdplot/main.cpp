// vdplot: shows, measures, exports, sends and optimises plot files.
#include <cstdio>
#include <string>
#include <vector>

#include "pc/base/last_defence.h"
#include "pc/base/standard_options.h"
#include "vdplot/cli/commands.h"
#include "vdplot/model/output.h"

namespace {

void PrintHelp() { vdplot::PrintHelp(nullptr, stdout); }

int Run(int argc, char** argv) {
  // No command at all prints the help too, but counts as a wrong command line.
  if (argc < 2) {
    PrintHelp();
    return 1;
  }
  std::string name = argv[1];
  // The short spellings become the one that the standard options are asked about.
  if (name == "-h" || name == "help") name = "--help";
  // The commands answer their own options; these are vdplot's.
  const int answered = pc::AnswerStandardOptions({name}, "vdplot", PrintHelp);
  // Negative means the word was no standard option, so it is looked up as a command.
  if (answered >= 0) return answered;
  if (const vdplot::CommandEntry* command = vdplot::FindCommand(name))
    return vdplot::RunCommand(*command, std::vector<std::string>(argv + 2, argv + argc));
  std::fprintf(stderr, "vdplot: unknown command \"%s\" (vdplot --help lists them)\n",
               vdplot::Visible(name).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    // Exceptions that leave a command end here, with a message and status 2.
    std::fprintf(stderr, "vdplot: %s\n", pc::EscapedExceptionMessage());
    return 2;
  }
}
