// Staged names come from a server's manifest: whatever the name, an accepted
// destination must stay inside the installation and outside the staging folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "updater/engine/Places.h"
#include "updater/installer/InstallTarget.h"

using namespace patchling;

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool HasSegment(const std::string& path, const std::string& segment) {
  size_t start = 0;
  // The inclusive bound catches a trailing backslash: for "a\" start reaches 2, the length, and
  // the last segment is empty.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, segment) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char kProgram[] = "C:\\Reelsmith";
  const char kStaging[] = "C:\\Reelsmith\\dvd";
  std::string staged = std::string(kStaging) + "\\";
  // The input has no terminator, so size bounds the scan; bytes after a NUL are dropped because
  // the name is passed on as a C string.
  staged.append(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));

  char destination[kPathSize];
  if (!SafeInstallDestinationOf(kProgram, kStaging, staged.c_str(), destination, sizeof destination)) {
    // A refusal must also leave the destination empty.
    if (destination[0] != '\0') std::abort();
    return 0;
  }
  const std::string result(destination);
  std::string lower;
  for (char c : result) lower += Lower(c);
  // The extra character compared is the backslash, so a sibling such as "C:\ReelsmithX" fails. The
  // staging check uses the lowered copy because Windows ignores case in names.
  if (result.compare(0, std::strlen(kProgram) + 1, "C:\\Reelsmith\\") != 0) std::abort();
  if (lower.compare(0, std::strlen(kStaging) + 1, "c:\\reelsmith\\dvd\\") == 0) std::abort();
  // Searching from index 2 skips the drive's own colon.
  if (result.find(':', 2) != std::string::npos || result.find('/') != std::string::npos) std::abort();
  if (HasSegment(result, "..") || HasSegment(result, ".") || HasSegment(result, "")) std::abort();
  return 0;
}
