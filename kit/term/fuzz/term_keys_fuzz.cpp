// term_keys_fuzz.cpp - feeds arbitrary terminal input to the key decoder.
//
// The decoder must take every input apart without reading past its end,
// always move on when the input is complete, and either wait for more or
// decode when it is not.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "term/term_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  while (!rest.empty()) {
    const kit::term::Decoded partial = kit::term::decode_bytes(rest, false);
    if (partial.used > rest.size()) std::abort();
    const kit::term::Decoded d = kit::term::decode_bytes(rest, true);
    if (d.used == 0 || d.used > rest.size()) std::abort();
    if (partial.used != 0 && partial.used != d.used) std::abort();
    rest.remove_prefix(d.used);
  }
  return 0;
}
