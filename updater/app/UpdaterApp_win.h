// The application object: settles the flavour and the mode, guards against a
// second instance of the same flavour, removes the copy that an earlier
// installation moved aside, and runs the copying window or the main window.
#pragma once

#include <memory>

#include "updater/framework/Application.h"
#include "updater/framework/Handle.h"

namespace patchling {

class UpdateDialog;

class UpdaterApp : public Application {
public:
  UpdaterApp();
  ~UpdaterApp() override;

protected:
  bool InitInstance() override;
  int ExitInstance() override;

private:
  UniqueHandle instanceEvent_;
  UniqueModule richEdit1_;
  std::unique_ptr<UpdateDialog> mainWindow_;
};

// Starts the editor beside Patchling with the single argument "*"; false when it
// could not be started (nobody is told).
bool StartEditor();

}  // namespace patchling
