#include "engine/ManifestReader_win.h"

#include <cstdint>
#include <cstring>

#include "app/Flavour.h"
#include "engine/Manifest.h"
#include "engine/ManifestTrust_win.h"
#include "engine/Places_win.h"
#include "engine/Settings_win.h"
#include "engine/VersionProbe.h"
#include "transfer/UpdateJob.h"

namespace {

// Reads a section and decides; on success `item` is the entry's manifest record.
bool ReadEntry(UpdateJob& job, const char* section, size_t length, ManifestItem& item) {
  if (!ReadManifestItem(section, length, item)) return false;

  ManifestPlaces places;
  places.serverBaseLength = std::strlen(GetServerBase());
  places.flavourWordLength = std::strlen(FlavourWord());
  places.programFolderLength = std::strlen(ProgramFolder());
  // A missing or empty File value, one that would not fit the address or the
  // installed path, and one that could name a place outside the installation
  // (absolute, "..", ':' or a device name) all discard the entry.
  if (!IsAcceptedFileValue(item.file, places)) return false;

  char address[256];
  char installed[kPathSize];
  if (!CopyText(address, sizeof address, GetServerBase()) ||
      !AppendText(address, sizeof address, FlavourWord()) ||
      !AppendText(address, sizeof address, "/") ||
      !AppendText(address, sizeof address, item.file) ||
      !InstalledFileOf(ProgramFolder(), item.file, installed, sizeof installed)) {
    return false;
  }
  if (!(GetInstalledVersion(installed) < item.version)) return false;
  // Sizes are signed 32-bit counts: a negative size, or one that would carry the job's
  // total past the largest count, cannot be shown or checked and is no file to fetch.
  if (item.size < 0 || item.size > INT32_MAX - job.totalBytes.load()) return false;

  UpdateEntry& entry = job.AddEntry(address);
  std::memcpy(entry.digest, item.md5, sizeof entry.digest);
  std::memcpy(entry.sha256, item.sha256, sizeof entry.sha256);
  entry.size = item.size;
  entry.version = item.version;
  entry.comments = item.comments;
  job.totalBytes.fetch_add(item.size);
  return true;
}

}  // namespace

bool ParseEntry(UpdateJob& job, const char* section, size_t length) {
  ManifestItem item;
  return ReadEntry(job, section, length, item);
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
    if (ReadEntry(job, section.first, section.second, item)) kept.push_back(std::move(item));
  }
  if (!kept.empty()) {
    std::vector<const ManifestItem*> keptItems;
    for (const ManifestItem& item : kept) keptItems.push_back(&item);
    releaseNotes = BuildReleaseNotes(layout.description, layout.descriptionLength, keptItems);
  }
  return ManifestVerdict::Read;
}
