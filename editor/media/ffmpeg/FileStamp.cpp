/*
 * Reads a regular file's size and modification time through stat, folding seconds and nanoseconds
 * into one count of nanoseconds.
 */
#include <sys/stat.h>

#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

bool StampOfFile(const char* path, FileStamp* out) {
  struct stat st;
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out->size = static_cast<int64_t>(st.st_size);
  out->written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace media
