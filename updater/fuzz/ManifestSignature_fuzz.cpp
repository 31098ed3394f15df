// The signature line of a manifest is read from whatever the server sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestSignature.h"

using namespace patchling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* body = reinterpret_cast<const char*>(data);
  for (const char* marker : {"@RSM Update@\r\n", "@RSM-DVD Update@\r\n"}) {
    ManifestLayout layout;
    SplitManifest(body, size, marker, layout);
    ManifestSignature signature;
    if (FindManifestSignature(body, size, layout, signature) == SignatureStatus::Found) {
      if (signature.size == 0 || signature.size > kMaxSignatureBytes ||
          signature.lineStart >= signature.lineEnd || signature.lineEnd > size)
        std::abort();
      const std::string content = SignedContent(body, size, signature);
      if (content.size() != size - (signature.lineEnd - signature.lineStart)) std::abort();
    }
    AllSectionsCarrySha256(layout);
  }

  // Whatever decodes must encode back to the same text: one spelling per signature.
  unsigned char bytes[kMaxSignatureBytes];
  size_t decoded = 0;
  if (DecodeBase64(body, size, bytes, sizeof bytes, &decoded)) {
    const std::string again = EncodeBase64(bytes, decoded);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
  }
  return 0;
}
