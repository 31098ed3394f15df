// The completion marker's contents: the record of a finished download, one line per
// staged file, so that the installer installs exactly what was downloaded and
// verified, and nothing that was changed, removed or added in the staging folder
// since. Windows-free.
//
//   "Patchling stage 1\r\n"
//   then per file: <size> " " <MD5, 32 hex digits> " " <SHA-256, 64 hex digits, or "-">
//                  " " <name below the staging folder, "\" between folders> "\r\n"
//
// Older builds wrote the marker empty; the window only ever asks whether it exists.
// An empty marker records no file at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace patchling {

struct StagedFileRecord {
  std::string name;  // below the staging folder, "\" between folders
  int64_t size = 0;
  std::string md5;     // 32 hexadecimal digits
  std::string sha256;  // 64 hexadecimal digits, or empty when the manifest gave none
};

// The marker text for these files; empty when a record cannot be written (a name
// with a line break or an unsafe name, a digest of the wrong form, a negative size).
std::string FormatStageRecord(const std::vector<StagedFileRecord>& files);

// Reads a marker: an empty text is a record of no files; anything else must be
// exactly what FormatStageRecord writes (names unique, ignoring case). False for
// anything else, which the installer treats as a stage it cannot trust.
bool ParseStageRecord(const char* text, size_t length, std::vector<StagedFileRecord>& files);

}  // namespace patchling
