// Any text may arrive as a format (a language file holds what its translator wrote):
// the formatter must neither crash nor read an argument of the wrong type, and its
// fixed-buffer form must be the bounded prefix of the growable one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "discwright/profile/FormatText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t kinds = data[0];
  const size_t cap = data[1];
  const std::string format(reinterpret_cast<const char*>(data + 2), size - 2);
  const dw::FormatArg pool[] = {dw::FormatArg(-2147483647 - 1), dw::FormatArg(1e308),
                                dw::FormatArg("Z:\\clips\\a.mpg")};
  const dw::FormatArg a = pool[kinds % 3], b = pool[(kinds / 3) % 3], c = pool[(kinds / 9) % 3];

  size_t used = 0;
  const std::string grown = dw::FormatText(format.c_str(), {a, b, c}, &used);
  if (used > 3) __builtin_trap();
  char out[256];
  std::memset(out, 0x5A, sizeof out);
  dw::FormatText(out, cap, format.c_str(), {a, b, c});
  if (cap > 0) {
    const size_t length = std::strlen(out);
    if (length >= cap || grown.compare(0, length, out) != 0) __builtin_trap();
  }
  if (cap < sizeof out && out[cap] != 0x5A) __builtin_trap();
  return 0;
}
