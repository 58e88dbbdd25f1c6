// Any bytes as typed into the terminal: decoded into keys, with what is not
// yet complete pushed back, as the terminal frontend reads them.
#include <string_view>
#include <vector>

#include "pc/host/terminal_keys.h"
#include "pc/machine/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<pc::KeyStroke> keys;
  for (bool complete : {false, true}) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      std::size_t used = pc::DecodeTerminalKeys(rest, complete, keys);
      if (used > rest.size()) __builtin_trap();
      if (used == 0) break;
      rest.remove_prefix(used);
    }
    if (complete && !rest.empty()) __builtin_trap();  // a complete read leaves nothing behind
  }
  return 0;
}
