// vdquick: shows a VD drawing with thin lines, three tones, a key, text again.
#include <string>
#include <vector>

#include "kit/bios.h"
#include "kit/texts.h"
#include "dosgraphics/glyph.h"
#include "dosgraphics/keyabort.h"
#include "dosgraphics/video.h"
#include "dosgraphics/viewer.h"
#include "pc/machine/ctrlbreak.h"
#include "pc/machine/dos.h"
#include "pc/host/program.h"
#include "pc/machine/timer.h"

namespace {

bool graphics_active = false;
int16_t handle = -1;

[[noreturn]] void FatalError(int16_t code) {
  RestoreKeyVector();
  if (graphics_active) EndGraphics();
  PrintBatchMessage(MessageText(code));
  AbortProgram();
}

// One read request for each word and each byte.
bool ReadFromFile(void* dest, int n) {
  uint16_t done;
  return pc::DosRead(handle, dest, static_cast<uint16_t>(n), &done) == pc::kDosOk && done == n;
}

void PlayTones() {
  for (uint32_t f : {333u, 666u, 999u}) {
    pc::Sound(f);
    for (int i = 0; i < 4; ++i) pc::DelayMs(7);
  }
  pc::NoSound();
}

void ShowDrawing(const std::string& path) {
  int32_t length = 0;
  if (pc::DosOpen(path, &handle) != pc::kDosOk || pc::DosFileLength(handle, &length) != pc::kDosOk)
    FatalError(3);
  ViewerFile file{ReadFromFile, FatalError, nullptr, length};
  ViewerHeader header = ReadViewerHeader(file);
  int32_t lines = SetDrawingMode(header.f_ymax, 0);
  if (lines == 0) FatalError(13);
  graphics_active = true;
  RasterFont font = ChooseRasterFont(lines, header.f_nsym, header.f_ymax);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = pc::PcStart(argc, argv);
  ShowDrawing(args.size() > 1 ? args[1] : std::string());
  pc::PcExit(0);
}
