// The places of the running program: its folder, the staging folder and marker,
// the configuration folder; and the two file-system operations built on them.
#pragma once

#include "updater/engine/Places.h"

namespace patchling {

// Full path of the running program file (GetModuleFileNameA), or the path given to
// SetProgramPathForTesting.
const char* ProgramPath();
// The program path cut before its last '\' (empty when it holds none).
const char* ProgramFolder();
// Tests point the places at a scratch installation; clears every cached place.
void SetProgramPathForTesting(const char* programPath);

// program folder + "\" + flavour word
bool GetStagingFolder(char* out, size_t size);
// staging folder + "\@update@.log"
bool GetCompletionMarkerPath(char* out, size_t size);
bool CompletionMarkerExists();

// The staged path of an entry address; false only when the program path holds no '\'
// (or the result would not fit).
bool StagedPathFor(const char* address, char* out, size_t size);

// The configuration folder with a trailing '\': the program folder's "Configs" when
// it can be written, otherwise the per-user folder under local application data.
// Computed once; created again on every call if it went missing. Empty when no
// usable folder could be found: callers then read settings as absent and skip writes.
const char* GetConfigFolder();

// Creates every missing folder on the path of a file; true when the file's folder
// exists afterwards (and is a folder).
bool MakeParentFolders(const char* filePath);

bool FileExists(const char* path);    // exists and is not a folder
bool FolderExists(const char* path);  // exists and is a folder
bool PathExists(const char* path);

}  // namespace patchling
