#include <windows.h>

#include <vector>

#include "updater/framework/Handle.h"
#include "updater/transfer/Md5.h"

namespace patchling {

bool Md5FileHex(const char* path, char digest[33]) {
  digest[0] = '\0';
  if (path == nullptr) return false;

  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;

  // Read in pieces through one buffer rather than the whole file at once: the digest
  // is the same, and a staged file of many megabytes costs no fresh memory (whose
  // first touch is what a whole-file read spends most of its time on).
  std::vector<unsigned char> piece(1 << 20);
  Md5Context context;
  Md5Init(context);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &read, nullptr)) {
      return false;
    }
    if (read == 0) break;
    Md5Update(context, piece.data(), read);
  }
  Md5FinalHex(context, digest);
  return true;
}

}  // namespace patchling
