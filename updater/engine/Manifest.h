// The update manifest: the framed release notes and one section per offered file,
// as the server sends it, and the same format written for the publisher tool.
//
// Everything here reads bytes already received and never writes into them, so it
// runs on any system; deciding which entries are out of date needs the installed
// files and is done by the check flow.
//
// The body is ANSI text: it ends at its first zero byte or after `length` bytes,
// whichever comes first. Nothing is read past either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "updater/engine/Places.h"

namespace patchling {

// The parts of a framed manifest. All pointers point into the body.
struct ManifestLayout {
  const char* description = nullptr;  // release notes, without the line end before the closing frame
  size_t descriptionLength = 0;
  const char* gap = nullptr;  // from the closing frame to the first "[Item]\r\n" (or the end)
  size_t gapLength = 0;
  // Each section's text, from just after its "[Item]\r\n" to the next one or the end.
  std::vector<std::pair<const char*, size_t>> sections;
};

// Splits a body that begins with `marker` (the flavour marker, compared byte for byte)
// and holds it a second time further on. False when either marker is missing: the
// body is then not a manifest of this flavour and offers nothing.
bool SplitManifest(const char* body, size_t length, const char* marker, ManifestLayout& layout);

constexpr size_t kMd5TextLength = 32;
constexpr size_t kSha256TextLength = 64;

// One section, read but not yet judged.
struct ManifestItem {
  // The "File=" value; empty when the key is missing, its value is empty, or the value
  // is too long to form any path (kPathSize characters or more).
  char file[kPathSize] = {};
  // Whether the section names a file at all: "File=" with a non-empty value, even
  // one too long to keep. A section that names a file the check cannot accept fails
  // the whole check; one that names none is ignored.
  bool fileGiven = false;
  // The 32 bytes after "MD5=", taken as they stand: a shorter value brings the bytes
  // after it along (such a digest never matches), and where the section ends first
  // the rest is zero. Empty when the key is missing.
  char md5[kMd5TextLength + 1] = {};
  int32_t size = 0;     // "Size="
  int64_t version = 0;  // "Version=a.b.c.d", packed
  // The "SHA256=" value when it is exactly 64 hexadecimal digits; empty otherwise,
  // so a malformed value counts as none.
  char sha256[kSha256TextLength + 1] = {};
  std::vector<std::string> comments;  // every "Comment=" value, in order
};

// Reads the keys of one section (text as SplitManifest gives it). Each key is found
// at its first occurrence anywhere in the section; each value runs to the next "\r\n"
// or to the end of the section. True when the section has a usable File value text
// (see ManifestItem::file); whether it is acceptable is IsAcceptedFileValue's call.
bool ReadManifestItem(const char* section, size_t length, ManifestItem& item);

// False for a File value that could make Patchling touch anything outside its own
// folders, or that Windows would read differently from what it says:
//  - empty, absolute ("X:", a leading "\" or "/", "\\server"), or holding ":" anywhere
//    (drive letters, alternate data streams);
//  - an empty segment ("a//b", a trailing separator), or a segment ending in "." or
//    " ": Windows drops trailing dots and spaces, which turns ".. " or "..." into
//    ".." and "a." into "a"; this also refuses every "." and ".." segment;
//  - a reserved device name as any segment's base name (before the first ".", trailing
//    spaces dropped), ignoring case: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9,
//    LPT0-LPT9 and COM/LPT with a superscript 1, 2 or 3;
//  - a control character (below 0x20) or one of < > " | ? *, which no Windows file
//    name holds ("?" and "*" are wildcards, and a control character would also end
//    up in the request line).
// Separators are "/" and "\" byte by byte; in a double-byte code page a trail byte
// 0x5C only splits a segment here that Windows keeps whole, so this never accepts
// what Windows would split.
bool IsSafeFileValue(const char* value);

// The lengths of the texts that a File value is joined to.
struct ManifestPlaces {
  size_t serverBaseLength = 0;   // Server setting, e.g. "http://host/patchling/"
  size_t flavourWordLength = 0;  // "rsm" or "dvd"
  size_t programFolderLength = 0;
};

constexpr size_t kAddressMaxLength = 255;

// The largest file an update may carry (1 GiB): a larger Size fails the check, so a
// hostile answer cannot make Patchling commit gigabytes of memory before failing.
constexpr int32_t kLargestUpdateFile = 1 << 30;

// Whether a Size value can be downloaded: 1 to kLargestUpdateFile bytes (empty files
// cannot be staged, the publisher leaves them out).
bool IsAcceptedFileSize(int32_t size);
constexpr size_t kPathMaxLength = kPathSize - 1;

// Whether a value of `valueLength` characters fits the entry's address (base + word +
// "/" + value, at most 255), its installed path (folder + "\" + value) and its staged
// path (folder + "\" + word + "\" + value), both at most 259.
bool FileValueFits(size_t valueLength, const ManifestPlaces& places);

// Non-empty, safe and fitting: an entry whose File value fails this is discarded like
// one without a File value.
bool IsAcceptedFileValue(const char* value, const ManifestPlaces& places);

// The release-notes text: the description and "\r\n", then every comment of the kept
// items as a numbered line "n. comment\r\n", numbered from 1 across all items.
std::string BuildReleaseNotes(const char* description, size_t length,
                              const std::vector<const ManifestItem*>& keptItems);

// The manifest for these items: marker, description, "\r\n", marker, `gapLine` as it is
// (end it with "\r\n"), then per item "[Item]\r\n" and its File, MD5 (when given),
// SHA256 (when given), Size, Version (a.b.c.d, each part 0 to 65535) and Comment lines.
// Empty when the File value is not safe, a digest is not hexadecimal of its length, or
// the text would not read back (SplitManifest, ReadManifestItem) to exactly this
// description, gap and items: a line break or zero byte inside a value, the marker
// inside the description, "[Item]\r\n" inside the gap line, a key inside a value that
// the reader would find before the key's own line, and the like.
std::string WriteManifest(const char* marker, const std::string& description,
                          const std::vector<ManifestItem>& items, const std::string& gapLine);

}  // namespace patchling
