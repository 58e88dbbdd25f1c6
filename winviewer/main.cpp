// vdshower's start on the window system.
#include <cstdio>
#include <string>
#include <vector>

#include "pc/base/last_defence.h"
#include "pc/base/standard_options.h"
#include "winviewer/liner.h"

namespace {

// The program answers the standard options first, and otherwise hands the remaining words and the
// resource module to the window system, which runs WINMAIN; an exception that escapes becomes a
// message on stderr and exit code 1.
void PrintHelp() { std::fputs(kVdShowerHelp, stdout); }

// The command line without the "--" that ends the options.
std::vector<char*> WithoutEndOfOptions(int argc, char** argv) {
  std::vector<char*> words(argv, argv + argc);
  // Starts past the program's name and drops the first match alone, so a later "--" stays an
  // ordinary word.
  for (std::size_t i = 1; i < words.size(); ++i)
    if (words[i] == pc::kEndOfOptions) {
      words.erase(words.begin() + static_cast<long>(i));
      break;
    }
  // Keeps argv's closing null, which Run leaves out of the count.
  words.push_back(nullptr);
  return words;
}

int Run(int argc, char** argv) {
  const int answered = pc::AnswerStandardOptions(argc, argv, "vdshower", PrintHelp);
  if (answered >= 0) return answered;
  std::vector<char*> words = WithoutEndOfOptions(argc, argv);
  return winsys::RunProgram(static_cast<int>(words.size()) - 1, words.data(), &kVdShowerModule, WINMAIN);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "vdshower: %s\n", pc::EscapedExceptionMessage());
    return 1;
  }
}
