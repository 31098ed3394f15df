/*
 * Redirects process-wide state (flavour, program path, cached texts) to a scratch folder for one
 * test and sets it back in the destructor.
 */
#include "updater/tests/win/TestSupport.h"

#include "updater/app/Flavour.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/engine/Texts_win.h"

namespace patchling {

ScratchInstallation::ScratchInstallation() {
  SetFlavour(Flavour::Dvd);
  SetProgramPathForTesting((*this / "Patchling.exe").c_str());
  ResetTextsForTesting();
}

ScratchInstallation::~ScratchInstallation() {
  char program[MAX_PATH];
  // A null module gives the path of the running test binary, which becomes the program path again.
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  SetProgramPathForTesting(program);
  ResetTextsForTesting();
  SetFlavour(Flavour::Dvd);
}

bool UseUpdateServer(const ScratchFolder& installation, const std::string& base) {
  const bool written =
      WriteFileBytes(installation / "Configs/Patchling.cfg", "[Patchling]\r\nServer=" + base + "\r\n");
  // Dropped after the write, so the next lookup reads the new file.
  ResetSettingsForTesting();
  return written;
}

}  // namespace patchling
