/*
 * Reads a whole file into memory under a size limit, and splits the folder off a path.
 */
#include "discwright/controls/SettingsFile.h"

#include <cstdio>
#include <cstring>

// WriteFileAtomically is defined per platform (SettingsFile_posix.cpp, SettingsFile_win.cpp).

bool ReadSmallFile(const char* path, size_t maxBytes, std::string* out) {
  out->clear();
  if (!path || !*path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[16384];
  bool ok = true;
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) {
      ok = !std::ferror(f);
      break;
    }
    // Exactly maxBytes is still accepted; the first chunk that passes it ends the read.
    if (out->size() + n > maxBytes) {
      ok = false;
      break;
    }
    out->append(chunk, n);
  }
  std::fclose(f);
  if (!ok || out->empty()) {
    out->clear();
    return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  // The separator is kept: "C:\a\b.txt" gives "C:\a\", "C:b.txt" gives "C:", and a bare name gives
  // an empty string.
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}
