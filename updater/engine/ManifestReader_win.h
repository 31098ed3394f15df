// Reading the server's manifest into the download job: the framed release notes, one
// entry per offered file that is newer than the installed one.
#pragma once

#include <cstddef>
#include <string>

#include "updater/engine/FlowRules.h"

namespace patchling {

class UpdateJob;

// Reads one "[Item]" section: a section without a File value is ignored; one whose
// File value or Size the check refuses (see ReadManifest) is not appended either;
// otherwise its installed version decides whether it is needed, and a needed entry is
// appended to the job, its size added to the job's total. Returns true when the entry
// was appended.
bool ParseEntry(UpdateJob& job, const char* section, size_t length);

// Splits the manifest body (the manifest request's body, followed by two zero bytes),
// checks its signature when this build carries a key, and reads every section into
// the job. releaseNotes receives the description and the numbered comments of the
// needed entries (empty when none is needed).
ManifestVerdict ReadManifest(const char* body, size_t length, UpdateJob& job,
                             std::string& releaseNotes);

}  // namespace patchling
