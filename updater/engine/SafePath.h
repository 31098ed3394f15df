// Relative names of update files: the one rule that the publisher (which refuses
// what breaks it), the manifest reader (File values) and the installer (staged
// names) all apply, so that whatever the check accepts can also be installed.
// Windows-free.
#pragma once

#include <cstddef>

namespace patchling {

// ASCII letters compared without regard to case, as Windows compares file names
// (bytes above 127 exactly).
bool EqualsIgnoringAsciiCase(const char* text, size_t length, const char* name);
bool StartsWithIgnoringAsciiCase(const char* text, const char* prefix);

// Windows opens a device instead of a file for these names, in any folder and
// whatever extension follows ("nul.txt", "NUL .txt"): CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM0-9 and LPT0-9 (and the superscript digits 1, 2, 3 of code page 1252).
bool IsReservedDeviceName(const char* segment, size_t length);

// Whether a segment has the shape of a generated 8.3 short name ("PATC~XQN.EXE",
// "REELSM~1.DLL"): at most eight characters with a '~' before an optional '.' and at
// most three more. Windows resolves such a name to whichever file holds that alias,
// which may be another file than the one meant.
bool LooksLikeShortAlias(const char* segment, size_t length);

// A path segment that names a file or folder and nothing else: not empty, no
// control characters or any of <>:"/\|?*, not ending in '.' or ' ' (which Windows
// drops, so "." and ".." are out too), not a device.
bool IsSafePathSegment(const char* segment, size_t length);

// Why a relative update name is refused; kNone when it is safe.
enum class NameFault {
  kNone,
  kEmpty,          // no name, or an empty segment (absolute, UNC, "a//b", trailing separator)
  kBadSegment,     // control or reserved characters, a trailing '.' or ' ', "." or ".."
  kDevice,         // a reserved device name as a segment
  kHidden,         // a segment starting with '.': the installer never copies those
  kShortAlias,     // a segment shaped like an 8.3 short name
  kStagingFolder,  // the first segment is a staging folder ("rsm" or "dvd", any case)
  kMarker,         // a segment is the completion marker "@update@.log" (any case)
};

// Checks a relative name whose segments are split at any of `separators` ("/\\"
// for manifest values, "\\" for staged paths).
NameFault CheckUpdateName(const char* path, const char* separators);

// A short English reason for the publisher's messages ("" for kNone).
const char* NameFaultText(NameFault fault);

// CheckUpdateName(path, separators) == NameFault::kNone.
bool IsSafeRelativePath(const char* path, const char* separators);

}  // namespace patchling
