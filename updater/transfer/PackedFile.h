// The packed-file container the update server keeps its files in:
//
//   offset  size  field
//   0       4     "LZMA"
//   4       1     0x00
//   5       1     LZMA properties (pb * 5 + lp) * 9 + lc, below 225
//   6       4     dictionary size (not used for decoding)
//   10      8     unpacked size, little-endian; must equal the manifest size
//   18      rest  LZMA range-coded data
//
// Offsets 5 onwards are a plain .lzma stream with a known unpacked size.
//
// How an entry is unpacked after its transfer (the entry-level step, which owns the
// response buffer and the progress counter):
//
//   if (!IsPackedBody(bodyLength, manifestSize)) -> keep the body as it is, succeed;
//   std::vector<unsigned char> unpacked;
//   if (!UnpackBody(body, bodyLength, manifestSize, unpacked)) -> fail, body unchanged;
//   make `unpacked` the entry's buffer (free the packed one), body length = manifest
//   size, done counter = its value before this transfer + manifest size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace patchling {

// Tag, properties, dictionary size and unpacked size: the smallest acceptable body.
constexpr size_t kPackedHeaderSize = 18;

// Body and manifest sizes are signed 32-bit numbers, so nothing larger is ever unpacked.
constexpr uint32_t kMaxUnpackedSize = 0x7FFFFFFF;

// False when the body is to be taken unchanged: the manifest gives no size (0), or the
// body already has exactly the manifest size (then it is the file itself, even if it
// happens to begin with "LZMA").
bool IsPackedBody(size_t bodyLength, uint32_t manifestSize);

// Checks the header of a packed body against the manifest size and decodes it in one
// call into an area of exactly manifestSize bytes, zero-filled first. Fails on a bad
// tag, a body shorter than the header, an unpacked size that is not the manifest size
// (or is above kMaxUnpackedSize), properties of 225 or more, a decoder error, a stream
// that runs out of input before the area is full, or when memory cannot be had. A
// stream that ends with an end marker before the area is full is accepted: the rest
// stays zero and the digest check catches it. On success `output` holds the unpacked
// file; on failure it is empty. Never reads outside [body, body + bodyLength).
bool UnpackBody(const unsigned char* body, size_t bodyLength, uint32_t manifestSize,
                std::vector<unsigned char>& output);

// Encoder settings for PackBody. lc 0..8, lp 0..4, pb 0..4; a dictionary size of 0 is
// fitted to the data.
struct PackSettings {
  int level = 5;
  int lc = 3;
  int lp = 0;
  int pb = 2;
  uint32_t dictionarySize = 0;
};

// Packs data into the container (tag, .lzma header with the unpacked size, data
// without end marker). Fails (packed left empty) on bad settings, data larger than
// kMaxUnpackedSize, or lack of memory.
bool PackBody(const unsigned char* data, size_t size, std::vector<unsigned char>& packed,
              const PackSettings& settings = PackSettings());

}  // namespace patchling
