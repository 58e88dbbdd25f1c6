// The options every program answers before it looks at anything else:
// --help, --version, and an --option it does not know.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Ends the options: a word after it that begins with "-" is a name.
constexpr std::string_view kEndOfOptions = "--";

// Looks at `words` (the command line after the program's name) up to a "--",
// in order: --help runs print_help and --version prints the version, both
// giving status 0; any other word beginning with "--" is an option the
// program lacks: one line on the standard error and status 1. -1 when none
// of them is there and the program goes on.
int AnswerStandardOptions(const std::vector<std::string>& words, std::string_view program,
                          void (*print_help)());
// The same for the whole command line of main.
int AnswerStandardOptions(int argc, char** argv, std::string_view program, void (*print_help)());

// "vdpen (VD tools) 2.0.0" and a line end.
std::string VersionText(std::string_view program);
// The suite's version, as --version gives it ("2.0.0").
std::string_view SuiteVersion();

// A usage text ending with a blank line, then the lines of "--", --help and
// --version.
std::string WithStandardOptions(std::string_view usage);

// Writes CP866 text on the standard output as the programs' output leaves:
// UTF-8, or the raw bytes with VD_CODEPAGE=866. Needs no machine.
void PrintCp866(std::string_view cp866);

}  // namespace pc
