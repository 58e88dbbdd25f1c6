// The language of the programs' texts. The texts are written in Russian, the
// system's own; English ones come from the catalogue po/en.po, keyed by the
// Russian text, and are chosen by the locale.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

enum class Language { kRussian, kEnglish };

// The settings the choice is made from; a null or empty value is unset.
struct LanguageSettings {
  const char* vd_language = nullptr;  // VD_LANGUAGE: "ru" or "en" overrides the rest
  const char* vd_codepage = nullptr;  // VD_CODEPAGE: 866 keeps the system's own texts
  const char* language = nullptr;     // LANGUAGE: a colon list, as gettext reads it
  const char* lc_all = nullptr;
  const char* lc_messages = nullptr;
  const char* lang = nullptr;
};

// Russian under a Russian locale, under C and POSIX (and with no locale at
// all) and with VD_CODEPAGE=866; English under any other language.
Language ChooseLanguage(const LanguageSettings& settings);
LanguageSettings LanguageSettingsFromEnvironment();

// The language chosen from the environment at the first call, unless set.
Language TextLanguage();
void SetTextLanguage(Language language);

// One catalogue entry: the Russian text and its English, both UTF-8.
struct CatalogueEntry {
  const char* russian;
  const char* english;
};
// The English catalogue, made from po/en.po by the build.
extern const CatalogueEntry kEnglishCatalogue[];
extern const std::size_t kEnglishCatalogueSize;

// A text in the chosen language: the English of a Russian text when English
// is chosen and the catalogue has it, else the text itself. Each takes and
// gives its own code page; the view stays valid for the whole run.
std::string_view Translated(std::string_view cp866);
std::string_view TranslatedUtf8(std::string_view utf8);

// The English of a Russian text in UTF-8, or null when the catalogue lacks it.
const char* FindEnglish(std::string_view utf8);

}  // namespace pc
