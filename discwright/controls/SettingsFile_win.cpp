// The rename of a settings file on Windows: replaces an existing file, and returns only
// when the move has reached the disk.
#include <windows.h>

bool MoveFileOver(const char* tmp, const char* path) {
  return MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
