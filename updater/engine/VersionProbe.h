// Installed-version probes: the packed version number, the version text parser and
// the three ways an installed file carries its version (an .ini "version=" line, a
// .chm "@version@" marker, a module's FileVersion string).
//
// Everything here works on bytes already read, so it runs on any system; the
// Windows layer (GetInstalledVersion) only opens the files and loads the modules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace patchling {

// Packs a.b.c.d into bits 48, 32, 16 and 0. Each part is sign-extended and the parts
// are OR-ed without masking, so a part above 65535 or below 0 spills into the parts
// above it; manifests and installed files agree on that, so it is kept as is.
int64_t PackVersion(int32_t a, int32_t b, int32_t c, int32_t d);

// Reads up to four decimal parts separated by "," or "." (each part like atoi: leading
// blanks and a sign allowed, reading stops at the first non-digit, no digits give 0;
// a number beyond the 32-bit range is clamped to INT32_MIN/INT32_MAX as the C
// runtime's atoi does). 0 means no version.
int64_t ParseVersionText(const char16_t* text);
// The same over at most `length` characters; the text ends at a zero character or
// after `length` characters, whichever comes first.
int64_t ParseVersionText(const char16_t* text, size_t length);

// Converts `count` bytes of text in the system code page to UTF-16, writing at most
// `capacity` characters to `out`; returns the number written (0 when it fails). The
// Windows layer passes a MultiByteToWideChar(CP_ACP) converter.
typedef size_t (*AnsiToUtf16)(const char* text, size_t count, char16_t* out, size_t capacity);

// Byte-per-character (Latin-1) conversion: the default where no code page is at hand.
size_t Latin1ToUtf16(const char* text, size_t count, char16_t* out, size_t capacity);

enum class VersionProbeKind {
  None,      // empty path: no version
  Text,      // ".ini": a "version=" line in the first 96 bytes
  Help,      // ".chm": an "@version@" marker in bytes 256 to 767
  Resource,  // anything else: the FileVersion string of the version resource
};

// Picks the probe from the text after the last "." of the path, ignoring case.
VersionProbeKind ProbeKindForPath(const char* path);

// How much of a file each probe looks at.
constexpr size_t kTextProbeBytes = 96;
constexpr size_t kHelpProbeOffset = 256;
constexpr size_t kHelpProbeBytes = 512;

// Text probe over the first bytes of an .ini file (only the first kTextProbeBytes
// count). `convert` may be null for Latin-1.
int64_t ProbeTextVersion(const unsigned char* bytes, size_t count, AnsiToUtf16 convert);

// Help-file probe over the bytes read from offset kHelpProbeOffset of a .chm file
// (only the first kHelpProbeBytes count). `convert` may be null for Latin-1.
int64_t ProbeHelpVersion(const unsigned char* bytes, size_t count, AnsiToUtf16 convert);

// Resource probe over the data of a version resource: the text after its first
// "FileVersion" key. Never reads outside [data, data + size).
int64_t ProbeResourceVersion(const unsigned char* data, size_t size);

// Finds the data of the first version resource (type 16, first name, first language)
// in the bytes of a PE32 or PE32+ module file, as the module loader would see it.
// On success *data points into `file` and [*data, *data + *dataSize) lies within it.
// Any malformed or truncated structure gives false.
bool FindVersionResource(const unsigned char* file, size_t size, const unsigned char** data,
                         size_t* dataSize);

// The whole probe over the complete contents of a file, by the extension of `path`:
// for tools and tests that read files themselves. `convert` may be null for Latin-1.
int64_t ProbeVersionOfFile(const char* path, const unsigned char* bytes, size_t size,
                           AnsiToUtf16 convert);

#ifdef _WIN32
// The packed version of an installed file (ANSI path); 0 when the file or its version
// cannot be read. Uses the system code page and the Windows module loader.
int64_t GetInstalledVersion(const char* path);
#endif

}  // namespace patchling
