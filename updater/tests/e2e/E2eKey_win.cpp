// The end-to-end Patchling trusts the test fixtures' throw-away publisher key.
#include "updater/tests/e2e/E2eKey.h"
#include "updater/engine/ManifestTrust_win.h"

namespace patchling {

const char* BuiltInPublicKeyPem() { return E2E_PUBLIC_KEY_PEM; }

}  // namespace patchling
