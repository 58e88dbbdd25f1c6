// The program's start on a screen: none, or FLTK's, which lives in a module
// of its own (vdshower-fltk.so) and is loaded only here, when a window is to
// open: --version, --help and headless runs never load FLTK or X11.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/base/settings.h"
#include "winsys/screen.h"
#include "winsys/winsys.h"

namespace winsys {
namespace {

constexpr const char* kModuleFile = "vdshower-fltk.so";
constexpr const char* kModuleEntry = "VdRunOnFltk";

using ModuleEntry = int (*)(int, char**, HINSTANCE, WinMainFunction);

// The folder of the running program's own file, with its final '/'.
std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string own(path, static_cast<std::size_t>(n));
  return own.substr(0, own.rfind('/') + 1);
}

// VD_FLTK_SCREEN names the module; else it is beside the program (the build)
// or in lib/vdtools/modules beside bin (installed).
void* LoadModule(std::string* why) {
  const char* named = std::getenv("VD_FLTK_SCREEN");
  std::string folder = OwnFolder();
  const std::string places[] = {named && *named ? named : "", folder + kModuleFile,
                                folder + "../lib/vdtools/modules/" + kModuleFile};
  for (const std::string& place : places) {
    if (place.empty() || (place != places[0] && access(place.c_str(), F_OK) != 0)) continue;
    if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* error = dlerror();
    *why = error ? error : place;
    return nullptr;
  }
  *why = std::string(kModuleFile) + " is neither beside the program nor in ../lib/vdtools/modules";
  return nullptr;
}

}  // namespace

int RunProgram(int argc, char** argv, HINSTANCE instance, WinMainFunction entry) {
  CheckSettings();
  if (pc::SameLetters(pc::SettingValue("VD_SCREEN"), "none")) return RunProgramOn(nullptr, argc, argv, instance, entry);
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  const char* program = name.c_str();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "%s: no display to show the window on (VD_SCREEN=none runs without one)\n", program);
    return 1;
  }
  std::string why;
  void* module = LoadModule(&why);
  auto run = module ? reinterpret_cast<ModuleEntry>(dlsym(module, kModuleEntry)) : nullptr;
  if (!run) {
    if (module) why = std::string("no ") + kModuleEntry + " in " + kModuleFile;
    std::fprintf(stderr, "%s: the window cannot open: FLTK cannot be loaded: %s (VD_SCREEN=none runs without one)\n",
                 program, why.c_str());
    return 1;
  }
  return run(argc, argv, instance, entry);
}

}  // namespace winsys
