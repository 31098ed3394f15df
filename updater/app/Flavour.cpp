/*
 * Keeps the current flavour in one process-wide atomic, which threads may read while another sets
 * it, and maps a flavour to its fixed texts. Until SetFlavour is called, the flavour is DVD.
 */
#include "updater/app/Flavour.h"

#include <atomic>

namespace patchling {

namespace {

std::atomic<Flavour> g_flavour{Flavour::Dvd};

// "网络更新" (web update) in code page 936.
#define WEB_UPDATE_CP936 "\xCD\xF8\xC2\xE7\xB8\xFC\xD0\xC2"

}  // namespace

void SetFlavour(Flavour flavour) { g_flavour.store(flavour); }
Flavour CurrentFlavour() { return g_flavour.load(); }

const char* FlavourWord(Flavour flavour) { return flavour == Flavour::Dvd ? "dvd" : "rsm"; }

const char* FlavourMarker(Flavour flavour) {
  return flavour == Flavour::Dvd ? "@RSM-DVD Update@\r\n" : "@RSM Update@\r\n";
}

const char* ManifestScript(Flavour flavour) {
  return flavour == Flavour::Dvd ? "dvd.php" : "rsm.php";
}

const char* BuiltInTitle(Flavour flavour) {
  // The macro expands to a string literal, which the compiler joins to the word before it.
  return flavour == Flavour::Dvd ? "ReelsmithDVD" WEB_UPDATE_CP936 : "Reelsmith" WEB_UPDATE_CP936;
}

}  // namespace patchling
