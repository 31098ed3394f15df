// The end-to-end Patchling trusts the test fixtures' throw-away publisher key.
#include "E2eKey.h"
#include "engine/ManifestTrust_win.h"

const char* BuiltInPublicKeyPem() { return E2E_PUBLIC_KEY_PEM; }
