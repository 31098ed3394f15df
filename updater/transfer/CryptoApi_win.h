// Owners for the CryptoAPI handles used to hash update files and check the manifest
// signature, on the one owner template (framework/Handle.h).
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstddef>

#include "updater/framework/Handle.h"

namespace patchling {

namespace ownership {

struct CryptProviderTraits {
  using Type = HCRYPTPROV;
  static Type None() { return 0; }
  static bool Valid(Type value) { return value != 0; }
  static void Release(Type value) { CryptReleaseContext(value, 0); }
};

struct CryptHashTraits {
  using Type = HCRYPTHASH;
  static Type None() { return 0; }
  static bool Valid(Type value) { return value != 0; }
  static void Release(Type value) { CryptDestroyHash(value); }
};

struct CryptKeyTraits {
  using Type = HCRYPTKEY;
  static Type None() { return 0; }
  static bool Valid(Type value) { return value != 0; }
  static void Release(Type value) { CryptDestroyKey(value); }
};

}  // namespace ownership

using UniqueCryptProvider = ownership::UniqueOwner<ownership::CryptProviderTraits>;
using UniqueCryptHash = ownership::UniqueOwner<ownership::CryptHashTraits>;
using UniqueCryptKey = ownership::UniqueOwner<ownership::CryptKeyTraits>;

// A verify-only context of the RSA and AES provider: the one type that offers both
// SHA-256 and RSA signature checks. No key container is opened.
class CryptProvider : public UniqueCryptProvider {
public:
  CryptProvider() {
    if (!CryptAcquireContextA(Receive(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
      Detach();  // a failed call leaves nothing to release
    }
  }
};

// A hash object of `algorithm` in the provider (nothing when the provider has none).
class CryptHash : public UniqueCryptHash {
public:
  CryptHash(const CryptProvider& provider, ALG_ID algorithm) {
    if (!provider.IsValid() || !CryptCreateHash(provider.Get(), algorithm, 0, 0, Receive())) {
      Detach();
    }
  }

  // CryptHashData takes a DWORD length; larger ranges go in pieces.
  bool Add(const void* data, size_t length) {
    if (!IsValid()) return false;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    do {
      const DWORD piece = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
      if (!CryptHashData(Get(), bytes, piece, 0)) return false;
      bytes += piece;
      length -= piece;
    } while (length != 0);
    return true;
  }
};

// A key imported into a provider (CryptImportPublicKeyInfo hands it out through
// Receive()).
using CryptKey = UniqueCryptKey;

// Memory that CryptoAPI allocated for us with LocalAlloc (CRYPT_DECODE_ALLOC_FLAG).
using LocalMemory = UniqueLocalMemory;

}  // namespace patchling
