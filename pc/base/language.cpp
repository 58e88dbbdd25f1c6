/*
 * Settles on Russian or English and looks the English texts up. The first text asked for reads the
 * environment, unless a language was set before; the answer stays in two file-wide variables until
 * it is set again. Each of the two translating functions builds its own hash map at its first call
 * and asks for the language at each lookup, so a change of language counts from the next text on.
 */
#include "pc/base/language.h"

#include <cstdlib>
#include <unordered_map>

#include "pc/base/codepage.h"
#include "pc/base/settings.h"

namespace pc {
namespace {

bool Set(const char* value) { return value && *value; }

// The language part of a locale name: "en" of "en_GB.UTF-8@euro".
std::string_view LanguagePart(std::string_view locale) {
  // With no separator find_first_of gives npos and the whole name is kept: "C" stays "C", and
  // "C.UTF-8" becomes "C".
  return locale.substr(0, locale.find_first_of("_.@"));
}

bool IsCLocale(std::string_view locale) {
  const std::string_view part = LanguagePart(locale);
  return part == "C" || part == "POSIX";
}

Language OfLanguageName(std::string_view name) {
  return IsCLocale(name) || LanguagePart(name) == "ru" ? Language::kRussian : Language::kEnglish;
}

// LANGUAGE's first entry that names a language with texts; other names are
// passed over as gettext passes over a language it has no catalogue for.
bool FromLanguageList(std::string_view list, Language& language) {
  // "de::en_US:ru" passes over "de" and the empty entry and stops at "en_US": the order of the
  // list decides.
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    const std::string_view part = LanguagePart(entry);
    if (part == "ru" || part == "en") {
      language = part == "ru" ? Language::kRussian : Language::kEnglish;
      return true;
    }
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return false;
}

bool chosen = false;
Language current = Language::kRussian;

using Catalogue = std::unordered_map<std::string, std::string>;

// The catalogue keyed by the Russian text in one code page.
template <typename Recode>
Catalogue MakeCatalogue(Recode recode) {
  Catalogue catalogue;
  // emplace keeps the first of two entries with the same Russian text, the one that FindEnglish
  // finds too.
  for (std::size_t i = 0; i < kEnglishCatalogueSize; ++i)
    catalogue.emplace(recode(kEnglishCatalogue[i].russian), recode(kEnglishCatalogue[i].english));
  return catalogue;
}

std::string_view Lookup(const Catalogue& catalogue, std::string_view text) {
  if (TextLanguage() != Language::kEnglish) return text;
  const auto found = catalogue.find(std::string(text));
  // A hit points into the map, which is not changed once built; a miss hands back the caller's own
  // view, which lives only as long as the caller's bytes.
  return found == catalogue.end() ? text : std::string_view(found->second);
}

std::string ToCp866(std::string_view utf8) {
  std::string out;
  return Utf8ToCp866(utf8, out) ? out : std::string(utf8);
}

}  // namespace

Language ChooseLanguage(const LanguageSettings& s) {
  // Any value set here other than "en", in whatever letter case, means Russian.
  if (Set(s.vd_language)) return SameLetters(s.vd_language, "en") ? Language::kEnglish : Language::kRussian;
  if (Set(s.vd_codepage)) return Language::kRussian;
  const char* locale = Set(s.lc_all) ? s.lc_all : Set(s.lc_messages) ? s.lc_messages : s.lang;
  // As with gettext, LANGUAGE counts only where a locale other than C is set.
  if (!Set(locale) || IsCLocale(locale)) return Language::kRussian;
  Language language;
  // A list such as "de:fr" settles nothing, so the locale decides: Russian for ru_RU, English for
  // de_DE.
  if (Set(s.language) && FromLanguageList(s.language, language)) return language;
  return OfLanguageName(locale);
}

LanguageSettings LanguageSettingsFromEnvironment() {
  LanguageSettings s;
  s.vd_language = std::getenv("VD_LANGUAGE");
  s.vd_codepage = std::getenv("VD_CODEPAGE");
  s.language = std::getenv("LANGUAGE");
  s.lc_all = std::getenv("LC_ALL");
  s.lc_messages = std::getenv("LC_MESSAGES");
  s.lang = std::getenv("LANG");
  return s;
}

Language TextLanguage() {
  if (!chosen) SetTextLanguage(ChooseLanguage(LanguageSettingsFromEnvironment()));
  return current;
}

void SetTextLanguage(Language language) {
  current = language;
  chosen = true;
}

const char* FindEnglish(std::string_view utf8) {
  for (std::size_t i = 0; i < kEnglishCatalogueSize; ++i)
    if (utf8 == kEnglishCatalogue[i].russian) return kEnglishCatalogue[i].english;
  return nullptr;
}

std::string_view Translated(std::string_view cp866) {
  static const Catalogue catalogue = MakeCatalogue(ToCp866);
  return Lookup(catalogue, cp866);
}

std::string_view TranslatedUtf8(std::string_view utf8) {
  static const Catalogue catalogue = MakeCatalogue([](std::string_view s) { return std::string(s); });
  return Lookup(catalogue, utf8);
}

}  // namespace pc
