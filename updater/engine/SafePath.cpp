/*
 * Decides whether a relative name may be used for an update file. CheckUpdateName cuts the name at
 * the separators and hands each segment to CheckSegment, which runs its tests in a fixed order;
 * the first fault found ends the check and is the one reported. Segments are passed as pointer and
 * length because they need not be terminated, so the helpers must not read past the length. No
 * state is kept.
 */
#include "updater/engine/SafePath.h"

#include <cstring>

namespace patchling {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const char* text, size_t length, const char* name) {
  return EqualsIgnoringAsciiCase(text, length, name);
}

// The order decides the reason given: ".." ends in '.' and is kBadSegment, while ".git" gets
// through to kHidden. The staging names matter only in first place, so "rsm/a.dll" is refused and
// "data/rsm/a.dll" is not.
NameFault CheckSegment(const char* segment, size_t length, bool first) {
  if (length == 0) return NameFault::kEmpty;
  if (!IsSafePathSegment(segment, length)) {
    // IsSafePathSegment refuses device names as well, so the device test is repeated to tell the
    // two reasons apart.
    return IsReservedDeviceName(segment, length) ? NameFault::kDevice : NameFault::kBadSegment;
  }
  if (segment[0] == '.') return NameFault::kHidden;
  if (LooksLikeShortAlias(segment, length)) return NameFault::kShortAlias;
  if (EqualsIgnoringCase(segment, length, "@update@.log")) return NameFault::kMarker;
  // Both flavours' staging folders: a stage under either would be copied onto the
  // staged files, and the other flavour's stage is not ours to overwrite.
  if (first && (EqualsIgnoringCase(segment, length, "rsm") || EqualsIgnoringCase(segment, length, "dvd"))) {
    return NameFault::kStagingFolder;
  }
  return NameFault::kNone;
}

}  // namespace

bool EqualsIgnoringAsciiCase(const char* text, size_t length, const char* name) {
  if (std::strlen(name) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (UpperAscii(text[i]) != UpperAscii(name[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringAsciiCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (*text == '\0' || UpperAscii(*text) != UpperAscii(*prefix)) return false;
  }
  return true;
}

bool IsReservedDeviceName(const char* segment, size_t length) {
  // The name before the first '.', with spaces before it ignored.
  size_t base = 0;
  while (base < length && segment[base] != '.') ++base;
  while (base > 0 && segment[base - 1] == ' ') --base;

  static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* name : kNames) {
    if (EqualsIgnoringCase(segment, base, name)) return true;
  }
  // Exactly one character may follow: "COM1.txt" has a base of 4 and is reserved, "COM10" has 5
  // and is not. The byte is made unsigned because a signed char would never equal 0xB9.
  if (base == 4 && (EqualsIgnoringCase(segment, 3, "COM") || EqualsIgnoringCase(segment, 3, "LPT"))) {
    const unsigned char number = static_cast<unsigned char>(segment[3]);
    return (number >= '0' && number <= '9') || number == 0xB9 || number == 0xB2 || number == 0xB3;
  }
  return false;
}

bool LooksLikeShortAlias(const char* segment, size_t length) {
  const void* dot = std::memchr(segment, '.', length);
  const size_t base = dot ? static_cast<size_t>(static_cast<const char*>(dot) - segment) : length;
  const size_t extension = dot ? length - base - 1 : 0;
  // A base of 0 must leave here, before base - 1 wraps round below. "REELSM~1.DLL" has base 8 and
  // extension 3 and goes on; "notes~1.json" has extension 4 and is no alias.
  if (base == 0 || base > 8 || extension > 3) return false;
  if (dot && std::memchr(static_cast<const char*>(dot) + 1, '.', extension)) return false;
  // The '~' is never the first character of a generated alias.
  return std::memchr(segment + 1, '~', base - 1) != nullptr;
}

bool IsSafePathSegment(const char* segment, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(segment[i]);
    // A ':' could name a drive or an NTFS stream. A '/' or '\' gets here only when it is not among
    // the caller's separators: "a/b" split at '\' is one segment and is refused.
    if (c < 0x20 || std::strchr("<>:\"/\\|?*", c)) return false;
  }
  const char last = segment[length - 1];
  if (last == '.' || last == ' ') return false;
  return !IsReservedDeviceName(segment, length);
}

NameFault CheckUpdateName(const char* path, const char* separators) {
  if (!path || !*path) return NameFault::kEmpty;
  const char* segment = path;
  for (const char* p = path;; ++p) {
    // The terminator closes a segment too, so the last one is checked before the name passes. For
    // "a/" the second segment has length 0 and gives kEmpty.
    if (*p == '\0' || std::strchr(separators, *p)) {
      const NameFault fault = CheckSegment(segment, static_cast<size_t>(p - segment), segment == path);
      if (fault != NameFault::kNone) return fault;
      if (*p == '\0') return NameFault::kNone;
      segment = p + 1;
    }
  }
}

const char* NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kNone:
      return "";
    case NameFault::kEmpty:
      return "an empty name or folder name";
    case NameFault::kBadSegment:
      return "a character Windows file names cannot hold, or a name ending in '.' or ' '";
    case NameFault::kDevice:
      return "a reserved device name (CON, NUL, COM1, ...)";
    case NameFault::kHidden:
      return "a name starting with '.', which Patchling never installs";
    case NameFault::kShortAlias:
      return "a name shaped like a short 8.3 alias (with '~'), which can mean another file";
    case NameFault::kStagingFolder:
      return "a top-level folder named like Patchling's staging folder (rsm or dvd)";
    case NameFault::kMarker:
      return "the name of Patchling's completion marker (@update@.log)";
  }
  // Reached only by a value outside the enum. As the switch has no default, compilers that warn
  // about unhandled enumerators can point out a new fault without a text.
  return "an unusable name";
}

bool IsSafeRelativePath(const char* path, const char* separators) {
  return CheckUpdateName(path, separators) == NameFault::kNone;
}

}  // namespace patchling
