// The publisher's public key of this build (build setting PATCHLING_PUBLIC_KEY).
// Kept in a source of its own so a program can be linked with another key: the
// end-to-end tests build a Patchling that trusts a throw-away test key.
#include "updater/engine/ManifestTrust_win.h"

#include "updater/BuildSettings.h"

namespace patchling {

const char* BuiltInPublicKeyPem() { return PATCHLING_PUBLIC_KEY_PEM; }

}  // namespace patchling
