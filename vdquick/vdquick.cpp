// vdquick: shows a VD drawing with thin lines, three tones, a key, text again.
#include <string>
#include <vector>

#include "kit/bios.h"
#include "kit/texts.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/base/last_defence.h"
#include "pc/base/standard_options.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/dos.h"
#include "pc/host/program.h"
#include "pc/machine/timer.h"

namespace {

// What --help prints; the program itself prints no usage.
constexpr auto kHelp = CP866(
    "\n Command string:\n  VDQUICK filename\n\n"
    " Shows the drawing with thin lines; a key ends it.\n\n");

std::string FileName;
bool graphics_active = false;
int16_t handle = -1;

// FileName and graphics_active steer this: the first names the drawing in the message, the second
// tells whether a graphics screen has to be left before printing. It can run before
// InstallKeyHandler, for instance when the open fails.
[[noreturn]] void FatalError(int16_t code) {
  RestoreKeyVector();
  if (graphics_active) EndGraphics();
  PrintRefusal("vdquick", FileName, MessageText(code));
  AbortProgram();
}

// One read request for each word and each byte.
bool ReadFromFile(void* dest, int n) {
  uint16_t done;
  // A short read counts as a failure too: asking for 2 bytes with 1 left gives done == 1 and
  // false.
  return pc::DosRead(handle, dest, static_cast<uint16_t>(n), &done) == pc::kDosOk && done == n;
}

void PlayTones() {
  // Each tone replaces the one before and lasts 4 * 7 = 28 ms, so the sound is switched off just
  // once, after the loop.
  for (uint32_t f : {333u, 666u, 999u}) {
    pc::Sound(f);
    for (int i = 0; i < 4; ++i) pc::DelayMs(7);
  }
  pc::NoSound();
}

void ShowDrawing(const std::string& path) {
  // Kept before the open, so that a refusal to open can already name the file.
  FileName = path;
  int32_t length = 0;
  if (pc::DosOpen(path, &handle) != pc::kDosOk || pc::DosFileLength(handle, &length) != pc::kDosOk)
    FatalError(3);
  // ReadFromFile reads through the global handle, so the open has to come first.
  ViewerFile file{ReadFromFile, FatalError, nullptr, length};
  ViewerHeader header = ReadViewerHeader(file);
  int32_t lines = SetDrawingMode(header.f_ymax, 0);
  if (lines == 0) FatalError(13);
  // Set only once a mode was found: a failure before this point must not end graphics that never
  // began.
  graphics_active = true;
  RasterFont font = ChooseRasterFont(lines, header.f_nsym, header.f_ymax);
  // The break handler is in place before the key vector changes, so a Ctrl-Break during the
  // drawing puts the vector back.
  pc::SetCtrlBreakHandler(RestoreKeyVector);
  InstallKeyHandler();
  DrawViewerCommands(file, lines, VideoDriver.DrawLine, font);
  EndGraphics();
  graphics_active = false;
  pc::DosClose(handle);
  PlayTones();
  ReadKeyWord();
  SetTextMode(3, 1);
  RestoreKeyVector();
}

void PrintHelp() { pc::PrintCp866(pc::WithStandardOptions(pc::Translated(kHelp.view()))); }

// The first argument is the name, or the one after a first "--".
std::string FileNameArgument(const std::vector<std::string>& args) {
  // "vdquick a.vd" takes args[1], "vdquick -- -a.vd" takes args[2]; with no argument the name is
  // empty.
  std::size_t first = args.size() > 1 && args[1] == pc::kEndOfOptions ? 2 : 1;
  return first < args.size() ? args[first] : std::string();
}

int Run(int argc, char** argv) {
  const int answered = pc::AnswerStandardOptions(argc, argv, "vdquick", PrintHelp);
  if (answered >= 0) return answered;
  std::vector<std::string> args = pc::PcStart(argc, argv);
  ShowDrawing(FileNameArgument(args));
  pc::PcExit(0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    PrintRefusal("vdquick", "", pc::EscapedExceptionMessage());
    AbortProgram();
  }
}
