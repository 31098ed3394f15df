#include "engine/SafePath.h"

#include <cstring>

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const char* text, size_t length, const char* name) {
  if (std::strlen(name) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (UpperAscii(text[i]) != name[i]) return false;
  }
  return true;
}

}  // namespace

bool IsReservedDeviceName(const char* segment, size_t length) {
  // The name before the first '.', with spaces before it ignored.
  size_t base = 0;
  while (base < length && segment[base] != '.') ++base;
  while (base > 0 && segment[base - 1] == ' ') --base;

  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* name : kNames) {
    if (EqualsIgnoringCase(segment, base, name)) return true;
  }
  if (base == 4 && (EqualsIgnoringCase(segment, 3, "COM") || EqualsIgnoringCase(segment, 3, "LPT"))) {
    const unsigned char number = static_cast<unsigned char>(segment[3]);
    return (number >= '0' && number <= '9') || number == 0xB9 || number == 0xB2 || number == 0xB3;
  }
  return false;
}

bool IsSafePathSegment(const char* segment, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(segment[i]);
    if (c < 0x20 || std::strchr("<>:\"/\\|?*", c)) return false;
  }
  const char last = segment[length - 1];
  if (last == '.' || last == ' ') return false;
  return !IsReservedDeviceName(segment, length);
}

bool IsSafeRelativePath(const char* path, const char* separators) {
  if (!path || !*path) return false;
  const char* segment = path;
  for (const char* p = path;; ++p) {
    if (*p == '\0' || std::strchr(separators, *p)) {
      if (!IsSafePathSegment(segment, static_cast<size_t>(p - segment))) return false;
      if (*p == '\0') return true;
      segment = p + 1;
    }
  }
}
