// How every place Patchling touches is formed from the program path, the flavour
// word and the server base. Pure text work; the Windows side is Places_win.h.
//
// All paths are ANSI text of at most 259 characters plus the terminator, built in
// 260-byte buffers. Every function here writes a terminated result and returns
// false instead of writing past its buffer.
#pragma once

#include <cstddef>

namespace patchling {

constexpr size_t kPathSize = 260;

// Bounded copy and append; false (with the text cut) when the source did not fit.
bool CopyText(char* dest, size_t size, const char* source);
bool AppendText(char* dest, size_t size, const char* source);

// The program path cut before its last '\'; false when it holds none.
bool ProgramFolderOf(const char* programPath, char* folder, size_t size);

// The program path with the text from its last '.' replaced by ".old"
// (...\Patchling.exe gives ...\Patchling.old).
bool OldCopyPathOf(const char* programPath, char* out, size_t size);

// The part of an entry address after the server base, the flavour word and one
// more character: the File value for an entry, "php" for the manifest request.
// Empty when the address is shorter than that prefix.
const char* RelativeNameOf(const char* address, const char* serverBase, const char* flavourWord);

// programFolder + "\" + flavourWord + "\" + relative name, '/' turned into '\'.
bool StagedPathOf(const char* programFolder, const char* flavourWord, const char* relativeName,
                  char* out, size_t size);

// Where a staged file is installed: the program folder + the staged path with the
// staging folder prefix removed. False when the staged path does not lie inside
// the staging folder.
bool InstallDestinationOf(const char* programFolder, const char* stagingFolder,
                          const char* stagedPath, char* out, size_t size);

// programFolder + "\" + a manifest File value, '/' turned into '\'.
bool InstalledFileOf(const char* programFolder, const char* fileValue, char* out, size_t size);

// folder + "\" + name.
bool JoinPath(const char* folder, const char* name, char* out, size_t size);

}  // namespace patchling
