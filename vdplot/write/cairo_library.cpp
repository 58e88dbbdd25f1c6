/*
 * Finds cairo's functions at run time and hands them out as a table of pointers. The first call
 * opens the library and resolves the listed names; later calls return the kept result, good or
 * bad. One name that cannot be found fails the whole load.
 */
#include "vdplot/write/cairo_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vdplot {
namespace {

constexpr const char* kCairoFile = "libcairo.so.2";

struct Loaded {
  bool tried = false;
  bool ok = false;
  std::string why;
  CairoLibrary table;
};

bool Resolve(void* handle, Loaded& l) {
#define VDPLOT_CAIRO_RESOLVE(name)                                           \
  l.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (!l.table.name) {                                                       \
    l.why = std::string("no ") + #name + " in the cairo library";            \
    return false;                                                            \
  }
  VDPLOT_CAIRO_FUNCTIONS(VDPLOT_CAIRO_RESOLVE)
#undef VDPLOT_CAIRO_RESOLVE
  return true;
}

}  // namespace

const CairoLibrary* LoadCairo(std::string* why) {
  static Loaded l;
  if (!l.tried) {
    l.tried = true;
    const char* file = std::getenv("VD_CAIRO_LIBRARY");
    // A variable set to an empty string counts as unset.
    if (!file || !*file) file = kCairoFile;
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      l.why = std::string("PDF and PNG need the cairo library (") + file + "), which cannot be loaded";
    } else {
      l.ok = Resolve(handle, l);
      // After success the handle stays open, since the table points into the library.
      if (!l.ok) dlclose(handle);
    }
  }
  if (!l.ok && why) *why = l.why;
  return l.ok ? &l.table : nullptr;
}

}  // namespace vdplot
