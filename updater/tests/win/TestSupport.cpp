#include "TestSupport.h"

#include "app/Flavour.h"
#include "engine/Places_win.h"
#include "engine/Settings_win.h"
#include "engine/Texts_win.h"

ScratchInstallation::ScratchInstallation() {
  SetFlavour(Flavour::Dvd);
  SetProgramPathForTesting((*this / "Patchling.exe").c_str());
  ResetTextsForTesting();
}

ScratchInstallation::~ScratchInstallation() {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  SetProgramPathForTesting(program);
  ResetTextsForTesting();
  SetFlavour(Flavour::Dvd);
}

bool UseUpdateServer(const ScratchFolder& installation, const std::string& base) {
  const bool written =
      WriteFileBytes(installation / "Configs/Patchling.cfg", "[Patchling]\r\nServer=" + base + "\r\n");
  ResetSettingsForTesting();
  return written;
}
