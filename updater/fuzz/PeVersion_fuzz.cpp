// The version probes on arbitrary bytes: the PE module reader with the resource probe
// behind it, and the text and help-file probes. Good seeds are the fixture modules in
// <build>/fixtures/versions/*/.
#include "updater/engine/VersionProbe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace patchling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const unsigned char* found = nullptr;
  size_t foundSize = 0;
  if (FindVersionResource(data, size, &found, &foundSize)) {
    // What the reader hands out must lie within the file.
    if (found < data || static_cast<size_t>(found - data) > size ||
        foundSize > size - static_cast<size_t>(found - data))
      std::abort();
    ProbeResourceVersion(found, foundSize);
  }
  ProbeResourceVersion(data, size);
  ProbeVersionOfFile("fuzz.ini", data, size, nullptr);
  ProbeVersionOfFile("fuzz.chm", data, size, nullptr);
  return 0;
}
