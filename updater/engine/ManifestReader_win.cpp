#include "updater/engine/ManifestReader_win.h"

#include <cstdint>
#include <cstring>

#include "updater/app/Flavour.h"
#include "updater/engine/Manifest.h"
#include "updater/engine/ManifestTrust_win.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/engine/VersionProbe.h"
#include "updater/transfer/UpdateJob.h"

namespace patchling {

namespace {

enum class EntryVerdict { Needed, NotNeeded, Refused };

// Whether the installer could put a file at this installed path: it is no folder,
// and no file stands where one of its folders must go. Checked at the check, so
// that an update the installer would refuse is never staged.
bool InstalledPathIsUsable(const char* installed) {
  if (FolderExists(installed)) return false;
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, installed)) return false;
  const size_t programLength = std::strlen(ProgramFolder());
  for (char* cut = std::strrchr(folder, '\\'); cut && static_cast<size_t>(cut - folder) > programLength;
       cut = std::strrchr(folder, '\\')) {
    *cut = '\0';
    if (FileExists(folder)) return false;
  }
  return true;
}

// Reads a section and decides; when needed, `item` is the entry's manifest record.
EntryVerdict ReadEntry(UpdateJob& job, const char* section, size_t length, ManifestItem& item) {
  // A section that names no file offers nothing.
  if (!ReadManifestItem(section, length, item) && !item.fileGiven) return EntryVerdict::NotNeeded;

  ManifestPlaces places;
  places.serverBaseLength = std::strlen(GetServerBase());
  places.flavourWordLength = std::strlen(FlavourWord());
  places.programFolderLength = std::strlen(ProgramFolder());
  // A name that would not fit the address or the installed path, could name a place
  // outside the installation, or that the installer would refuse or skip, and a size
  // that cannot be downloaded, refuse the whole offer: installing the rest would
  // leave a mix of versions, and a stage the installer refuses would stop every
  // later check.
  if (!IsAcceptedFileValue(item.file, places) || !IsAcceptedFileSize(item.size) ||
      item.size > INT32_MAX - job.totalBytes.load()) {
    return EntryVerdict::Refused;
  }

  char address[256];
  char installed[kPathSize];
  if (!CopyText(address, sizeof address, GetServerBase()) ||
      !AppendText(address, sizeof address, FlavourWord()) ||
      !AppendText(address, sizeof address, "/") ||
      !AppendText(address, sizeof address, item.file) ||
      !InstalledFileOf(ProgramFolder(), item.file, installed, sizeof installed) ||
      !InstalledPathIsUsable(installed)) {
    return EntryVerdict::Refused;
  }
  if (!(GetInstalledVersion(installed) < item.version)) return EntryVerdict::NotNeeded;

  UpdateEntry& entry = job.AddEntry(address);
  std::memcpy(entry.digest, item.md5, sizeof entry.digest);
  std::memcpy(entry.sha256, item.sha256, sizeof entry.sha256);
  entry.size = item.size;
  entry.version = item.version;
  entry.comments = item.comments;
  job.totalBytes.fetch_add(item.size);
  return EntryVerdict::Needed;
}

}  // namespace

bool ParseEntry(UpdateJob& job, const char* section, size_t length) {
  ManifestItem item;
  return ReadEntry(job, section, length, item) == EntryVerdict::Needed;
}

ManifestVerdict ReadManifest(const char* body, size_t length, UpdateJob& job,
                             std::string& releaseNotes) {
  releaseNotes.clear();
  if (!body) {
    body = "";
    length = 0;
  }
  ManifestLayout layout;
  const bool framed = SplitManifest(body, length, FlavourMarker(), layout);
  // With a key built in, only a manifest signed with it counts, framed or not: an
  // answer that someone on the way replaced must fail the check, never read as
  // "up to date".
  switch (CheckManifestTrust(body, length, layout)) {
    case ManifestTrust::Refused:
      return ManifestVerdict::Refused;
    case ManifestTrust::Verified:
      job.requireStrongDigests = true;
      break;
    case ManifestTrust::Unsigned:
      break;
  }
  if (!framed) return ManifestVerdict::NotFramed;

  std::vector<ManifestItem> kept;
  for (const auto& section : layout.sections) {
    ManifestItem item;
    switch (ReadEntry(job, section.first, section.second, item)) {
      case EntryVerdict::Needed:
        kept.push_back(std::move(item));
        break;
      case EntryVerdict::NotNeeded:
        break;
      case EntryVerdict::Refused:
        job.entries.clear();
        job.totalBytes.store(0);
        return ManifestVerdict::Refused;
    }
  }
  if (!kept.empty()) {
    std::vector<const ManifestItem*> keptItems;
    for (const ManifestItem& item : kept) keptItems.push_back(&item);
    releaseNotes = BuildReleaseNotes(layout.description, layout.descriptionLength, keptItems);
  }
  return ManifestVerdict::Read;
}

}  // namespace patchling
