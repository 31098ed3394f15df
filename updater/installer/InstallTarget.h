// Where a staged file is installed, and the names the installer treats specially.
// Pure text work, shared by the pre-flight and the copy step.
//
// The staged names come from a manifest that a server supplied, so every
// destination is checked again here before anything is opened: it must lie inside
// the program folder, outside the staging folder, and name an ordinary file.
#pragma once

#include <cstddef>

namespace patchling {

// The install destination of a staged file (the program folder + the staged path
// with the staging folder prefix removed), accepted only when the part below the
// program folder is a safe relative name (IsSafeRelativeName) and does not lead
// back into the staging folder. False, with out emptied, otherwise.
bool SafeInstallDestinationOf(const char* programFolder, const char* stagingFolder,
                              const char* stagedPath, char* out, size_t size);

// Whether a '\'-separated relative name stays below the folder it is joined to
// and names ordinary files and folders there: no empty, "." or ".." segment, no
// ':' (drive letters, streams), no '/' or wildcard or control characters, no
// segment ending in '.' or ' ' (Windows drops those, so "a." would be "a"), and
// no reserved device name such as CON, NUL, COM1 or LPT1 (with any extension).
bool IsSafeRelativeName(const char* relative);

// Whether the last component of a path is "Patchling.exe" (case ignored): the
// running program, which is moved aside instead of deleted.
bool IsPatchlingProgram(const char* path);

// Whether a file name is the completion marker "@update@.log" (case ignored).
bool IsCompletionMarkerName(const char* name);

}  // namespace patchling
