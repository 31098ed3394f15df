/*
 * Reads a file's size and last write time from its attributes; directories are refused.
 */
#include <windows.h>

#include "editor/media/ffmpeg/ClipProbe.h"

namespace media {

bool StampOfFile(const char* path, FileStamp* out) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The high half is widened to 64 bits first, since shifting a 32-bit value by 32 is undefined.
  out->size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  out->written = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                      data.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace media
