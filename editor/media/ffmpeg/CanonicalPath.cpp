#include "editor/media/ffmpeg/CanonicalPath.h"

#include <climits>
#include <cstdlib>

#include "editor/media/core/ProjectFile.h"

namespace media {

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath follows links, so two names of one file compare equal.
  if (realpath(path.c_str(), resolved)) return resolved;
  return LexicalPath(path, std::string());
}

}  // namespace media
