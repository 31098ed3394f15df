/*
 * Loads, makes and uses RSA keys through OpenSSL. PrivateKey::Load fills key_, which Sign, Verify
 * and PublicPem then work with; until a Load succeeds they fail or return an empty text.
 * GenerateKeyPair stands apart from that class: it builds both PEM texts in memory and only then
 * writes them to disk. Both ways of checking a signature end in VerifyWithKey. OpenSSL reports
 * failures through an error queue, so OpenSslReason and VerifyWithKey empty it to keep old entries
 * out of later messages.
 */
#include "tools/publisher/Signing.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "updater/transfer/Sha256.h"

namespace patchling {

namespace {

// Reports the oldest queued error, usually the nearest to the cause, and drops the rest so that
// the next failure does not pick them up.
std::string OpenSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Frees a BIO on every way out of a function, so early returns need no cleanup of their own.
struct BioCloser {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using UniqueBio = std::unique_ptr<BIO, BioCloser>;

struct KeyCloser {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using UniqueKey = std::unique_ptr<EVP_PKEY, KeyCloser>;

struct DigestContextCloser {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using UniqueDigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextCloser>;

// Refuses to prompt for a pass phrase.
int NoPassphrase(char*, int, int, void*) { return -1; }

bool VerifyWithKey(EVP_PKEY* key, const std::string& data, const std::vector<unsigned char>& signature) {
  UniqueDigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1) {
    ERR_clear_error();
    return false;
  }
  // The result is 1 for a match, 0 for a mismatch and may be negative for other errors, so it must
  // be compared with 1 and not tested as a boolean.
  const int result = EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                      reinterpret_cast<const unsigned char*>(data.data()), data.size());
  ERR_clear_error();
  return result == 1;
}

// Creates a new file (never an existing one) with the given permissions and writes
// the PEM text into it.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode, std::string& error) {
  // O_EXCL makes the existence check and the creation one step, so a file that appears after
  // GenerateKeyPair has looked still is not overwritten. The umask can narrow the mode further.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  // A write may take only part of the text: if 1000 of 2500 bytes go out, the next round starts at
  // offset 1000 with 1500 left. An interrupted call is repeated.
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before close and unlink, which could change errno.
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so the file counts as written only
  // after this succeeds.
  if (close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(path.c_str());
    return false;
  }
  return true;
}

// Copies the text, because the pointer belongs to the BIO and dies with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

}  // namespace

PrivateKey::PrivateKey() = default;

PrivateKey::~PrivateKey() { EVP_PKEY_free(key_); }

bool PrivateKey::Load(const std::string& path, std::string& error) {
  // The old key goes first, so a failed Load leaves the object without a key, not with the
  // previous one.
  EVP_PKEY_free(key_);
  key_ = nullptr;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read the private key " + path + ": " + std::strerror(errno);
    return false;
  }
  // Without a callback of its own, OpenSSL would ask for the pass phrase on the terminal.
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, NoPassphrase, nullptr);
  std::fclose(file);
  if (!key) {
    error = path + " holds no unencrypted PEM private key (" + OpenSslReason() + ")";
    return false;
  }
  // Owns the key during the checks below, so a refused one is freed; release() hands it to key_ at
  // the end.
  UniqueKey owned(key);
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    error = path + " is not an RSA key";
    return false;
  }
  const int bits = EVP_PKEY_get_bits(key);
  if (bits < kMinKeyBits || bits > kMaxKeyBits) {
    error = path + " is an RSA key of " + std::to_string(bits) + " bits; use " +
            std::to_string(kMinKeyBits) + " to " + std::to_string(kMaxKeyBits);
    return false;
  }
  key_ = owned.release();
  return true;
}

bool PrivateKey::Sign(const std::string& data, std::vector<unsigned char>& signature,
                      std::string& error) const {
  // OpenSSL is asked twice: with a null buffer it only tells the size needed, then it signs into a
  // buffer of that size. A 3072-bit key gives 3072 / 8 = 384 bytes.
  signature.clear();
  UniqueDigestContext context(EVP_MD_CTX_new());
  size_t size = 0;
  // RSA keys sign with PKCS#1 v1.5 padding unless told otherwise.
  if (!key_ || !context ||
      EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &size,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    error = "cannot sign: " + OpenSslReason();
    return false;
  }
  signature.resize(size);
  if (EVP_DigestSign(context.get(), signature.data(), &size,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    signature.clear();
    error = "cannot sign: " + OpenSslReason();
    return false;
  }
  // The first size is an upper limit; the second call sets the real length.
  signature.resize(size);
  return true;
}

bool PrivateKey::Verify(const std::string& data, const std::vector<unsigned char>& signature) const {
  return key_ && VerifyWithKey(key_, data, signature);
}

std::string PrivateKey::PublicPem() const {
  UniqueBio bio(BIO_new(BIO_s_mem()));
  if (!key_ || !bio || PEM_write_bio_PUBKEY(bio.get(), key_) != 1) {
    ERR_clear_error();
    return std::string();
  }
  return BioText(bio.get());
}

bool GenerateKeyPair(const std::string& privatePath, const std::string& publicPath, int bits,
                     std::string& error) {
  if (privatePath == publicPath) {
    error = "the private and the public key need two different files";
    return false;
  }
  // Both paths are checked before the slow key generation, so a name already taken fails early and
  // leaves no file behind.
  for (const std::string& path : {privatePath, publicPath}) {
    if (access(path.c_str(), F_OK) == 0) {
      error = path + " exists already; keys are never overwritten";
      return false;
    }
  }

  // The size travels as a variable argument that OpenSSL reads as size_t; a plain int could be
  // read wrongly.
  UniqueKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
  UniqueBio privateText(BIO_new(BIO_s_mem()));
  UniqueBio publicText(BIO_new(BIO_s_mem()));
  if (!key || !privateText || !publicText ||
      PEM_write_bio_PrivateKey(privateText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(publicText.get(), key.get()) != 1) {
    error = "cannot make an RSA key: " + OpenSslReason();
    return false;
  }

  // The private key is created with mode 0600 from the start, so it is at no time readable by
  // others. If the public file fails, the private one is removed again.
  if (!WriteNewFile(privatePath, BioText(privateText.get()), 0600, error)) return false;
  if (!WriteNewFile(publicPath, BioText(publicText.get()), 0644, error)) {
    unlink(privatePath.c_str());
    return false;
  }
  return true;
}

bool VerifyWithPublicPem(const std::string& publicPem, const std::string& data,
                         const std::vector<unsigned char>& signature) {
  // The BIO reads publicPem in place without a copy, so the string must outlive it.
  UniqueBio bio(BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())));
  if (!bio) return false;
  UniqueKey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr));
  if (!key) {
    ERR_clear_error();
    return false;
  }
  return VerifyWithKey(key.get(), data, signature);
}

std::string Sha256Text(const void* data, size_t size) {
  // SHA-256 gives 32 bytes, two hexadecimal digits each: 64 characters and a terminating zero fill
  // text. A failed digest returns an empty string.
  unsigned char digest[32];
  unsigned int digestSize = 0;
  if (EVP_Digest(data, size, digest, &digestSize, EVP_sha256(), nullptr) != 1 || digestSize != 32)
    return std::string();
  char text[65];
  FormatSha256Text(digest, text);
  return text;
}

}  // namespace patchling
