/*
 * Opens SDL2 with dlopen and fills a table with one pointer per listed function. The list macro
 * drives both the table's fields and their lookup, so a name added there gets both; one missing
 * symbol fails the whole load.
 */
#include "pc/host/sdl_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pc {
namespace {

constexpr const char* kSdlFile = "libSDL2-2.0.so.0";

struct Loaded {
  bool tried = false;
  bool ok = false;
  std::string why;
  SdlLibrary table;
};

bool Resolve(void* handle, Loaded& l) {
#define PC_SDL_RESOLVE(name)                                                 \
  l.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!l.table.name) {                                                       \
    l.why = std::string("no ") + #name + " in the SDL2 library";             \
    return false;                                                            \
  }
  PC_SDL_FUNCTIONS(PC_SDL_RESOLVE)
#undef PC_SDL_RESOLVE
  return true;
}

}  // namespace

const SdlLibrary* LoadSdl(std::string* why) {
  static Loaded l;
  // The first call settles the outcome, so a later change of VD_SDL_LIBRARY has no effect.
  if (!l.tried) {
    l.tried = true;
    const char* file = std::getenv("VD_SDL_LIBRARY");
    if (!file || !*file) file = kSdlFile;
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* error = dlerror();
      l.why = std::string("SDL2 cannot be loaded: ") + (error ? error : file);
    } else {
      l.ok = Resolve(handle, l);
      // On success the handle stays open, because the table points into the library.
      if (!l.ok) dlclose(handle);
    }
  }
  if (!l.ok && why) *why = l.why;
  return l.ok ? &l.table : nullptr;
}

}  // namespace pc
