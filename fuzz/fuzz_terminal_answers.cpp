// Any bytes as the terminal sends them while its answers to the image query
// may come: read in one piece and byte by byte, the answers and the keys
// left over are the same, and nothing is lost or held once the input ends.
#include <string>
#include <string_view>

#include "pc/host/terminal_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pc::ImageAnswers whole, bytewise;
  std::string whole_keys, bytewise_keys;
  pc::ReadImageAnswers(whole, bytes, whole_keys, true);
  for (char c : bytes) pc::ReadImageAnswers(bytewise, std::string_view(&c, 1), bytewise_keys);
  pc::ReadImageAnswers(bytewise, {}, bytewise_keys, true);
  if (whole_keys != bytewise_keys || whole.done != bytewise.done || whole.sixel != bytewise.sixel ||
      whole.kitty != bytewise.kitty || whole.cell_width != bytewise.cell_width ||
      whole.cell_height != bytewise.cell_height)
    __builtin_trap();
  if (!whole.partial.empty() || !bytewise.partial.empty()) __builtin_trap();
  if (whole_keys.size() > bytes.size()) __builtin_trap();
  return 0;
}
