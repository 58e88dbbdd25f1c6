/*
 * Reads settings from the environment and ends the program on a value that is not allowed.
 * CheckChoiceSetting gets the value, compares it without regard to letter case and, when nothing
 * matches, passes the list of choices it has gathered to EndForUnknownSetting.
 */
#include "pc/base/settings.h"

#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {

// Bytes outside A to Z pass unchanged, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string SettingValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void EndForUnknownSetting(const char* name, std::string_view value, std::string_view allowed) {
  // A string_view need not end in a zero byte, so the lengths are given explicitly.
  std::fprintf(stderr, "%s=%.*s: unknown value; allowed: %.*s\n", name, static_cast<int>(value.size()),
               value.data(), static_cast<int>(allowed.size()), allowed.data());
  std::fflush(stderr);
  std::exit(kUnknownSettingStatus);
}

void CheckChoiceSetting(const char* name, std::initializer_list<std::string_view> allowed) {
  std::string value = SettingValue(name);
  if (value.empty()) return;
  std::string list;
  for (std::string_view a : allowed) {
    if (SameLetters(value, a)) return;
    list += (list.empty() ? "" : ", ") + std::string(a);
  }
  EndForUnknownSetting(name, value, list);
}

}  // namespace pc
