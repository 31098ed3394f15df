#include <windows.h>

#include "editor/media/ffmpeg/CanonicalPath.h"

#include "editor/media/core/ProjectFile.h"

namespace media {

std::string CanonicalPath(const std::string& path) {
  // The full name, then the long form of every part (a short 8.3 name and its long name
  // are one file); LexicalPath unifies separators and case.
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return LexicalPath(path, std::string());
  char longName[MAX_PATH];
  n = GetLongPathNameA(full, longName, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return LexicalPath(full, std::string());
  return LexicalPath(longName, std::string());
}

}  // namespace media
