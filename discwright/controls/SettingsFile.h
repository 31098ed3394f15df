#pragma once
// Whole-file reads and atomic replacement for DiscWright's small settings files.

#include <cstddef>
#include <string>

// Reads the whole file at path into out. False (out emptied) when the file cannot be read,
// is empty, or is larger than maxBytes: such a file counts as absent.
bool ReadSmallFile(const char* path, size_t maxBytes, std::string* out);

// Replaces the file at path with data: writes "<path>.tmp" beside it, checks that every
// byte was written and flushed, then renames it over path (on Windows
// MoveFileExA(REPLACE_EXISTING | WRITE_THROUGH)). On any failure the previous file is left
// as it was and the temporary file removed.
bool WriteFileAtomically(const char* path, const char* data, size_t size);

// The folder part of path up to and including its last '\\', '/' or ':' ("" when none).
std::string FolderOf(const std::string& path);
