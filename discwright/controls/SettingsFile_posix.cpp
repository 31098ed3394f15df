// Atomic replacement of a settings file outside Windows (native builds and tests).
#include <cstdio>
#include <string>

#include "discwright/controls/SettingsFile.h"

bool WriteFileAtomically(const char* path, const char* data, size_t size) {
  if (!path || !*path || (!data && size)) return false;
  std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), path) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}
