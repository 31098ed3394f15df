// The manifest comes from the network: split it, read every section, judge every
// File value and build the notes, the way the check flow does. The first byte picks
// the flavour marker so both frames get explored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "updater/engine/Manifest.h"
#include "updater/engine/Places.h"
#include "updater/installer/InstallTarget.h"

using namespace patchling;

namespace {

bool Inside(const char* part, size_t length, const char* body, size_t size) {
  return part >= body && length <= size && static_cast<size_t>(part - body) <= size - length;
}

// An accepted value stays below the program folder: it is relative, has no drive or
// stream, and Windows, dropping trailing dots and spaces, leaves every segment a
// real name other than "." or "..".
bool StaysInside(const char* value) {
  if (std::strchr(value, ':')) return false;
  const char* segment = value;
  for (const char* p = value;; ++p) {
    if (*p == '\0' || *p == '/' || *p == '\\') {
      size_t kept = static_cast<size_t>(p - segment);
      while (kept > 0 && (segment[kept - 1] == '.' || segment[kept - 1] == ' ')) --kept;
      if (kept == 0 || kept != static_cast<size_t>(p - segment)) return false;
      if (*p == '\0') return true;
      segment = p + 1;
    }
  }
}

// The oracle of the one name rule: whatever the check accepts, the installer accepts
// once it is staged, so an offered update can always be installed.
void InstallerAccepts(const char* value, const ManifestPlaces& places) {
  const std::string folder = "C:\\" + std::string(places.programFolderLength - 3, 'P');
  const std::string staging = folder + "\\dvd";
  char staged[kPathSize];
  char destination[kPathSize];
  if (!StagedPathOf(folder.c_str(), "dvd", value, staged, sizeof staged) ||
      !SafeInstallDestinationOf(folder.c_str(), staging.c_str(), staged, destination,
                                sizeof destination)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* marker = (data[0] & 1) ? "@RSM-DVD Update@\r\n" : "@RSM Update@\r\n";
  const char* body = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;

  ManifestLayout layout;
  if (!SplitManifest(body, length, marker, layout)) return 0;
  if (!Inside(layout.description, layout.descriptionLength, body, length) ||
      !Inside(layout.gap, layout.gapLength, body, length)) {
    std::abort();
  }

  std::vector<ManifestItem> items(layout.sections.size());
  std::vector<const ManifestItem*> kept;
  const ManifestPlaces places = {22, 3, 40};
  for (size_t i = 0; i < layout.sections.size(); ++i) {
    const auto& section = layout.sections[i];
    if (!Inside(section.first, section.second, body, length)) std::abort();
    const bool hasFile = ReadManifestItem(section.first, section.second, items[i]);
    if (hasFile != (items[i].file[0] != '\0')) std::abort();
    if (IsAcceptedFileValue(items[i].file, places)) {
      if (!IsSafeFileValue(items[i].file) || !StaysInside(items[i].file)) std::abort();
      InstallerAccepts(items[i].file, places);
      kept.push_back(&items[i]);
    }
  }
  const std::string notes = BuildReleaseNotes(layout.description, layout.descriptionLength, kept);
  if (notes.size() < layout.descriptionLength + 2) std::abort();

  // Whatever the writer agrees to publish must read back to the same items.
  const std::string written =
      WriteManifest(marker, std::string(layout.description, layout.descriptionLength), items,
                    std::string(layout.gap, layout.gapLength));
  if (!written.empty()) {
    ManifestLayout again;
    if (!SplitManifest(written.data(), written.size(), marker, again) ||
        again.sections.size() != items.size()) {
      std::abort();
    }
  }
  return 0;
}
