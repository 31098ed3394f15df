/*
 * Turns the 32 raw digest bytes into text, and checks or compares such texts without platform
 * calls or shared state. The comparison does not test that the characters are hexadecimal;
 * IsSha256Text does that.
 */
#include "updater/transfer/Sha256.h"

namespace patchling {

namespace {

char FoldAsciiCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

void FormatSha256Text(const unsigned char digest[32], char text[65]) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 32; ++i) {
    // High half first: byte 0x3A puts '3' at text[2 * i] and 'A' right after it.
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  text[64] = '\0';
}

bool IsSha256Text(const char* text, size_t length) {
  // With the length fixed here, the loop reads at most 64 characters and needs no terminator.
  if (text == nullptr || length != kSha256Digits) return false;
  for (size_t i = 0; i < length; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return true;
}

bool Sha256TextsMatch(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (size_t i = 0; i < kSha256Digits; ++i) {
    // Stopping at the first terminator also keeps us from reading past a short text.
    if (a[i] == '\0' || b[i] == '\0') return false;
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

}  // namespace patchling
