// vdplot_docs: what the build and the tests make from vdplot's declarations.
//   vdplot_docs man PAGE OUT   the manual page with its lists made anew
//   vdplot_docs check PAGE     status 1 when the page's lists are not those
//   vdplot_docs completion     every command's options, for the completion's test
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "vdplot/cli/manual.h"

namespace {

bool ReadPage(const char* path, std::string* page) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  *page = text.str();
  if (in) return true;
  std::fprintf(stderr, "vdplot_docs: cannot read %s\n", path);
  return false;
}

int Made(const char* path, std::string* made) {
  std::string page, error;
  if (!ReadPage(path, &page)) return 2;
  if (!vdplot::WithManualLists(page, made, &error)) {
    std::fprintf(stderr, "vdplot_docs: %s: %s\n", path, error.c_str());
    return 2;
  }
  return page == *made ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  std::string made;
  if (command == "man" && argc == 4) {
    if (Made(argv[2], &made) == 2) return 2;
    std::ofstream out(argv[3], std::ios::binary);
    out << made;
    return out.flush() ? 0 : 2;
  }
  if (command == "check" && argc == 3) {
    int status = Made(argv[2], &made);
    if (status == 1)
      std::fprintf(stderr, "%s: its lists are not those of the declarations; make them with\n"
                   "  cmake --build BUILD --target vdplot_manual_page\n", argv[2]);
    return status;
  }
  if (command == "completion" && argc == 2) {
    std::fputs(vdplot::CompletionTable().c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "usage: vdplot_docs man PAGE OUT | check PAGE | completion\n");
  return 2;
}
