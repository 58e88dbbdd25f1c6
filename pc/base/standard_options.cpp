/*
 * Answers the options common to the programs and builds the texts for them. The form taking argc
 * and argv drops the program's name and hands the words to the other, which returns an exit
 * status, or -1 to go on. The caller must end the program itself on 0 or 1, as nothing here exits.
 */
#include "pc/base/standard_options.h"

#include <cstdio>

#include "pc/base/codepage.h"

#ifndef VD_SUITE_VERSION
// Stands in when the build does not define the version.
#define VD_SUITE_VERSION "unknown"
#endif

namespace pc {
namespace {

// The texts of the standard options, for every program.
constexpr std::string_view kSuiteName = "VD tools";
constexpr std::string_view kHelpLines =
    " -- - ends the options: a word after it beginning with - is a name\n"
    " --help - this text\n"
    " --version - the program's version\n";
constexpr std::string_view kUnknownOption = ": unknown option ";
constexpr std::string_view kUnknownOptionHint = " --help lists the options)\n";

// An option as the user typed it, with no control code reaching the terminal.
std::string Shown(std::string_view word) {
  std::string shown;
  // The cast matters where char is signed: bytes from 0x80 up would be negative, and letters
  // outside ASCII would turn into "?".
  for (char c : word) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return shown;
}

void Write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int AnswerStandardOptions(const std::vector<std::string>& words, std::string_view program,
                          void (*print_help)()) {
  // The first word that matches decides: "--version --foo" prints the version and gives 0, while
  // "--foo --version" gives 1.
  for (const std::string& word : words) {
    if (word == kEndOfOptions) return -1;
    if (word == "--help") {
      print_help();
      std::fflush(stdout);
      return 0;
    }
    if (word == "--version") {
      Write(stdout, VersionText(program));
      return 0;
    }
    // Words such as "-x" or "-" are left for the program to judge.
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      Write(stderr, std::string(program) + std::string(kUnknownOption) + '"' + Shown(word) + "\" (" +
                        std::string(program) + std::string(kUnknownOptionHint));
      return 1;
    }
  }
  return -1;
}

int AnswerStandardOptions(int argc, char** argv, std::string_view program, void (*print_help)()) {
  // Also covers an argc of 0, where argv + 1 would lie past the end of the range.
  if (argc < 2) return -1;
  return AnswerStandardOptions(std::vector<std::string>(argv + 1, argv + argc), program, print_help);
}

std::string_view SuiteVersion() { return VD_SUITE_VERSION; }

std::string VersionText(std::string_view program) {
  return std::string(program) + " (" + std::string(kSuiteName) + ") " + VD_SUITE_VERSION + "\n";
}

std::string WithStandardOptions(std::string_view usage) {
  return std::string(usage) + std::string(kHelpLines) + "\n";
}

void PrintCp866(std::string_view cp866) { Write(stdout, Cp866ToStandardOutput(cp866)); }

}  // namespace pc
