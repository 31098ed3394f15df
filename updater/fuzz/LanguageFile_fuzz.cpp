// Language files come from the installation folder and may be anything.
#include <cstddef>
#include <cstdint>

#include "updater/engine/LanguageFile.h"

using namespace patchling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextTable table;
  ReadLanguageOverrides(data, size, Utf16ToLatin1, table);
  return 0;
}
