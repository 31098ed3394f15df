/*
 * Computes SHA-256 texts through CryptoAPI, for a buffer in memory or a file read in pieces. Both
 * functions empty the digest text first, feed a CryptHash built on a local CryptProvider, and call
 * FinishText only after all data was added, so a failure on the way leaves the text empty.
 */
#include <windows.h>

#include "updater/framework/Handle.h"

#include "updater/transfer/CryptoApi_win.h"
#include "updater/transfer/Sha256.h"

namespace patchling {

namespace {

bool FinishText(CryptHash& hash, char digest[65]) {
  BYTE value[32];
  DWORD valueSize = sizeof value;
  // valueSize goes in as the room in value and comes back as the bytes written; FormatSha256Text
  // reads all 32.
  if (!CryptGetHashParam(hash.Get(), HP_HASHVAL, value, &valueSize, 0) || valueSize != 32)
    return false;
  FormatSha256Text(value, digest);
  return true;
}

}  // namespace

bool Sha256Hex(const void* data, size_t length, char digest[65]) {
  digest[0] = '\0';
  if (data == nullptr && length != 0) return false;
  CryptProvider provider;
  CryptHash hash(provider, CALG_SHA_256);
  if (!hash.IsValid() || !hash.Add(data, length)) return false;
  return FinishText(hash, digest);
}

bool Sha256FileHex(const char* path, char digest[65]) {
  digest[0] = '\0';
  if (path == nullptr) return false;

  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid()) return false;

  CryptProvider provider;
  CryptHash hash(provider, CALG_SHA_256);
  if (!hash.IsValid()) return false;

  // Unlike the MD5 check, this streams: the file is never held whole a second time.
  static const DWORD kPieceSize = 64 * 1024;
  BYTE* piece = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, kPieceSize));
  if (piece == nullptr) return false;
  bool ok = true;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), piece, kPieceSize, &read, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of 0 bytes is the end of the file.
    if (read == 0) break;
    if (!hash.Add(piece, read)) {
      ok = false;
      break;
    }
  }
  // Errors in the loop break out rather than return, so the buffer is freed here either way.
  HeapFree(GetProcessHeap(), 0, piece);
  return ok && FinishText(hash, digest);
}

}  // namespace patchling
