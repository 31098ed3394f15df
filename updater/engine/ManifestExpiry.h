// An expiry time signed into a manifest, so that an old signed manifest served again
// (by an attacker or a stale mirror) stops being believed: users would otherwise
// never hear of a later release. The publisher puts one line into the gap, beside the
// signature line and covered by the signature:
//
//   "Expires=" YYYY "-" MM "-" DD "T" hh ":" mm ":" ss "Z" "\r\n"     (UTC)
//
// The line counts when it begins at a line start inside the gap and its "\r\n" also
// lies there, as the signature line does. Only a Patchling with a key looks at it;
// a manifest without the line never expires. Windows-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "updater/engine/Manifest.h"

namespace patchling {

extern const char kExpiresKey[];  // "Expires="

enum class ExpiryStatus {
  None,       // no expiry line in the gap
  Found,      // exactly one well-formed line
  Malformed,  // two lines, one not ended inside the gap, or a value that is no time
};

// Seconds since 1970-01-01 00:00:00 UTC of a calendar time (proleptic Gregorian).
int64_t SecondsSinceEpoch(int year, int month, int day, int hour, int minute, int second);

// Reads "YYYY-MM-DDThh:mm:ssZ" exactly (years 1970 to 9999, real dates and times).
bool ParseExpiryTime(const char* text, size_t length, int64_t& seconds);

// "Expires=<time>\r\n" for a time in seconds since 1970 (UTC).
std::string FormatExpiryLine(int64_t seconds);

// Looks for the expiry line in the gap of a split body.
ExpiryStatus FindManifestExpiry(const char* body, size_t length, const ManifestLayout& layout,
                                int64_t& expiresAt);

}  // namespace patchling
