/*
 * Carries CP866 text to the standard streams and brings arguments the other way. Output is recoded
 * to UTF-8 unless VD_CODEPAGE is 866.
 */
#include "pc/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/codepage.h"

namespace pc {
namespace {

bool RawCodePage() {
  const char* page = std::getenv("VD_CODEPAGE");
  return page && std::strcmp(page, "866") == 0;
}

void WriteTo(std::FILE* stream, std::string_view cp866) {
  // Read once, at the first write; later changes to the environment have no effect.
  static const bool raw = RawCodePage();
  std::string text = raw ? std::string(cp866) : Cp866ToUtf8(cp866);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(std::string_view cp866) { WriteTo(stdout, cp866); }
void WriteStandardError(std::string_view cp866) { WriteTo(stderr, cp866); }

std::string ArgumentToCp866(std::string_view utf8) {
  std::string cp866;
  // An argument that cannot be converted keeps its UTF-8 bytes.
  return Utf8ToCp866(utf8, cp866) ? cp866 : std::string(utf8);
}

}  // namespace pc
