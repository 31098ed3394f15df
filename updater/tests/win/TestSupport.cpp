#include "TestSupport.h"

#include "app/Flavour.h"
#include "engine/Places_win.h"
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
