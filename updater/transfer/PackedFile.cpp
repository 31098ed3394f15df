#include "updater/transfer/PackedFile.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "LzmaDec.h"
#include "LzmaEnc.h"

namespace patchling {

namespace {

// "LZMA" and its terminating zero: the tag is compared as zero-terminated text.
const unsigned char kTag[5] = {'L', 'Z', 'M', 'A', 0};
constexpr size_t kTagSize = sizeof kTag;
constexpr size_t kPropertiesOffset = 5;
constexpr size_t kDictionaryOffset = 6;
constexpr size_t kUnpackedSizeOffset = 10;
constexpr unsigned kPropertiesLimit = 9 * 5 * 5;  // lc < 9, lp < 5, pb < 5

uint32_t ReadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
}

void WriteLe32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void* SdkAlloc(void*, size_t size) { return std::malloc(size); }
void SdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_sdkAlloc = {SdkAlloc, SdkFree};

void Release(std::vector<unsigned char>& buffer) {
  std::vector<unsigned char>().swap(buffer);
}

}  // namespace

bool IsPackedBody(size_t bodyLength, uint32_t manifestSize) {
  return manifestSize != 0 && bodyLength != manifestSize;
}

bool UnpackBody(const unsigned char* body, size_t bodyLength, uint32_t manifestSize,
                std::vector<unsigned char>& output) {
  Release(output);
  if (body == nullptr || bodyLength < kTagSize) return false;
  if (std::memcmp(body, kTag, kTagSize) != 0) return false;
  if (bodyLength < kPackedHeaderSize) return false;

  const uint32_t sizeLow = ReadLe32(body + kUnpackedSizeOffset);
  const uint32_t sizeHigh = ReadLe32(body + kUnpackedSizeOffset + 4);
  if (sizeHigh != 0 || sizeLow != manifestSize) return false;
  if (manifestSize > kMaxUnpackedSize) return false;

  if (body[kPropertiesOffset] >= kPropertiesLimit) return false;
  // The output area is the decoder's dictionary. The SDK decoder rejects match
  // distances beyond the dictionary size it is given, so a header that understates it
  // must not turn away a stream whose matches all lie inside the output area.
  unsigned char properties[LZMA_PROPS_SIZE];
  properties[0] = body[kPropertiesOffset];
  uint32_t dictionarySize = ReadLe32(body + kDictionaryOffset);
  if (dictionarySize < manifestSize) dictionarySize = manifestSize;
  WriteLe32(properties + 1, dictionarySize);

  std::vector<unsigned char> area;
  try {
    // Two bytes of room past the file: the transfer layer ends a body with two zero
    // bytes, and adding them must not copy a file-sized area.
    area.reserve(static_cast<size_t>(manifestSize) + 2);
    area.resize(manifestSize);  // zero-filled
  } catch (const std::exception&) {
    return false;
  }

  SizeT producedLength = area.size();
  SizeT dataLength = bodyLength - kPackedHeaderSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  // LZMA_FINISH_ANY: decoding stops when the area is full, whether or not the stream
  // carries an end marker there. Input that runs out first is SZ_ERROR_INPUT_EOF.
  const SRes result = LzmaDecode(area.data(), &producedLength, body + kPackedHeaderSize,
                                 &dataLength, properties, LZMA_PROPS_SIZE,
                                 LZMA_FINISH_ANY, &status, &g_sdkAlloc);
  if (result != SZ_OK) return false;

  output.swap(area);
  return true;
}

namespace {

bool PackInto(const unsigned char* data, size_t size, const PackSettings& settings,
              std::vector<unsigned char>& packed) {
  // The SDK reads a negative value as "use the default"; here it is a caller's mistake.
  if (settings.level < 0 || settings.level > 9 || settings.lc < 0 || settings.lp < 0 ||
      settings.pb < 0)
    return false;
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = settings.level;
  props.lc = settings.lc;
  props.lp = settings.lp;
  props.pb = settings.pb;
  props.dictSize = settings.dictionarySize;
  // Lets the encoder shrink a default dictionary to what the data can use.
  props.reduceSize = static_cast<UInt32>(size);

  // LZMA grows incompressible data only slightly; this margin is generous.
  const size_t capacity = size + size / 4 + 4096;
  std::vector<unsigned char> buffer(kPackedHeaderSize + capacity);
  std::memcpy(buffer.data(), kTag, kTagSize);
  SizeT propsSize = LZMA_PROPS_SIZE;
  SizeT dataLength = capacity;
  // Empty input still gets a valid (tiny) stream; the encoder wants a real pointer.
  static const unsigned char kNothing = 0;
  const SRes result = LzmaEncode(buffer.data() + kPackedHeaderSize, &dataLength,
                                 size != 0 ? data : &kNothing, size, &props,
                                 buffer.data() + kPropertiesOffset, &propsSize,
                                 0 /* no end marker: the size is in the header */,
                                 nullptr, &g_sdkAlloc, &g_sdkAlloc);
  if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE) return false;

  WriteLe32(buffer.data() + kUnpackedSizeOffset, static_cast<uint32_t>(size));
  WriteLe32(buffer.data() + kUnpackedSizeOffset + 4, 0);
  packed.assign(buffer.data(), buffer.data() + kPackedHeaderSize + dataLength);
  return true;
}

}  // namespace

bool PackBody(const unsigned char* data, size_t size, std::vector<unsigned char>& packed,
              const PackSettings& settings) {
  Release(packed);
  if (size > kMaxUnpackedSize || (data == nullptr && size != 0)) return false;
  try {
    if (PackInto(data, size, settings, packed)) return true;
  } catch (const std::exception&) {
  }
  Release(packed);
  return false;
}

}  // namespace patchling
