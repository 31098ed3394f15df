#include "updater/engine/ManifestTrust_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "updater/engine/ManifestExpiry.h"
#include "updater/engine/ManifestSignature.h"
#include "updater/transfer/CryptoApi_win.h"

namespace patchling {

namespace {

// A PEM public key is well under 2 KiB even for an 8192-bit key.
char g_testKey[4096];
bool g_useTestKey = false;
int64_t g_testClock = 0;  // 0: the system clock

// Seconds since 1970 (UTC), from the system clock unless a test set one.
int64_t CurrentSeconds() {
  if (g_testClock != 0) return g_testClock;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100 ns from 1601; 11644473600 s lie between 1601 and 1970.
  return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
}

const char* ActiveKey() {
  if (g_useTestKey) return g_testKey;
  return BuiltInPublicKeyPem();
}

// Imports the PEM key into the provider. The key is decoded anew for every check;
// a check happens once per run, so nothing is cached.
bool ImportPublicKey(const CryptProvider& provider, const char* pem, CryptKey& key) {
  const DWORD pemLength = static_cast<DWORD>(strnlen(pem, sizeof g_testKey));
  BYTE der[4096];
  DWORD derSize = sizeof der;
  if (!CryptStringToBinaryA(pem, pemLength, CRYPT_STRING_BASE64HEADER, der, &derSize, nullptr,
                            nullptr)) {
    return false;
  }
  LocalMemory info;
  DWORD infoSize = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der, derSize,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, info.Receive(), &infoSize)) {
    return false;
  }
  return CryptImportPublicKeyInfo(provider.Get(), X509_ASN_ENCODING,
                                  static_cast<CERT_PUBLIC_KEY_INFO*>(info.Get()), key.Receive()) != 0;
}

bool VerifySignature(const char* pem, const char* body, size_t length,
                     const ManifestSignature& signature) {
  CryptProvider provider;
  if (!provider.IsValid()) return false;
  CryptKey key;
  if (!ImportPublicKey(provider, pem, key)) return false;

  CryptHash hash(provider, CALG_SHA_256);
  if (!hash.IsValid() || !hash.Add(body, signature.lineStart) ||
      !hash.Add(body + signature.lineEnd, length - signature.lineEnd)) {
    return false;
  }

  // CryptoAPI takes the signature as a little-endian number, OpenSSL (and the
  // publisher) write it big-endian.
  BYTE reversed[kMaxSignatureBytes];
  for (size_t i = 0; i < signature.size; ++i) reversed[i] = signature.bytes[signature.size - 1 - i];
  return CryptVerifySignatureA(hash.Get(), reversed, static_cast<DWORD>(signature.size), key.Get(),
                               nullptr, 0) != 0;
}

}  // namespace

bool ManifestKeyBuiltIn() {
  const char* key = ActiveKey();
  return key != nullptr && key[0] != '\0';
}

ManifestTrust CheckManifestTrust(const char* body, size_t length, const ManifestLayout& layout) {
  if (!ManifestKeyBuiltIn()) return ManifestTrust::Unsigned;
  ManifestSignature signature;
  if (FindManifestSignature(body, length, layout, signature) != SignatureStatus::Found)
    return ManifestTrust::Refused;
  if (!VerifySignature(ActiveKey(), body, length, signature)) return ManifestTrust::Refused;
  // A signed manifest vouches for its files only through their SHA-256 digests; MD5
  // alone can be matched by a forged file.
  if (!AllSectionsCarrySha256(layout)) return ManifestTrust::Refused;
  // A signed expiry that has passed: an old manifest served again, never "up to date".
  int64_t expiresAt = 0;
  switch (FindManifestExpiry(body, length, layout, expiresAt)) {
    case ExpiryStatus::None:
      break;
    case ExpiryStatus::Found:
      if (CurrentSeconds() > expiresAt) return ManifestTrust::Refused;
      break;
    case ExpiryStatus::Malformed:
      return ManifestTrust::Refused;
  }
  return ManifestTrust::Verified;
}

void SetManifestKeyForTesting(const char* pem) {
  g_useTestKey = true;
  g_testKey[0] = '\0';
  if (pem == nullptr) return;
  const size_t length = std::strlen(pem);
  // A key that does not fit is left out whole, so it refuses rather than half-imports.
  if (length >= sizeof g_testKey) {
    std::memcpy(g_testKey, "unusable key", sizeof "unusable key");
    return;
  }
  std::memcpy(g_testKey, pem, length + 1);
}

void ResetManifestKeyForTesting() {
  g_useTestKey = false;
  g_testKey[0] = '\0';
}

void SetManifestClockForTesting(int64_t secondsSince1970) { g_testClock = secondsSince1970; }

}  // namespace patchling
