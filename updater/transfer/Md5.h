// MD5 digest (RFC 1321) and the digest text that update files are verified with.
//
// The digest text is 32 uppercase hexadecimal digits, the 16 digest bytes in their
// standard order. Manifests may give the digest in either case, so texts are compared
// with DigestTextsMatch, never with strcmp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace patchling {

// Incremental MD5 state. Md5Hex covers the common case (a whole buffer in one call);
// the context is for callers that see the data in pieces.
struct Md5Context {
  uint32_t state[4];      // chaining words A, B, C, D
  uint64_t byteCount;     // bytes hashed so far
  unsigned char block[64];
  uint32_t blockFill;     // bytes waiting in block (0..63)
};

void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const void* data, size_t length);
// Pads, writes the 16 digest bytes and initialises the context again for reuse.
void Md5Final(Md5Context& context, unsigned char digest[16]);

// Writes the 32-digit uppercase digest text of a byte range, terminated: digest[32] == 0.
void Md5Hex(const void* data, size_t length, char digest[33]);
// Finishes a context into the digest text (and re-initialises it, as Md5Final does).
void Md5FinalHex(Md5Context& context, char digest[33]);

// True when the first 32 characters of both texts are equal without regard to ASCII
// case. Either text may be a 32-character field without terminator. A text that ends
// (NUL) within its first 32 characters matches nothing, so an empty digest text (an
// unreadable file, a manifest entry without digest) never counts as a match.
bool DigestTextsMatch(const char* a, const char* b);

#ifdef _WIN32
// Digest text of a whole file. A file that cannot be opened or read
// gives an empty text (digest[0] == 0) and false.
bool Md5FileHex(const char* path, char digest[33]);
#endif

}  // namespace patchling
