// The environment settings that take one of a few values (VD_SCREEN,
// VD_ADAPTER, VD_CODEPAGE, VD_TERMINAL_IMAGES, VD_SOUND, VD_ASPECT, VD_LANGUAGE): an
// unknown value is an error at the start, never a silent default.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace pc {

// The exit status of a program started with a setting it does not know.
constexpr int kUnknownSettingStatus = 78;

// a and b are equal but for the case of ASCII letters.
bool SameLetters(std::string_view a, std::string_view b);

// The value of setting `name`, "" when it is unset or empty.
std::string SettingValue(const char* name);

// Ends the program unless setting `name` is unset, empty or one of `allowed`
// (whatever the letter case).
void CheckChoiceSetting(const char* name, std::initializer_list<std::string_view> allowed);

// Prints "NAME=value: unknown value; allowed: ..." on the standard error and
// ends the program with kUnknownSettingStatus.
[[noreturn]] void EndForUnknownSetting(const char* name, std::string_view value, std::string_view allowed);

}  // namespace pc
