/*
 * Turns message codes into CP866 texts and writes them to the standard streams. MessageText picks
 * a text by its code and passes it through pc::Translated; the print functions take a text already
 * chosen and frame it as a batch line or a refusal. PrintOptionRefusal picks its own wording and
 * masks control codes in the user's word. AbortProgram ends the process with status 3.
 */
#include "kit/texts.h"

#include <string>

#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "pc/host/program.h"
#include "pc/machine/console.h"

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
// Kept out of kTexts, as it answers for codes that have no entry there.
constexpr auto kUnknown = CP866("НЕОПОЗНАННАЯ ОШИБКА! Сообщите автору!");

// Indexed directly by Message, so the order here must follow the enum: kMessageWriteError is 8 and
// must find kText8. A new message needs its text at the same place in both.
constexpr std::string_view kTexts[] = {
    kText0.view(),  kText1.view(),  kText2.view(),  kText3.view(),  kText4.view(),  kText5.view(),
    kText6.view(),  kText7.view(),  kText8.view(),  kText9.view(),  kText10.view(), kText11.view(),
    kText12.view(), kText13.view(), kText14.view(), kText15.view(), kText16.view(),
};

}  // namespace

// The range is tested before the lookup, so kMessageUnidentified (-1) and codes from 17 up take
// the fallback text instead of reading outside the table.
std::string_view MessageText(int16_t code) {
  if (code < 0 || code >= static_cast<int16_t>(std::size(kTexts))) return pc::Translated(kUnknown.view());
  return pc::Translated(kTexts[code]);
}

namespace {

// A translation padded to the width of its window loses the padding here.
std::string_view WithoutPadding(std::string_view text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

}  // namespace

void PrintBatchMessage(std::string_view cp866) {
  pc::WriteStandardOutput("\n *** " + std::string(WithoutPadding(cp866)) + " ***\n");
}

void PrintRefusal(std::string_view program, std::string_view file, std::string_view text) {
  // Trailing blanks would otherwise stand before the line end; a text of blanks alone becomes
  // empty, because npos + 1 wraps to 0.
  text = WithoutPadding(text);
  const std::string before = std::string(program) + ": ";
  if (file.empty())
    pc::WriteStandardError(before + std::string(text) + "\n");
  else
    pc::WriteStandardErrorNaming(before, file, ": " + std::string(text) + "\n");
}

namespace {

// The blank at the end separates the wording from the option that PrintOptionRefusal puts straight
// after it.
constexpr auto kUnknownOption = CP866("неизвестный ключ ");
constexpr auto kBadOption = CP866("неверный ключ ");

// An argument as typed, with no control code reaching the terminal.
std::string Shown(std::string_view word) {
  std::string shown;
  // The cast matters where char is signed: a Cyrillic byte such as 0x8E would be negative, compare
  // below 0x20 and turn into '?'.
  for (char c : word) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return shown;
}

}  // namespace

// The option passes through Shown first, so an escape code typed in it comes out as '?'.
void PrintOptionRefusal(std::string_view program, std::string_view option, bool known) {
  pc::WriteStandardErrorNaming(
      std::string(program) + ": " + std::string(pc::Translated(known ? kBadOption.view() : kUnknownOption.view())),
      Shown(option), "\n");
}

void AbortProgram() {
  pc::WriteStandardError("Abnormal program termination\r\n");
  pc::PcExit(3);
}
