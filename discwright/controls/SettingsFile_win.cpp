// Atomic replacement of a settings file on Windows, with kernel32 alone (so the library's
// last save can run late in its unload): the temporary file is written and flushed, its
// byte count checked, and moved over the old file, the move reaching the disk before the
// call returns.
#include <windows.h>

#include <string>

#include "discwright/controls/SettingsFile.h"

bool WriteFileAtomically(const char* path, const char* data, size_t size) {
  if (!path || !*path || (!data && size) || size > 0x7FFFFFFF) return false;
  std::string tmp = std::string(path) + ".tmp";
  HANDLE file = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) &&
                          written == size);
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(tmp.c_str());
  return ok;
}
