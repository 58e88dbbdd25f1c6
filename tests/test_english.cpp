// The texts' language: the choice from the locale, the English catalogue, and
// vdpen's screens in English beside the Russian ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "pc/base/codepage.h"
#include "pc/base/language.h"
#include "tests/drawings.h"
#include "tests/support.h"
#include "tools/vdwrite/vdwrite.h"

namespace {

using pc::Language;
using testing_support::ReadFile;
using testing_support::ScratchDir;

// VD_LANGUAGE wins over everything, then VD_CODEPAGE=866 forces Russian. Next comes the locale:
// unset, C or POSIX means Russian and leaves LANGUAGE unheeded. Otherwise the first entry of
// LANGUAGE that is Russian or English decides, and failing that the locale itself, where a
// language other than Russian means English.
TEST(LanguageChoice, FollowsTheLocaleAsGettextDoes) {
  struct Case {
    const char* what;
    // The initialisers below give VD_LANGUAGE, VD_CODEPAGE, LANGUAGE, LC_ALL, LC_MESSAGES and LANG
    // in this order. nullptr is an unset variable, and an empty LC_ALL is passed over in the same
    // way.
    pc::LanguageSettings settings;
    Language expected;
  };
  const Language ru = Language::kRussian, en = Language::kEnglish;
  const Case cases[] = {
      {"nothing set", {}, ru},
      {"C", {nullptr, nullptr, nullptr, nullptr, nullptr, "C"}, ru},
      {"C.UTF-8", {nullptr, nullptr, nullptr, nullptr, nullptr, "C.UTF-8"}, ru},
      {"POSIX", {nullptr, nullptr, nullptr, nullptr, nullptr, "POSIX"}, ru},
      {"Russian", {nullptr, nullptr, nullptr, nullptr, nullptr, "ru_RU.UTF-8"}, ru},
      {"English", {nullptr, nullptr, nullptr, nullptr, nullptr, "en_GB.UTF-8"}, en},
      {"another language", {nullptr, nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8"}, en},
      {"LC_ALL before LANG", {nullptr, nullptr, nullptr, "ru_RU.UTF-8", nullptr, "en_US.UTF-8"}, ru},
      {"LC_ALL before LC_MESSAGES", {nullptr, nullptr, nullptr, "C", "en_US.UTF-8", nullptr}, ru},
      {"LC_MESSAGES before LANG", {nullptr, nullptr, nullptr, "", "fr_FR.UTF-8", "ru_RU.UTF-8"}, en},
      {"LANGUAGE before the locale", {nullptr, nullptr, "en", nullptr, nullptr, "ru_RU.UTF-8"}, en},
      {"LANGUAGE's first known entry", {nullptr, nullptr, "de:ru:en", nullptr, nullptr, "en_US.UTF-8"}, ru},
      {"LANGUAGE with none known", {nullptr, nullptr, "de:fr", nullptr, nullptr, "ru_RU.UTF-8"}, ru},
      {"LANGUAGE unheeded under C", {nullptr, nullptr, "en", nullptr, nullptr, "C"}, ru},
      {"VD_CODEPAGE=866", {nullptr, "866", nullptr, nullptr, nullptr, "en_US.UTF-8"}, ru},
      {"VD_LANGUAGE=en", {"en", "866", nullptr, nullptr, nullptr, "C"}, en},
      {"VD_LANGUAGE=ru", {"ru", nullptr, "en", nullptr, nullptr, "en_US.UTF-8"}, ru},
      {"VD_LANGUAGE=EN", {"EN", nullptr, nullptr, nullptr, nullptr, nullptr}, en},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::ChooseLanguage(c.settings), c.expected) << c.what;
}

// Cuts the text at each separator and keeps empty parts, so there is always one part more than
// there are separators: "a\n" gives "a" and "". Line counts can therefore be compared directly.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  // DecodeUtf8 moves `i` past the character it reads, which is why the loop has no step of its
  // own.
  for (std::size_t i = 0; i < utf8.size();) out += static_cast<char32_t>(pc::DecodeUtf8(utf8, i));
  return out;
}

// Looks for the Unicode Cyrillic block, U+0400 to U+04FF.
bool HasCyrillic(const std::string& utf8) {
  for (char32_t c : Characters(utf8))
    if (c >= 0x400 && c <= 0x4FF) return true;
  return false;
}

// Returns the matches in the order they stand in the text, so comparing two lists compares their
// number, order and wording at once.
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i) found.push_back(i->str());
  return found;
}

// Each English text keeps its Russian's lines, is no wider on any of them,
// and keeps its key names, accelerator hints and printf conversions.
TEST(EnglishCatalogue, EveryTextFitsThePlaceOfItsRussian) {
  // An empty catalogue would pass the loop below without a single check.
  ASSERT_GT(pc::kEnglishCatalogueSize, 100u);
  // The conversion pattern takes in flags, width and precision up to the letter, so %5.1f and
  // %6.1f count as different. Changing the order of conversions fails as well, as it would
  // mismatch the printf arguments.
  const std::regex key_name("^F[0-9]+ "), hint("\t.*$"), conversion("%[-+ #0-9.lhz]*[a-zA-Z]");
  for (std::size_t i = 0; i < pc::kEnglishCatalogueSize; ++i) {
    const std::string ru = pc::kEnglishCatalogue[i].russian, en = pc::kEnglishCatalogue[i].english;
    SCOPED_TRACE(ru);
    EXPECT_FALSE(HasCyrillic(en));
    const std::vector<std::string> ru_lines = Split(ru, '\n'), en_lines = Split(en, '\n');
    // Must stop the test here, because the loop below indexes the English lines by the number of
    // Russian ones.
    ASSERT_EQ(ru_lines.size(), en_lines.size());
    for (std::size_t k = 0; k < ru_lines.size(); ++k) {
      // A button's place is as wide as the widest button of its row.
      if (ru == "Да") continue;
      // Widths are counted in characters: a Cyrillic letter takes two bytes in UTF-8, so counting
      // bytes would let the English run to about twice its place.
      EXPECT_LE(Characters(en_lines[k]).size(), Characters(ru_lines[k]).size()) << en_lines[k];
    }
    EXPECT_EQ(Matches(en, key_name), Matches(ru, key_name));
    EXPECT_EQ(Matches(en, hint), Matches(ru, hint));
    EXPECT_EQ(Matches(en, conversion), Matches(ru, conversion));
    // A text whose first English line is blank has no start to compare. In the others the first
    // letter must stand in the same column, and as blanks are one byte each the byte offset is
    // that column.
    if (en_lines[0].find_first_not_of(' ') != std::string::npos) {
      EXPECT_EQ(en.find_first_not_of(' '), ru.find_first_not_of(' ')) << "leading blanks";
    }
  }
}

TEST(EnglishCatalogue, TextsAreTranslatedOnlyInEnglish) {
  // Translated works on CP866 bytes and TranslatedUtf8 on UTF-8, so the same text is needed in
  // both encodings.
  const std::string russian(CP866("Ошибка записи").view());
  pc::SetTextLanguage(Language::kRussian);
  EXPECT_EQ(pc::Translated(russian), russian);
  EXPECT_EQ(pc::TranslatedUtf8("Ошибка записи"), "Ошибка записи");
  pc::SetTextLanguage(Language::kEnglish);
  // The two trailing blanks bring the 11 letters and blank of "Write error" to the 13 characters
  // of the Russian text, so it covers the same place.
  EXPECT_EQ(pc::Translated(russian), "Write error  ");
  EXPECT_EQ(pc::TranslatedUtf8("Ошибка записи"), "Write error  ");
  EXPECT_EQ(pc::Translated("not in the catalogue"), "not in the catalogue");
  // The language holds for the whole process, so the tests that follow need it set back.
  pc::SetTextLanguage(Language::kRussian);
}

// ---- vdpen's screens in both languages ----

const std::string kVdpen = testing_support::BuiltProgram("converter/vdpen");

// Covers the box-drawing characters only; the shades and blocks from U+2580 on do not count as
// frame.
bool IsFrame(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

// The screen after `keys` in a language, as 25 rows of characters.
std::vector<std::u32string> ScreenIn(const ScratchDir& dir, const std::string& keys, const char* language) {
  // Without this, a run that takes no snapshot would pass off the previous screen as its own. Now
  // it gives no rows, and the caller's check for 25 fails.
  std::remove((dir / "shot.txt").c_str());
  testing_support::Run({kVdpen, "house.vd"}, dir.path(),
                       {"VD_SCREEN=none", "VD_KEYS=" + keys, "VD_SNAPSHOT=" + (dir / "shot.txt"),
                        std::string("VD_LANGUAGE=") + language});
  std::vector<std::u32string> rows;
  for (const std::string& line : Split(ReadFile(dir / "shot.txt"), '\n'))
    if (!line.empty()) rows.push_back(Characters(line));
  return rows;
}

// Turns a row back into UTF-8 for the patterns and the failure messages, which work on bytes.
std::string Utf8(const std::u32string& row) {
  std::string out;
  for (char32_t c : row) pc::AppendUtf8(out, c);
  return out;
}

// One screen to compare. The keys are names parted by blanks, pressed from the program's start, so
// no case depends on the one before it.
struct ScreenCase {
  const char* what;
  const char* keys;
  bool centred;  // a window sized to its centred lines: English may be narrower
};

// Menus, dialogs and the error window stand where the Russian ones stand, frame
// for frame, with the same function keys; a window sized by its centred lines
// is no wider. Nothing Russian is left on an English screen.
TEST(EnglishScreens, StandInThePlacesOfTheRussianOnes) {
  ScratchDir dir;
  // Written once, so both languages show the same drawing and differ only in their texts.
  vdwrite::WriteFile(test_drawings::FourCommands(), dir / "house.vd");
  const ScreenCase cases[] = {
      {"main menu and status line", "", false},
      {"plot-file submenu", "Enter", false},
      {"display submenu", "Down Enter", false},
      {"hard-copy submenu", "Down Down Down Enter", false},
      {"exit submenu", "Esc", false},
      {"source dialog", "Home Enter", false},
      {"plot name dialog", "Enter Home Enter", false},
      {"screen width dialog", "Enter Home Down Enter", false},
      {"screen sizes dialog", "Enter Home Down Down Enter", false},
      {"picture width dialog", "Enter Home Down Down Down Enter", false},
      {"error window", "F8", false},
      {"refused size", "Enter Home Down Enter Esc 0 Enter", false},
      {"information screen", "F2", true},
      {"overwrite question", "F5 F5", true},
  };
  // Not tied to the start of the text as in the catalogue test, because one screen row can name
  // several keys.
  const std::regex key_name("F[0-9]+ ");
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::u32string> ru = ScreenIn(dir, c.keys, "ru"), en = ScreenIn(dir, c.keys, "en");
    ASSERT_EQ(ru.size(), 25u);
    ASSERT_EQ(en.size(), 25u);
    std::string en_text;
    for (int y = 0; y < 25; ++y) {
      SCOPED_TRACE("row " + std::to_string(y + 1) + "\n" + Utf8(ru[y]) + "\n" + Utf8(en[y]));
      // Checked before the columns are indexed, and it also catches a translation that pushes a
      // row wider or narrower.
      ASSERT_EQ(en[y].size(), 80u);
      // The values for a row without any Russian frame: no column is above 80 and below -1 at
      // once, so an English frame there fails in a centred window.
      int ru_first = 80, ru_last = -1;
      for (int x = 0; x < 80; ++x)
        if (IsFrame(ru[y][x])) ru_first = std::min(ru_first, x), ru_last = x;
      // The desktop's bottom frame holds the banner: a shorter one shows more frame.
      const bool banner_row = y == 23;
      for (int x = 0; x < 80; ++x) {
        if (banner_row) {
          // Frame may take the place of banner text, but wherever the Russian row has frame the
          // English one must have it too.
          EXPECT_TRUE(IsFrame(en[y][x]) || !IsFrame(ru[y][x])) << "column " << x + 1;
        } else if (!c.centred) {
          EXPECT_EQ(IsFrame(en[y][x]), IsFrame(ru[y][x])) << "column " << x + 1;
        } else if (IsFrame(en[y][x]) && !IsFrame(ru[y][x])) {
          // A narrower window may put its frame only strictly between the outermost Russian frame
          // characters of the row. Russian frame with no English counterpart is accepted, since
          // the borders have moved inwards.
          EXPECT_TRUE(x > ru_first && x < ru_last) << x + 1;
        }
      }
      EXPECT_EQ(Matches(Utf8(en[y]), key_name), Matches(Utf8(ru[y]), key_name));
      en_text += Utf8(en[y]) + "\n";
    }
    // Looks at the whole screen, so one word left in Russian on any row fails the case.
    EXPECT_FALSE(HasCyrillic(en_text)) << en_text;
  }
}

TEST(EnglishScreens, BatchMessagesAndUsageAreEnglish) {
  ScratchDir dir;
  auto r = testing_support::Run({kVdpen, "missing", "/B"}, dir.path(), {"VD_LANGUAGE=en"});
  EXPECT_EQ(r.status, 3);
  // The name is reported with the .vd that was added to it. The first line ends in a plain newline
  // and the closing one in CR LF, and both are compared byte for byte.
  EXPECT_EQ(r.err, "vdpen: missing.vd: Cannot open file\nAbnormal program termination\r\n") << r.err;
  r = testing_support::Run({kVdpen, "/?"}, dir.path(), {"LANG=de_DE.UTF-8"});
  // rfind with position 0 can match only at the very start, so this checks that the output begins
  // with the text.
  EXPECT_EQ(r.out.rfind(" VDPEN  Conversion of VD drawings", 0), 0u) << r.out;
  // The 866 setting outweighs the English locale, and the Russian text then comes out as CP866
  // bytes rather than UTF-8.
  r = testing_support::Run({kVdpen, "/?"}, dir.path(), {"LANG=en_US.UTF-8", "VD_CODEPAGE=866"});
  EXPECT_EQ(r.out.rfind(" VDPEN  " + std::string(CP866("Преобразование").view()), 0), 0u) << r.out;
  r = testing_support::Run({testing_support::BuiltProgram("vdshow/vdshow"), "/?"}, dir.path(), {"LANG=en_GB.UTF-8"});
  EXPECT_EQ(r.out.rfind(" VDSHOW  VD drawings on a CGA, EGA and VGA screen", 0), 0u) << r.out;
  r = testing_support::Run({kVdpen, "/?"}, dir.path(), {"VD_LANGUAGE=en"});
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n Usage:\n  vdpen [drawing[.vd]] [plotfile[.plt]] [/B]"), std::string::npos) << r.out;
  r = testing_support::Run({testing_support::BuiltProgram("vdquick/vdquick"), "--help"}, dir.path(),
                           {"VD_LANGUAGE=en"});
  EXPECT_EQ(r.out.rfind("\n Usage:\n  vdquick filename\n", 0), 0u) << r.out;
  r = testing_support::Run({testing_support::BuiltProgram("vdshow/vdshow")}, dir.path(), {"VD_LANGUAGE=en"});
  EXPECT_EQ(r.err, "vdshow: No file name (see vdshow --help)\nAbnormal program termination\r\n");
  // A German locale falls back to English, but VD_LANGUAGE takes only its own values, so de is
  // refused here with status 78.
  r = testing_support::Run({kVdpen, "/?"}, dir.path(), {"VD_LANGUAGE=de"});
  EXPECT_EQ(r.status, 78);
  EXPECT_NE(r.err.find("VD_LANGUAGE=de: unknown value"), std::string::npos) << r.err;
}

// A refused option is named on the standard error before the usage, in the
// texts' language; the Russian usage keeps the system's own bytes.
TEST(EnglishScreens, ARefusedOptionIsNamedBeforeTheUsage) {
  ScratchDir dir;
  const std::string vdshow = testing_support::BuiltProgram("vdshow/vdshow");
  // The option is repeated as it was typed, so /l250 keeps its small letter in the message.
  const struct {
    std::string program, option, language, said, usage;
  } cases[] = {
      {kVdpen, "/X", "en", "vdpen: unknown option /X\n", "\n Usage:\n  vdpen [drawing[.vd]]"},
      {kVdpen, "/L250", "en", "vdpen: bad option /L250\n", "\n Usage:\n"},
      {kVdpen, "/X", "ru", "vdpen: неизвестный ключ /X\n",
       "\n Command string:\n  VDPEN [filename[.vd]] [plotname[.plt]] [/B] [/O] [/D[+...][R]] [/L:nnn.n] [/P]\n"},
      {kVdpen, "/l250", "ru", "vdpen: неверный ключ /l250\n", "\n Command string:\n"},
      {vdshow, "/Q", "en", "vdshow: unknown option /Q\n",
       "\n Usage:\n  vdshow filename[.vd] [/C:nn|/R:nn] [/I] [/P] [/S]\n\n /C:nn - round brush\n"},
      {vdshow, "/Q", "ru", "vdshow: неизвестный ключ /Q\n",
       "\n Command string:\n  VDSHOW filename[.vd] [/(C)|(R):nn] [/I] [/P] [/S]\n\n /C:nn - circle brush\n"},
  };
  for (const auto& c : cases) {
    auto r = testing_support::Run({c.program, c.option, "house"}, dir.path(), {"VD_LANGUAGE=" + c.language});
    EXPECT_EQ(r.status, 1) << c.option;
    // The standard error must hold this one line and nothing more, while the usage goes to the
    // standard output.
    EXPECT_EQ(r.err, c.said);
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
  }
}

}  // namespace
