/*
 * Runs the check of a drawing and its two conversions to a plot file, and shows their course on
 * the text screen or, in batch mode, as progress lines. CheckDrawing fills DrawingInfo, which
 * Convert later hands to the conversion together with the settings, so a check must come first.
 * The core knows nothing of the screen: it calls back into CheckWindow or ConversionReport, and
 * its failures become message codes through MessageOf. ConvertDirect and ConvertOptimised differ
 * only in the conversion and the texts they pass to Convert.
 */
#include "converter/conversions.h"

#include <string>
#include <string_view>
#include <vector>

#include "converter/progressbar.h"
#include "drawing/check.h"
#include "drawing/progress.h"
#include "kit/kit.h"
#include "kit/messages.h"
#include "kit/tenths.h"
#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/machine/dos.h"
#include "plot/convert.h"

// Overwritten by each CheckDrawing; the conversions and their window title read whatever the last
// one left.
DrawingInfoRecord DrawingInfo;

namespace {

constexpr auto kWaitForCheck = CP866("ЖДИТЕ!\nИдет проверка файла\n");
constexpr auto kAgainstFormat = CP866("\nна соответствие формату.");
constexpr auto kWaitForConversion = CP866("Ж Д И Т Е !\nИдет преобразование файла:\n");
constexpr auto kWaitForOptimisation = CP866("Ж Д И Т Е !\nИдет оптимизация и преобразование файла:\n");
constexpr auto kIntoFile = CP866("\nв файл\n");
constexpr auto kScreenSize = CP866("\nРазмеры экрана: ");
constexpr auto kMillimetres = CP866(" мм");
constexpr auto kFile = CP866("Файл\n");
constexpr auto kExists = CP866("\nуже существует.\n \nП Е Р Е П И С А Т Ь ?");
constexpr auto kYes = CP866("Да");
constexpr auto kNo = CP866(" Нет ");
// The index of "Нет" in MayOverwrite's button list; the two must change together.
constexpr int kNoButton = 1;

// The check's waiting window; the bottom row is kept for the progress bar.
struct CheckWindow : WorkReport {
  // 80 cells of character and attribute. It is filled only by begin, so end must not run without
  // it: RestoreRect would put stray bytes on the screen.
  uint8_t bottom_row[80 * 2];
  void begin(const std::string& name) override {
    SaveRect(1, 25, 80, 25, bottom_row);
    const std::string text = std::string(pc::Translated(kWaitForCheck.view())) + FitName(name) +
                             std::string(pc::Translated(kAgainstFormat.view()));
    MessageWindow(text.c_str(), kAttrMessage, kWindowSave, nullptr);
  }
  void started() override { ShowProgress(0, 0); }
  void progress(int32_t total, int32_t done) override { ShowProgress(total, done); }
  void end() override {
    RestoreRect(1, 25, 80, 25, bottom_row);
    MessageWindow(nullptr, 0, 0, nullptr);
  }
};

// A conversion under its waiting window: the progress bar and the error
// window; in batch mode the progress line and the refusal that ends the run.
struct ConversionReport : PlotReport {
  // A reference, because PlotWritten must reach the caller's record; that record has to outlive
  // the report.
  ConverterSettingsRecord& settings;
  ProgressLineReport line;  // "writing" the plot file
  ConversionReport(ConverterSettingsRecord& s, std::string_view what) : settings(s), line(what, s.PlotName) {}
  // From here on the old plot no longer counts. A conversion that fails later leaves the flag
  // false, while one refused before this call keeps the earlier value.
  void creating() override { settings.PlotWritten = false; }
  void started() override {
    if (Interactive(settings)) ShowProgress(0, 0);
  }
  void progress(int32_t total, int32_t done) override {
    if (Interactive(settings)) ShowProgress(total, done);
    else line.progress(total, done);
  }
  void finished() override {
    if (!Interactive(settings)) line.finished();
  }
  void failed(PlotFailure failure) override { ShowMessage(settings, MessageOf(failure)); }
};

// Tests by opening, so every failure to open counts as no file and no question is asked. The
// handle is closed at once, before the conversion creates the file.
bool PlotFileExists(const std::string& name) {
  int16_t handle;
  if (pc::DosOpen(name, &handle) != pc::kDosOk) return false;
  pc::DosClose(handle);
  return true;
}

// "Нет" is offered first; only "Да" with Enter or Space overwrites.
bool MayOverwrite(const std::string& name) {
  const std::string text = std::string(pc::Translated(kFile.view())) + FitName(name) + std::string(pc::Translated(kExists.view()));
  const std::vector<std::string> buttons = {std::string(pc::Translated(kYes.view())), std::string(pc::Translated(kNo.view()))};
  int selected = kNoButton;
  const int key = ChooseButton(text, kAttrMenu, buttons, selected, kAttrSelected, kAttrMenu, kButtonsSaveScreen);
  // Both tests are needed: Esc ends the choice with another key, and Enter on "Нет" leaves
  // selected at kNoButton.
  return (key == kKeyEnter || key == kKeySpace) && selected != kNoButton;
}

// Interactive work saves the whole screen into `screen`, shows `title` with
// the two file names and the screen size, and asks before an existing plot
// file is overwritten. False when the old file is to be kept. Batch mode
// touches nothing and always goes on.
bool OpenConversionWindow(const ConverterSettingsRecord& settings, std::string_view title, uint8_t* screen) {
  if (!Interactive(settings)) return true;
  // Saved before the window is drawn, into a buffer of at least kWholeScreenBytes. The caller must
  // call CloseConversionWindow even after a false result, since the window is then already up.
  SaveRect(1, 1, 80, 25, screen);
  const std::string text = std::string(title) + FitName(DrawingInfo.f_file) + std::string(pc::Translated(kIntoFile.view())) +
                           FitName(settings.PlotName) + std::string(pc::Translated(kScreenSize.view())) +
                           FormatTenths(settings.ScreenWidth) + "*" +
                           FormatTenths(settings.ScreenHeight) + std::string(pc::Translated(kMillimetres.view()));
  MessageWindow(text.c_str(), kAttrMessage, 0, nullptr);
  // The question is asked only when the file exists; a new name goes straight on.
  return !PlotFileExists(settings.PlotName) || MayOverwrite(settings.PlotName);
}

// Interactive work puts the screen saved by OpenConversionWindow back.
void CloseConversionWindow(const ConverterSettingsRecord& settings, const uint8_t* screen) {
  if (Interactive(settings)) RestoreRect(1, 1, 80, 25, screen);
}

using Conversion = PlotFailure (*)(const PlotJob& job, PlotReport& report);

// Both refusals come before the screen is saved, so they have nothing to restore. PlotWritten
// keeps its old value on them.
void Convert(ConverterSettingsRecord& settings, Conversion conversion, std::string_view title, std::string_view what) {
  if (!settings.DrawingChecked) return ShowMessage(settings, kMessageNotChecked);
  if (settings.ScreenHeight == 0) return ShowMessage(settings, kMessageBadSizes);
  // Stays unset in batch mode; opening and closing test the same Interactive condition, so it is
  // never read then.
  uint8_t screen[kWholeScreenBytes];
  if (OpenConversionWindow(settings, title, screen)) {
    ConversionReport report(settings, what);
    const PlotJob job{DrawingInfo, settings.PlotName, settings.ScreenWidth, settings.ScreenHeight};
    // Set only after the whole conversion succeeded; failures have already been shown through
    // report.failed.
    if (conversion(job, report) == kPlotOk) settings.PlotWritten = true;
  }
  CloseConversionWindow(settings, screen);
}

}  // namespace

// Meant for failures only: a success value, like a new failure without its own case, would come
// out as kMessageUnidentified.
Message MessageOf(DrawingFailure failure) {
  switch (failure) {
    case kDrawingIoError: return kMessageReadError;
    case kDrawingNoBuffer: return kMessageNoDiskBuffer;
    case kDrawingCannotOpen: return kMessageCannotOpen;
    case kDrawingBadFormat: return kMessageBadFormat;
    default: return kMessageUnidentified;
  }
}

// kPlotChanged shares the bad-format message with the check's kDrawingBadFormat.
Message MessageOf(PlotFailure failure) {
  switch (failure) {
    case kPlotReadError: return kMessageReadError;
    case kPlotChanged: return kMessageBadFormat;
    case kPlotCannotOpen: return kMessageCannotOpen;
    case kPlotNoBuffer: return kMessageNoDiskBuffer;
    case kPlotCannotCreate: return kMessageCannotCreate;
    case kPlotWriteError: return kMessageWriteError;
    case kPlotDiskError: return kMessageDiskError;
    case kPlotNoMemory: return kMessageNoMemoryToOptimise;
    default: return kMessageUnidentified;
  }
}

// The settings are const here, so DrawingChecked is the caller's to set from the result; Convert
// refuses to work without it.
DrawingFailure CheckDrawing(const std::string& name, const ConverterSettingsRecord& settings) {
  if (Interactive(settings)) {
    CheckWindow window;
    return check_drawing(name, &DrawingInfo, window);
  }
  ProgressLineReport line("checking", name);
  return check_drawing(name, &DrawingInfo, line);
}

void ConvertDirect(ConverterSettingsRecord& settings) {
  Convert(settings, convert_direct, pc::Translated(kWaitForConversion.view()), "writing");
}

void ConvertOptimised(ConverterSettingsRecord& settings) {
  Convert(settings, convert_optimised, pc::Translated(kWaitForOptimisation.view()), "optimising into");
}
