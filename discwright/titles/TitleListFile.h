#pragma once
// The title list file: the disc project's rows kept between runs, as a keyed text file.
//
//   [TitleList]       Count: rows of the list when it was saved
//   [Title<i>]        one section per row that holds an entry, i counted from 0, with the
//                     row flags, the source and output files and the profile's output
//                     choice (the key table in TitleListFile.cpp)
//
// Reading trusts nothing: every number goes through a range check or the profile's
// validating setters (a refused value keeps the default), texts over 259 characters count
// as absent, a row whose section or source file is missing is skipped, and reals are read
// and written without the locale. Saving replaces the file atomically; a failed save
// leaves the old file as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discwright/titles/TitleEntry.h"

namespace titles {

// At most this many rows are read from one file (a larger count reads the first ones).
constexpr int32_t kMaxTitleListRows = 1000;

// One row of the list as the writer sees it.
struct TitleListRow {
  const TitleEntry* entry = nullptr;  // null: the row holds no entry; its index is used up
  int32_t checked = 0;                // the list's check box of the row
  int32_t selected = 0;               // the list's selected state of the row
};

// The file's text for the rows (CR LF line ends). False when a text of a row cannot be
// written (a CR or LF in a path), with nothing written.
bool TitleListText(const std::vector<TitleListRow>& rows, std::string* out);

// Writes the file at path. False when nothing was written; the old file then stands.
bool SaveTitleListFile(const char* path, const std::vector<TitleListRow>& rows);

// Reads a title list from text. False when the text holds no list (no header section, a
// count that is absent or not above 0): the caller then leaves its list as it is. True:
// the caller replaces its list with *out (which may be empty when no row was sound). Every
// entry comes back unprobed, unmarked, appended (position −1), ownerValue 0.
bool ReadTitleListText(const char* data, size_t size, std::vector<TitleEntry>* out);
// The same for the file at path (a missing, empty or oversized file holds no list).
bool LoadTitleListFile(const char* path, std::vector<TitleEntry>* out);

// The fixed name of the automatic copy in the library's settings folder.
constexpr const char* kAutomaticCopyName = "DiscWright.titles";

}  // namespace titles
