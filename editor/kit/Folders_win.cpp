// Folder tests, folder creation and free space.
#include <windows.h>

#include <cstring>

#include "discwright/host/UiKit.h"

namespace rskit {
namespace {

enum class Kind { Missing, Folder, File };

Kind KindOf(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies path into buf (MAX_PATH) without trailing separators, keeping "C:\" whole.
bool Normalise(const char* path, char* buf) {
  if (!path || path[0] == '\0') return false;
  const size_t length = std::strlen(path);
  if (length >= MAX_PATH) return false;
  std::memcpy(buf, path, length + 1);
  size_t end = length;
  while (end > 1 && IsSeparator(buf[end - 1]) && !(end == 3 && buf[1] == ':')) --end;
  buf[end] = '\0';
  return true;
}

// Cuts the last component off: "C:\a\b" → "C:\a", "C:\a" → "C:\"; false at the root.
bool Parent(char* path) {
  const size_t length = std::strlen(path);
  size_t cut = length;
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  if (cut == 0) return false;            // a bare name: no parent given
  if (cut == length) return false;       // a root such as "C:\" or "\"
  if (cut == 3 && path[1] == ':') {
    path[3] = '\0';                      // keep "C:\"
    return true;
  }
  if (cut == 1) {
    path[1] = '\0';                      // "\"
    return true;
  }
  while (cut > 0 && IsSeparator(path[cut - 1])) --cut;
  if (cut == 0) return false;
  path[cut] = '\0';
  return true;
}

// Characters a folder name may not hold (the drive's colon aside).
bool NamesAreValid(const char* path) {
  for (size_t i = 0; path[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 32 || std::strchr("<>\"|?*", c)) return false;
    if (c == ':' && i != 1) return false;
  }
  return true;
}

}  // namespace
}  // namespace rskit

namespace kit {

int TestFolder(const char* path) {
  using namespace rskit;
  char buf[MAX_PATH];
  if (!Normalise(path, buf)) return 0;
  switch (KindOf(buf)) {
    case Kind::Folder: return 1;
    case Kind::File: return 0;
    case Kind::Missing: break;
  }
  if (!NamesAreValid(buf)) return 0;
  while (Parent(buf)) {
    switch (KindOf(buf)) {
      case Kind::Folder: return 2;
      case Kind::File: return 0;
      case Kind::Missing: break;
    }
  }
  return 0;
}

bool CreateFolder(const char* path) {
  using namespace rskit;
  const int state = TestFolder(path);
  if (state != 2) return state == 1;
  char buf[MAX_PATH];
  Normalise(path, buf);
  // Each missing level from the top down.
  for (size_t i = 3; buf[i]; ++i) {
    if (!IsSeparator(buf[i])) continue;
    const char kept = buf[i];
    buf[i] = '\0';
    if (KindOf(buf) == Kind::Missing) CreateDirectoryA(buf, nullptr);
    buf[i] = kept;
  }
  CreateDirectoryA(buf, nullptr);
  return KindOf(buf) == Kind::Folder;
}

int64_t FreeSpace(const char* path) {
  using namespace rskit;
  char buf[MAX_PATH];
  if (!Normalise(path, buf)) return -1;
  while (KindOf(buf) != Kind::Folder) {
    if (!Parent(buf)) return -1;
  }
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(buf, &available, nullptr, nullptr)) return -1;
  return available.QuadPart > 0x7FFFFFFFFFFFFFFFULL ? INT64_MAX
                                                    : static_cast<int64_t>(available.QuadPart);
}

}  // namespace kit
