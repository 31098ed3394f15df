#pragma once
// The checks before a title is written: the output path's form, the folder it goes into,
// an existing file there, the free space against the size estimate, the WAV extension of an
// LPCM audio-only title. Questions and notices go through the job's host (the kit's
// skinned box on Windows).

#include <cstddef>
#include <cstdint>

#include "discwright/profile/WriteJob.h"

namespace writejob {

// A path DiscWright may write to: at least 4 characters, a drive path ("X:\...") or a
// network path ("\\..."), none of the characters < > " | ? * nor a control character, and
// no doubled backslash after the first character; shorter than 260 characters.
bool IsValidOutputPath(const char* path);

// The text before the last backslash or slash; false (out = "") when there is none or it is
// the first character.
bool FolderOfPath(const char* path, char* out, size_t cap);

// Whether path may be written (1) or not (0), asking the user where the rules say so.
// newPath receives another file when the user picked one (else it is left ""). forSecond:
// the second output, which may equal the page's current output path (currentOutput).
int validateOutputPath(WriteHost& host, const char* path, const char* currentOutput,
                       char* newPath, size_t cap, bool forSecond);

// Whether the free space of the output's drive allows a title of estimate bytes: true when
// it does, when it is unknown, for a network path (not checked), or when the user answers
// yes to the low-space question.
bool freeSpaceAllows(WriteHost& host, const char* outputPath, double estimate);

// An LPCM audio-only title is written as WAV: true when path already ends in ".wav" (any
// case); otherwise its extension is replaced (or added) in out and false is returned.
bool wavExtensionFor(const char* path, char* out, size_t cap);

}  // namespace writejob
