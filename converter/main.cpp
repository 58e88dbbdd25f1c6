// vdpen: checks VD drawings and converts them into plot files.
#include "converter/conversions.h"
#include "converter/settings.h"
#include "converter/menu.h"
#include "kit/messages.h"
#include "converter/startup.h"
#include "converter/preview.h"
#include "kit/texts.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/base/last_defence.h"
#include "pc/machine/console.h"
#include "pc/host/program.h"
#include "pc/base/seal.h"
#include "pc/base/standard_options.h"

namespace {

constexpr auto kDamaged = CP866("Файл программы поврежден!");

void PrintHelp() { pc::PrintCp866(HelpText()); }

int Run(int argc, char** argv) {
  // A result of zero or more means a standard option was answered, and it becomes the exit status
  // before any other work starts.
  const int answered = pc::AnswerStandardOptions(argc, argv, "vdpen", PrintHelp);
  if (answered >= 0) return answered;
  std::vector<std::string> args = pc::PcStart(argc, argv);
  CommandLine line = ParseCommandLine(std::vector<std::string>(args.begin() + 1, args.end()));
  if (line.usage_status >= 0) {
    if (!line.refused_option.empty()) PrintOptionRefusal("vdpen", line.refused_option, line.option_known);
    pc::WriteStandardOutput(UsageText());
    pc::PcExit(line.usage_status);
  }
  if (!pc::OwnExecutableIsIntact()) {
    PrintBatchMessage(pc::Translated(kDamaged.view()));
    AbortProgram();
  }
  // OwnFolder in programs.cpp cuts this path at its last slash to look for vdplot beside this
  // program, so it must be set before a menu can start one.
  ProgramPath = args.empty() ? std::string() : args[0];
  if (ConverterSettings.BatchMode == 0) StartInteractiveWork();
  // A plot name from the command line is kept; otherwise the name is derived before the drawing is
  // checked or converted.
  if (!line.plot_given) DerivePlotName();
  if (line.source_given) CheckSourceDrawing();
  switch (ConverterSettings.BatchMode) {
    // MainMenu does not return, so control cannot run on into the direct conversion of case 1.
    case 0: MainMenu();
    case 1: ConvertDirect(ConverterSettings); break;
    case 2: ConvertOptimised(ConverterSettings); break;
    default: PreviewDrawing(ConverterSettings); break;
  }
  pc::PcExit(0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    PrintRefusal("vdpen", "", pc::EscapedExceptionMessage());
    AbortProgram();
  }
}
