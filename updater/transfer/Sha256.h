// SHA-256 digest text: the stronger digest that signed manifests give for every file,
// checked in addition to MD5.
//
// The text is 64 uppercase hexadecimal digits, the 32 digest bytes in their standard
// order. Manifests may give it in either case, so texts are compared with
// Sha256TextsMatch, never with strcmp.
#pragma once

#include <cstddef>

namespace patchling {

// Digits in a SHA-256 text (a buffer for one holds this plus the terminator).
constexpr size_t kSha256Digits = 64;

// Writes the 64-digit uppercase text of a 32-byte digest, terminated: text[64] == 0.
void FormatSha256Text(const unsigned char digest[32], char text[65]);

// True when `text` is exactly `length` == 64 hexadecimal digits, either case.
bool IsSha256Text(const char* text, size_t length);

// True when the first 64 characters of both texts are equal without regard to ASCII
// case. Either text may be a 64-character field without terminator. A text that ends
// (NUL) within its first 64 characters matches nothing, so an empty text (an unreadable
// file, an entry without SHA256=) never counts as a match.
bool Sha256TextsMatch(const char* a, const char* b);

#ifdef _WIN32
// SHA-256 text of a byte range, computed with CryptoAPI (CALG_SHA_256). False with an
// empty text (digest[0] == 0) when the provider is not available.
bool Sha256Hex(const void* data, size_t length, char digest[65]);

// SHA-256 text of a whole file, read in pieces. A file that cannot be opened or read
// gives an empty text and false.
bool Sha256FileHex(const char* path, char digest[65]);
#endif

}  // namespace patchling
