/*
 * Turns message codes into texts and shows them: in a red error window, or in batch mode as a line
 * of output followed by the end of the program. ShowMessage saves the screen, dims it, draws the
 * window, waits for a key and restores. LeaveProgram and AbortProgram are the two ways out, with
 * exit codes 0 and 3.
 */
#include "converter/kit/messages.h"

#include <string>

#include "converter/kit/bios.h"
#include "converter/kit/kit.h"
#include "drawing/records.h"
#include "pc/base/codepage.h"
#include "pc/machine/console.h"
#include "pc/host/program.h"
#include "pc/machine/memory.h"
#include "pc/machine/timer.h"

namespace {

// Some texts hold the Latin p (70h) inside Russian words; those bytes are theirs.
constexpr auto kText0 = CP866("ЭТА ВОЗМОЖНОСТЬ НЕ ПОДДЕРЖИВАЕТСЯ!");
constexpr auto kText1 = CP866("Ошибка чтения файла");
constexpr auto kText2 = CP866("Неверный формат файла с данными");
constexpr auto kText3 = CP866("Не могу открыть файл");
constexpr auto kText4 = CP866("Это окно уже открыто");
constexpr auto kText5 = CP866("Ошибка при вызове командного процессора");
constexpr auto kText6 = CP866("Ошибка при дисковой операции");
constexpr auto kText7 = CP866("Не могу открыть файл для записи");
constexpr auto kText8 = CP866("Ошибка записи");
constexpr auto kText9 = CP866("Не был записан PLT-файл");
constexpr auto kText10 = CP866("Заданы некорректные размеры изображения");
constexpr auto kText11 = CP866("Вырожденный рисунок - возможность не может быть поддержана");
constexpr auto kText12 = CP866("Мало памяти для оптимизации");
constexpr auto kText13 = CP866("Не могу идентифицировать установленный графический адаптер");
constexpr auto kText14 = CP866("Нет проверенного файла!");
constexpr auto kText15 = CP866("Мало памяти для буфеpа диска");
constexpr auto kText16 = CP866("Ошибка аппаpатуpы");
constexpr auto kUnknown = CP866("НЕОПОЗНАННАЯ ОШИБКА! Сообщите автору!");

constexpr auto kErrorTitle = CP866(" Error ");
constexpr auto kErrorHint = CP866("Нажмите 'Esc' или пpобел для пpодолжения");
constexpr uint32_t kWrongKeyHz = 1999;
constexpr uint32_t kWrongKeyMs = 44;

// The position is the message code, so a new text goes at the end and none may be moved.
constexpr std::string_view kTexts[] = {
    kText0.view(),  kText1.view(),  kText2.view(),  kText3.view(),  kText4.view(),  kText5.view(),
    kText6.view(),  kText7.view(),  kText8.view(),  kText9.view(),  kText10.view(), kText11.view(),
    kText12.view(), kText13.view(), kText14.view(), kText15.view(), kText16.view(),
};

}  // namespace

std::string_view MessageText(int16_t code) {
  // Negative codes are caught too, before they could index the table.
  if (code < 0 || code >= static_cast<int16_t>(std::size(kTexts))) return kUnknown.view();
  return kTexts[code];
}

void PrintBatchMessage(std::string_view cp866) {
  pc::WriteStandardOutput("\n *** " + std::string(cp866) + " ***\n");
}

namespace {

// The screen dims while a tone rises to 4000 Hz; row 25 turns red.
void DimScreen() {
  uint8_t* memory = pc::TextMemory();
  for (int cell = 0; cell < 2000; ++cell) {
    // Clears the bright bits of text and background and keeps both colours: 1Fh becomes 17h. The
    // tone climbs by 2 Hz a cell.
    memory[cell * 2 + 1] &= 0x77;
    pc::Sound(static_cast<uint32_t>(2 * (cell + 1)));
  }
  // Drawn after the loop, or the red row would be dimmed as well.
  PutText(std::string(80, ' '), 1, 25, kAttrError);
  pc::NoSound();
}

void DrawErrorWindow(std::string_view text) {
  // Two blanks on each side of the text. With 20 characters n is 24 and x is 28: the frame runs
  // from column 27 to 52, the text from 30 to 49.
  const int n = static_cast<int>(text.size()) + 4;
  const int x = 40 - n / 2;
  DrawBox(x - 1, 9, x + n, 13, kBoxDouble | kBoxFill | kBoxShadow | kBoxAnimate, kAttrError);
  PutText(kErrorTitle.view(), 37, 9, kAttrErrorTitle);
  PutText(text, x + 2, 11, kAttrError);
  PutText(kErrorHint.view(), 7, 25, kAttrError);
}

// Every key but Esc and Space beeps again; Ctrl+C ends the program.
void WaitForAcknowledgement() {
  for (;;) {
    // Sounds before each key is read, so the first beep announces the window itself.
    pc::Sound(kWrongKeyHz);
    pc::DelayMs(kWrongKeyMs);
    pc::NoSound();
    const int key = GetKey();
    if (key == kKeyEsc || key == kKeySpace) return;
    if (key == kKeyCtrlC) AbortProgram();
  }
}

}  // namespace

StartScreenRecord StartScreen;

void ShowMessage(int16_t code) {
  // Batch mode has nobody to press a key, so every message is final there.
  if (ConverterSettings.BatchMode != 0) {
    PrintBatchMessage(MessageText(code));
    AbortProgram();
  }
  uint8_t screen[kWholeScreenBytes];
  SaveRect(1, 1, 80, 25, screen);
  DimScreen();
  DrawErrorWindow(MessageText(code));
  WaitForAcknowledgement();
  RestoreRect(1, 1, 80, 25, screen);
}

void LeaveProgram() {
  if (StartScreen.saved) {
    // Text mode has to be set before the saved cells are written back; only then is a different
    // starting mode restored.
    SetVideoMode(3);
    RestoreRect(1, 1, 80, 25, StartScreen.cells);
    if (StartScreen.mode != 3) SetVideoMode(StartScreen.mode);
  }
  PutCursor(2, 23);
  pc::PcExit(0);
}

void AbortProgram() {
  pc::WriteStandardError("Abnormal program termination\r\n");
  pc::PcExit(3);
}
