// Input: 4 bytes of manifest size (little-endian, folded into 0..1 MiB so the output
// area stays small), then the body as it came off the wire. Bodies that an entry would
// keep unchanged are decoded too: the decoder must be safe with any header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "updater/transfer/PackedFile.h"

using namespace patchling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t raw = uint32_t(data[0]) | (uint32_t(data[1]) << 8) |
                       (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
  const uint32_t manifestSize = raw % ((1u << 20) + 1);
  // An exact-size copy, so that a read past the body is an overflow the fuzzer sees.
  const std::vector<unsigned char> body(data + 4, data + size);

  std::vector<unsigned char> output;
  const bool ok = UnpackBody(body.data(), body.size(), manifestSize, output);
  if (ok ? output.size() != manifestSize : !output.empty()) std::abort();
  return 0;
}
