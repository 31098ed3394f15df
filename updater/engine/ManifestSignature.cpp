/*
 * Finds keyed lines in a manifest's gap, and reads, writes and cuts out the signature line.
 * FindGapLine does the search for both the signature and the expiry line; FindManifestSignature
 * decodes the value it locates and records where the line lies. SignedContent then needs that
 * record together with the same body, because the positions are offsets into it. The base64 pair
 * and FormatSignatureLine serve the writing side with the same spelling the reader accepts.
 */
#include "updater/engine/ManifestSignature.h"

#include <cstdint>
#include <cstring>

namespace patchling {

const char kSignatureKey[] = "Signature=";

namespace {

// Indexed by 6-bit value; Base64Value is its inverse and must keep the same order.
const char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 digit, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Offset of the first "\r\n" in [from, end), or `end`.
size_t FindLineEnd(const char* body, size_t from, size_t end) {
  // Both characters must lie before `end`; a lone "\r" or "\n" stays part of the value.
  for (size_t i = from; i + 1 < end; ++i) {
    if (body[i] == '\r' && body[i + 1] == '\n') return i;
  }
  return end;
}

}  // namespace

// The layout must point into this same body. A gap outside it counts as no line. With several
// matches, count tells how many there are and the offsets describe the first.
GapLine FindGapLine(const char* body, size_t length, const ManifestLayout& layout, const char* key) {
  GapLine found;
  if (body == nullptr || key == nullptr || layout.gap == nullptr || layout.gap < body) return found;
  const size_t gapStart = static_cast<size_t>(layout.gap - body);
  // Comparing with length - gapStart, after gapStart is known to fit, avoids a sum that could
  // wrap.
  if (gapStart > length || layout.gapLength > length - gapStart) return found;
  const size_t gapEnd = gapStart + layout.gapLength;
  const size_t keyLength = std::strlen(key);

  for (size_t p = gapStart; p + keyLength <= gapEnd; ++p) {
    // The gap's first byte counts as a line start, and testing it first keeps body[p - 1] from
    // being read before the body.
    const bool atLineStart = p == gapStart || body[p - 1] == '\n';
    if (atLineStart && std::memcmp(body + p, key, keyLength) == 0) {
      if (++found.count == 1) found.lineStart = p;
    }
  }
  if (found.count == 0) return found;
  found.valueStart = found.lineStart + keyLength;
  found.valueEnd = FindLineEnd(body, found.valueStart, gapEnd);
  // A "\r\n" found inside the gap starts at gapEnd - 2 at the latest, so gapEnd can only mean that
  // none was found.
  found.ended = found.valueEnd != gapEnd;
  return found;
}

SignatureStatus FindManifestSignature(const char* body, size_t length, const ManifestLayout& layout,
                                      ManifestSignature& signature) {
  const GapLine line = FindGapLine(body, length, layout, kSignatureKey);
  if (line.count == 0) return SignatureStatus::Missing;
  if (line.count > 1) return SignatureStatus::Duplicate;
  if (!line.ended) return SignatureStatus::Malformed;
  const size_t lineStart = line.lineStart;
  const size_t valueStart = line.valueStart;
  const size_t valueEnd = line.valueEnd;

  // Decoded into a local, so the caller's signature stays unchanged unless the result is Found.
  ManifestSignature read;
  if (!DecodeBase64(body + valueStart, valueEnd - valueStart, read.bytes, sizeof read.bytes,
                    &read.size)) {
    return SignatureStatus::Malformed;
  }
  read.lineStart = lineStart;
  // Takes in the "\r\n", which the `ended` check has shown to lie inside the gap.
  read.lineEnd = valueEnd + 2;
  signature = read;
  return SignatureStatus::Found;
}

// The body without its signature line, line end included: with lineStart 100, lineEnd 150 and
// length 400, bytes 0-99 and 150-399 remain. Offsets that do not fit the body give an empty
// string.
std::string SignedContent(const char* body, size_t length, const ManifestSignature& signature) {
  if (body == nullptr || signature.lineStart > signature.lineEnd || signature.lineEnd > length)
    return std::string();
  std::string content(body, signature.lineStart);
  content.append(body + signature.lineEnd, length - signature.lineEnd);
  return content;
}

// On failure size is 0, though `out` may already hold some decoded bytes.
bool DecodeBase64(const char* text, size_t length, unsigned char* out, size_t capacity,
                  size_t* size) {
  *size = 0;
  if (text == nullptr || length == 0 || length % 4 != 0) return false;

  size_t padding = 0;
  // At least four characters are present here, so length - 2 is valid.
  if (text[length - 1] == '=') padding = text[length - 2] == '=' ? 2 : 1;
  const size_t decoded = length / 4 * 3 - padding;
  if (decoded > capacity) return false;

  size_t written = 0;
  for (size_t group = 0; group < length; group += 4) {
    const bool last = group + 4 == length;
    // Only the final group may be short. "QQ==" has two digits, bits 0x410000 and one byte, 0x41;
    // "QR==" leaves 0x1000 in the low bits and is refused.
    const size_t digits = last ? 4 - padding : 4;
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
      int value = 0;
      if (i < digits) {
        value = Base64Value(text[group + i]);
        if (value < 0) return false;  // junk, or "=" before the end
      }
      bits = (bits << 6) | static_cast<uint32_t>(value);
    }
    // Padding leaves bits that belong to no byte; a canonical encoder writes them as
    // zero, and accepting others would give one signature many spellings.
    if (padding == 1 && last && (bits & 0xFF) != 0) return false;
    if (padding == 2 && last && (bits & 0xFFFF) != 0) return false;
    const size_t bytes = digits - 1;
    for (size_t i = 0; i < bytes; ++i) out[written++] = static_cast<unsigned char>(bits >> (16 - 8 * i));
  }
  *size = written;
  return true;
}

// Empty data gives empty text, which DecodeBase64 refuses; 64 bytes give 88 characters.
std::string EncodeBase64(const unsigned char* data, size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const size_t take = size - i < 3 ? size - i : 3;
    uint32_t bits = static_cast<uint32_t>(data[i]) << 16;
    if (take > 1) bits |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (take > 2) bits |= data[i + 2];
    text += kBase64Digits[(bits >> 18) & 63];
    text += kBase64Digits[(bits >> 12) & 63];
    text += take > 1 ? kBase64Digits[(bits >> 6) & 63] : '=';
    text += take > 2 ? kBase64Digits[bits & 63] : '=';
  }
  return text;
}

std::string FormatSignatureLine(const unsigned char* signature, size_t size) {
  return kSignatureKey + EncodeBase64(signature, size) + "\r\n";
}

// A missing and a malformed digest both read as empty, so either one fails the manifest. A
// manifest without sections passes.
bool AllSectionsCarrySha256(const ManifestLayout& layout) {
  for (const auto& section : layout.sections) {
    // A new item for each section, so no digest carries over from the one before.
    ManifestItem item;
    ReadManifestItem(section.first, section.second, item);
    if (item.sha256[0] == '\0') return false;
  }
  return true;
}

}  // namespace patchling
