#include "discwright/controls/SettingsFile.h"

#include <cstdio>
#include <cstring>

// Moves tmp over path, replacing it; defined per platform.
bool MoveFileOver(const char* tmp, const char* path);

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

bool WriteFileAtomically(const char* path, const char* data, size_t size) {
  if (!path || !*path || (!data && size)) return false;
  std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = MoveFileOver(tmp.c_str(), path);
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

std::string FolderOf(const std::string& path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}
