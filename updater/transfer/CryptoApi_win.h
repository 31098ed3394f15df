// Owners for the CryptoAPI handles used to hash update files and check the manifest
// signature: non-copyable, released in the destructor.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstddef>

// A verify-only context of the RSA and AES provider: the one type that offers both
// SHA-256 and RSA signature checks. No key container is opened.
class CryptProvider {
public:
  CryptProvider() {
    if (!CryptAcquireContextA(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
      provider_ = 0;
  }
  ~CryptProvider() {
    if (provider_) CryptReleaseContext(provider_, 0);
  }
  CryptProvider(const CryptProvider&) = delete;
  CryptProvider& operator=(const CryptProvider&) = delete;

  bool IsValid() const { return provider_ != 0; }
  HCRYPTPROV Get() const { return provider_; }

private:
  HCRYPTPROV provider_ = 0;
};

class CryptHash {
public:
  CryptHash(const CryptProvider& provider, ALG_ID algorithm) {
    if (!provider.IsValid() || !CryptCreateHash(provider.Get(), algorithm, 0, 0, &hash_))
      hash_ = 0;
  }
  ~CryptHash() {
    if (hash_) CryptDestroyHash(hash_);
  }
  CryptHash(const CryptHash&) = delete;
  CryptHash& operator=(const CryptHash&) = delete;

  bool IsValid() const { return hash_ != 0; }
  HCRYPTHASH Get() const { return hash_; }

  // CryptHashData takes a DWORD length; larger ranges go in pieces.
  bool Add(const void* data, size_t length) {
    if (!hash_) return false;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    do {
      const DWORD piece = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
      if (!CryptHashData(hash_, bytes, piece, 0)) return false;
      bytes += piece;
      length -= piece;
    } while (length != 0);
    return true;
  }

private:
  HCRYPTHASH hash_ = 0;
};

class CryptKey {
public:
  CryptKey() = default;
  ~CryptKey() {
    if (key_) CryptDestroyKey(key_);
  }
  CryptKey(const CryptKey&) = delete;
  CryptKey& operator=(const CryptKey&) = delete;

  HCRYPTKEY* Receive() { return &key_; }
  HCRYPTKEY Get() const { return key_; }

private:
  HCRYPTKEY key_ = 0;
};

// Memory that CryptoAPI allocated for us with LocalAlloc (CRYPT_DECODE_ALLOC_FLAG).
class LocalMemory {
public:
  LocalMemory() = default;
  ~LocalMemory() {
    if (memory_) LocalFree(memory_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

  void** Receive() { return &memory_; }
  void* Get() const { return memory_; }

private:
  void* memory_ = nullptr;
};
