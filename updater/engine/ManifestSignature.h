// The signature of a signed manifest: where it travels and which bytes it covers.
//
// The publisher signs the manifest with its RSA key (PKCS#1 v1.5 over SHA-256) and
// carries the signature in the gap between the closing frame and the first section,
// which every reader of the manifest ignores, as one line:
//
//   "Signature=" <standard base64 of the signature bytes, "=" padded> "\r\n"
//
// The line counts only when it begins at a line start inside the gap (right after the
// closing frame, or right after a "\n" within the gap) and its "\r\n" also lies inside
// the gap. A "Signature=" line anywhere else (in the description, in a section, not at
// a line start) is ordinary signed text, so a manifest whose only such line has been
// moved is unsigned. Two lines in the gap make the manifest unusable.
//
// The signed bytes are the whole body, `length` bytes as served, with exactly that
// line (from its "S" up to and including its "\r\n") removed: body[0, lineStart)
// followed by body[lineEnd, length). That is the manifest exactly as it was before
// the line was put into it.
//
// Windows-free: the checking itself (CryptoAPI) is ManifestTrust_win.
#pragma once

#include <cstddef>
#include <string>

#include "updater/engine/Manifest.h"

namespace patchling {

// "Signature=": the key of the signature line.
extern const char kSignatureKey[];

// RSA keys up to 8192 bits; a longer value is junk, not a signature.
constexpr size_t kMaxSignatureBytes = 1024;
// Base64 text of kMaxSignatureBytes bytes.
constexpr size_t kMaxSignatureTextLength = (kMaxSignatureBytes + 2) / 3 * 4;

enum class SignatureStatus {
  Found,      // exactly one well-formed signature line in the gap
  Missing,    // no signature line in the gap
  Duplicate,  // more than one signature line in the gap
  Malformed,  // the line does not end inside the gap, or its value is not strict
              // base64 of 1 to kMaxSignatureBytes bytes
};

// A signature line found in a body, with the signature bytes decoded.
struct ManifestSignature {
  size_t lineStart = 0;  // offset of "Signature=" in the body
  size_t lineEnd = 0;    // offset just past the line's "\r\n"
  unsigned char bytes[kMaxSignatureBytes] = {};
  size_t size = 0;
};

// A keyed line in the gap ("Signature=", "Expires="): one that begins at a line start
// inside the gap and whose "\r\n" also lies there.
struct GapLine {
  size_t count = 0;       // lines in the gap that begin with the key
  size_t lineStart = 0;   // offset of the first one's key
  size_t valueStart = 0;  // offset just past its key
  size_t valueEnd = 0;    // offset of its "\r\n"
  bool ended = false;     // whether that "\r\n" lies inside the gap
};
GapLine FindGapLine(const char* body, size_t length, const ManifestLayout& layout, const char* key);

// Looks for the signature line in the gap of a body that SplitManifest has split
// (`layout.gap` must point into [body, body + length)). Fills `signature` only when
// the result is Found.
SignatureStatus FindManifestSignature(const char* body, size_t length, const ManifestLayout& layout,
                                      ManifestSignature& signature);

// The signed bytes, as the two ranges to hash one after the other:
// [body, body + signature.lineStart) and [body + signature.lineEnd, body + length).
std::string SignedContent(const char* body, size_t length, const ManifestSignature& signature);

// Strict standard base64 ("A-Z a-z 0-9 + /", "=" padding to a multiple of four
// characters, nothing else: no blanks, no line breaks, no unused bits set). Writes at
// most `capacity` bytes; false (and *size 0) for any other text, an empty one, or one
// that decodes to more than `capacity` bytes.
bool DecodeBase64(const char* text, size_t length, unsigned char* out, size_t capacity,
                  size_t* size);

std::string EncodeBase64(const unsigned char* data, size_t size);

// "Signature=<base64>\r\n": the gap line a publisher hands to WriteManifest.
std::string FormatSignatureLine(const unsigned char* signature, size_t size);

// When a manifest is signed, every section must carry a well-formed "SHA256=" value;
// true when all do (also when there are no sections).
bool AllSectionsCarrySha256(const ManifestLayout& layout);

}  // namespace patchling
