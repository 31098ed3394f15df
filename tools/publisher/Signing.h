// The publisher's keys, SHA-256 and RSA signatures, with OpenSSL.
//
// Signatures are RSA PKCS#1 v1.5 over SHA-256, written big-endian as OpenSSL makes
// them; Patchling reverses them for CryptoAPI.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;

namespace patchling {

// Key sizes the publisher accepts: CryptoAPI handles them all, and Patchling reads
// signatures up to kMaxSignatureBytes (8192 bits).
constexpr int kKeyBits = 3072;
constexpr int kMinKeyBits = 2048;
constexpr int kMaxKeyBits = 8192;

class PrivateKey {
public:
  PrivateKey();
  ~PrivateKey();
  PrivateKey(const PrivateKey&) = delete;
  PrivateKey& operator=(const PrivateKey&) = delete;

  // Reads an unencrypted PEM RSA private key. An encrypted key is refused rather than
  // asked for its pass phrase: the tool must be able to run unattended.
  bool Load(const std::string& path, std::string& error);

  // Signs data; false with a reason when OpenSSL fails.
  bool Sign(const std::string& data, std::vector<unsigned char>& signature, std::string& error) const;
  // Checks a signature with the public half of this key.
  bool Verify(const std::string& data, const std::vector<unsigned char>& signature) const;
  // The public half as PEM (SubjectPublicKeyInfo).
  std::string PublicPem() const;

private:
  evp_pkey_st* key_ = nullptr;
};

// Writes a new RSA key pair: the private key (PKCS#8 PEM, readable by its owner only)
// and the public key (SubjectPublicKeyInfo PEM, the one Patchling is built with).
// Never overwrites an existing file; on failure nothing of the pair is left.
bool GenerateKeyPair(const std::string& privatePath, const std::string& publicPath, int bits,
                     std::string& error);

// True when `signature` over `data` verifies with the PEM public key text.
bool VerifyWithPublicPem(const std::string& publicPem, const std::string& data,
                         const std::vector<unsigned char>& signature);

// 64 uppercase hexadecimal digits, as manifests carry them.
std::string Sha256Text(const void* data, size_t size);

}  // namespace patchling
