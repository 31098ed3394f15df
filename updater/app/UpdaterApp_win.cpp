/*
 * Carries out start-up in a fixed order: flavour from the command line, one-instance event,
 * removal of the old copy, then the fallback to the plain flavour. An install start runs the
 * copying dialog modally and returns false without a main window. Other starts create the update
 * dialog, which ExitInstance destroys before it closes the event.
 */
#include "updater/app/UpdaterApp_win.h"

#include <windows.h>
#include <commctrl.h>

#include "updater/app/CommandLine.h"
#include "updater/app/Flavour.h"
#include "updater/engine/Places_win.h"
#include "updater/installer/CopyDialog_win.h"
#include "updater/resources/resource.h"
#include "updater/ui/UpdateDialog_win.h"

namespace patchling {

UpdaterApp::UpdaterApp() = default;
UpdaterApp::~UpdaterApp() = default;

bool UpdaterApp::InitInstance() {
  SetFlavour(Flavour::Dvd);
  const StartOptions options = ParseCommandLine(CommandLine());
  if (options.plainRequested) SetFlavour(Flavour::Plain);

  // The event only marks a running instance of this flavour; it is never signalled.
  instanceEvent_.Attach(CreateEventA(nullptr, FALSE, FALSE, InstanceEventName(options)));
  // CreateEventA returns a valid handle for an existing event too, so it takes the last error to
  // tell a second start from the first.
  const DWORD createError = GetLastError();
  if (instanceEvent_.IsValid() && createError == ERROR_ALREADY_EXISTS) return false;

  char oldCopy[kPathSize];
  if (OldCopyPathOf(ProgramPath(), oldCopy, sizeof oldCopy) && FileExists(oldCopy)) {
    DeleteFileA(oldCopy);  // tried again at the next start if it fails
  }

  if (CurrentFlavour() == Flavour::Dvd) {
    char discWright[kPathSize];
    // A path too long to join counts as a missing DiscWright.dll.
    if (!JoinPath(ProgramFolder(), "DiscWright.dll", discWright, sizeof discWright) ||
        !FileExists(discWright)) {
      SetFlavour(Flavour::Plain);
    }
  }

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  if (options.mode == StartMode::Install) {
    CopyDialog copyDialog;
    if (copyDialog.DoModal(Instance(), IDD_COPY, nullptr) == IDOK) StartEditor();
    return false;
  }

  // The dialog template holds a rich-edit 1.0 control; its class must be registered.
  richEdit1_.Attach(LoadLibraryA("RICHED32.DLL"));
  mainWindow_ = std::make_unique<UpdateDialog>();
  // Set before Create, so the mode is already known while the window is being made.
  mainWindow_->SetQuiet(options.mode == StartMode::QuietCheck);
  if (!mainWindow_->Create(Instance(), IDD_UPDATE, nullptr)) return false;
  SetMainWindow(mainWindow_->Hwnd());
  if (options.mode != StartMode::QuietCheck) ShowWindow(mainWindow_->Hwnd(), SW_SHOW);
  return true;
}

int UpdaterApp::ExitInstance() {
  mainWindow_.reset();
  instanceEvent_.Close();
  return 0;
}

bool StartEditor() {
  char editor[kPathSize];
  if (!JoinPath(ProgramFolder(), "Reelsmith.exe", editor, sizeof editor)) return false;
  // The quotes, the blank and the star add four characters to the path, which the eight extra
  // bytes hold. The quotes keep a folder name with blanks in one piece.
  char commandLine[kPathSize + 8];
  if (!CopyText(commandLine, sizeof commandLine, "\"") ||
      !AppendText(commandLine, sizeof commandLine, editor) ||
      !AppendText(commandLine, sizeof commandLine, "\" *")) {
    return false;
  }
  // WinExec reports success with a value above 31; lower values are error codes.
  return WinExec(commandLine, SW_SHOW) > 31;
}

}  // namespace patchling
