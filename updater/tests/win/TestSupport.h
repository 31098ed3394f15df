// Patchling's test helpers: a scratch installation that the places of this process
// point at. The rest comes from the shared test support (testing/support).
#pragma once

#include <windows.h>

#include <string>

#include "testing/support/ChildProcess_win.h"
#include "testing/support/PatternBytes.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Waiting.h"

namespace patchling {

using testsupport::ChildProcess;
using testsupport::CopyBuiltProgram;
using testsupport::DeleteTree;
using testsupport::FileIsThere;
using testsupport::FolderIsThere;
using testsupport::PatternBytes;
using testsupport::ReadFileBytes;
using testsupport::ScratchFolder;
using testsupport::TestBinaryFolder;
using testsupport::WaitForFile;
using testsupport::WaitUntil;
using testsupport::WriteFileBytes;

// A scratch installation folder that the places of this process point at, as if
// Patchling ran from it; flavour and caches are reset around each test.
class ScratchInstallation : public ScratchFolder {
public:
  ScratchInstallation();
  ~ScratchInstallation() override;
};

// Points an installation folder's Server setting at an update server base
// ("http://127.0.0.1:<port>/patchling/"), as Configs\Patchling.cfg does, and makes
// this process read the settings again.
bool UseUpdateServer(const ScratchFolder& installation, const std::string& base);

}  // namespace patchling
