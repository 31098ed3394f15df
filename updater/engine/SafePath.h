// Relative paths that can only name a file inside the folder they are joined to:
// the rule shared by the manifest reader (File values) and the installer (staged
// names). Windows-free.
#pragma once

#include <cstddef>

// Windows opens a device instead of a file for these names, in any folder and
// whatever extension follows ("nul.txt", "NUL .txt"): CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM0-9 and LPT0-9 (and the superscript digits 1, 2, 3 of code page 1252).
bool IsReservedDeviceName(const char* segment, size_t length);

// A path segment that names a file or folder and nothing else: not empty, no
// control characters or any of <>:"/\|?*, not ending in '.' or ' ' (which Windows
// drops, so "." and ".." are out too), not a device.
bool IsSafePathSegment(const char* segment, size_t length);

// A relative path made of safe segments between the given separators (for example
// "/\\" or "\\"). Absolute and UNC paths fail on their empty first segment.
bool IsSafeRelativePath(const char* path, const char* separators);
