// Any text, read as the configuration file. Besides not crashing, what a load leaves must
// save and load back to itself: once the remembered files and their folders agree (after
// one save), saving is a fixed point.
#include <cstddef>
#include <cstdint>
#include <string>

#include "discwright/profile/AuthoringConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AuthoringConfig config;
  config.loadText(reinterpret_cast<const char*>(data), size);
  std::string first = config.saveText();
  AuthoringConfig second;
  second.loadText(first.data(), first.size());
  std::string settled = second.saveText();
  AuthoringConfig third;
  third.loadText(settled.data(), settled.size());
  if (third.saveText() != settled) __builtin_trap();
  config.setSourceFile(reinterpret_cast<const char*>(first.c_str()) + (size % 64));
  return 0;
}
