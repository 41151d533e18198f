// term_keys_fuzz.cpp - feeds arbitrary terminal input to the key decoder.
//
// The decoder must take every input apart without reading past its end,
// always move on when the input is complete, and either wait for more or
// decode when it is not.  A mouse report it makes is a press, drag or
// release of a button (a release may leave it unsaid) at a cell of 0 up,
// and no key.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kvkit.h"
#include "term/term_keys.h"

namespace {

bool sound(const kit::term::MouseReport &m, int key) {
  if (!m.valid) return true;
  const bool button = m.button == MS_LEFT || m.button == MS_RIGHT || m.button == MS_MIDDLE ||
                      (m.button == -1 && m.action == MS_RELEASE);
  const bool action = m.action == MS_PRESS || m.action == MS_DRAG || m.action == MS_RELEASE;
  return key == 0 && button && action && m.row >= 0 && m.col >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  while (!rest.empty()) {
    const kit::term::Decoded partial = kit::term::decode_bytes(rest, false);
    if (partial.used > rest.size()) std::abort();
    const kit::term::Decoded d = kit::term::decode_bytes(rest, true);
    if (d.used == 0 || d.used > rest.size()) std::abort();
    if (partial.used != 0 && partial.used != d.used) std::abort();
    if (!sound(d.mouse, d.key)) std::abort();
    rest.remove_prefix(d.used);
  }
  return 0;
}
