#pragma once
// Bounded text copies for the records' fixed text fields.

#include <cstddef>
#include <cstring>

namespace media {

// Copies src into dst (capacity cap) when it fits with its terminator; otherwise leaves dst
// unchanged and returns false. A null src is refused.
inline bool CopyText(char* dst, size_t cap, const char* src) {
  if (!dst || !src || cap == 0) return false;
  size_t n = std::strlen(src);
  if (n >= cap) return false;
  std::memmove(dst, src, n + 1);
  return true;
}

}  // namespace media
