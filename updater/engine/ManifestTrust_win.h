// Whether a manifest may be trusted: its signature checked with CryptoAPI against the
// publisher's public key built into Patchling (build setting PATCHLING_PUBLIC_KEY).
//
// A build without a key trusts every manifest as before. With a key, only a manifest
// whose signature verifies is used, and then every file must also carry and match a
// SHA-256 digest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "updater/engine/Manifest.h"

namespace patchling {

enum class ManifestTrust {
  Unsigned,  // no key built in: the manifest is used as it is, signed or not
  Verified,  // the signature verifies with the built-in key, every section carries
             // a well-formed SHA256= (which the download must then check), and a
             // signed expiry time (Expires=, see ManifestExpiry.h), if any, has not passed
  Refused,   // a key is built in and the signature is missing, malformed or wrong, or a
             // section lacks SHA256=, or its signed expiry time has passed or is
             // malformed; also when the body is no manifest of this flavour
};

// True when this build carries a publisher key (or a test has set one).
bool ManifestKeyBuiltIn();

// Checks a manifest that SplitManifest has split into `layout` (call it also when the
// split failed: the empty layout then refuses with a key, and is Unsigned without).
// `length` is the whole body as received: every byte of it except the signature line
// is signed. Any failure of CryptoAPI (no provider, a key it cannot import) refuses.
ManifestTrust CheckManifestTrust(const char* body, size_t length, const ManifestLayout& layout);

// For tests: use this PEM public key (SubjectPublicKeyInfo) instead of the built-in
// one; nullptr means no key. ResetManifestKeyForTesting goes back to the built-in key.
void SetManifestKeyForTesting(const char* pem);
void ResetManifestKeyForTesting();
// For tests: the time expiry is judged at (seconds since 1970, UTC); 0: the system clock.
void SetManifestClockForTesting(int64_t secondsSince1970);

// The public key this program was built with (PEM), "" for none. Defined once per
// program, in the source that carries its key (BuiltInKey_win.cpp for Patchling).
const char* BuiltInPublicKeyPem();

}  // namespace patchling
