// A file-list block may come from another process: whatever its bytes, the reader stays
// inside them, every path it gives back is one the block holds whole, and building a block
// from those paths and reading it again gives the same paths.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "discwright/sheet/SheetRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the block is caught by the sanitizer.
  std::vector<uint8_t> block(data, data + size);
  const std::vector<std::string> paths = sheet::parseFileList(block.data(), block.size());
  if (paths.size() > sheet::kMaxListedFiles) __builtin_trap();
  size_t at = 4;
  for (const std::string& p : paths) {
    if (p.empty() || p.size() >= 260 || p.find('\0') != std::string::npos) __builtin_trap();
    if (at + p.size() + 1 > size || std::memcmp(block.data() + at, p.data(), p.size()) != 0) __builtin_trap();
    at += p.size() + 1;
  }
  const std::vector<unsigned char> again = sheet::buildFileList(paths);
  if (sheet::parseFileList(again.data(), again.size()) != paths) __builtin_trap();
  return 0;
}
