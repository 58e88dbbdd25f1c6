/*
 * Brings up the full-screen text interface in a fixed order and records whether the drawing passed
 * its check. The adapter test comes before OpenTextScreen, so its refusal goes out as ordinary
 * text. DrawingChecked, set here, is what PreviewDrawing tests before it shows anything.
 */
#include "converter/startup.h"

#include "kit/bios.h"
#include "converter/criterr.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "converter/settings.h"
#include "dosgraphics/video.h"
#include "converter/conversions.h"
#include "pc/host/program.h"
#include "pc/machine/console.h"

namespace {

constexpr uint8_t kColourText = 3;

void DrawDesktop() {
  DrawBox(1, 1, 80, 25, kBoxFill, kAttrBlack);
  DrawBox(1, 1, 80, 24, kBoxFill, kAttrDesktop);
  PutText(std::string(BannerText()) + " ", 3, 24, kAttrDesktop);
}

}  // namespace

void OpenTextScreen() {
  // Read before SetTextMode replaces it.
  StartScreen.mode = static_cast<uint8_t>(GetVideoMode());
  SetTextMode(kColourText, 0);
  SaveRect(1, 1, 80, 25, StartScreen.cells);
  SetTextMode(kColourText, 1);
  FirstScreenFontResult = LoadScreenFont();
  StartScreen.saved = true;
}

void StartInteractiveWork() {
  if (DetectVideoMode() <= kColourText) {
    pc::WriteStandardOutput("\n *** This program required CGA, EGA or VGA! ***\n");
    AbortProgram();
  }
  OpenTextScreen();
  pc::PcShowScreen();
  // Clears /P, since PreviewDrawing would otherwise skip its wait for a key and its return to text
  // mode.
  ConverterSettings.NoPause = false;
  HideCursor();
  DrawDesktop();
  InstallCriticalErrorHandler();
}

bool CheckSourceDrawing() {
  const DrawingFailure result = CheckDrawing(ConverterSettings.SourceName, ConverterSettings);
  ConverterSettings.DrawingChecked = result == kDrawingOk;
  if (result != kDrawingOk) ShowMessage(ConverterSettings, MessageOf(result));
  return result == kDrawingOk;
}
