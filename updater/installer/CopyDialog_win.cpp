#include "updater/installer/CopyDialog_win.h"

#include <commctrl.h>
#include <process.h>

#include <vector>

#include "updater/engine/Places_win.h"
#include "updater/engine/Texts_win.h"
#include "updater/resources/resource.h"

namespace patchling {

unsigned __stdcall CopyDialog::CopyWorker(void* param) {
  CopyDialog* self = static_cast<CopyDialog*>(param);
  const HWND window = self->Hwnd();
  try {
    while (self->install_.CopyStep()) {
    }
  } catch (...) {
    // Nothing may unwind out of the thread; the finish sees the copy incomplete.
  }
  // The window ends on this command and its object may go with it: nothing of
  // the object is touched after the post.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(kFinishCommand, 0), 0);
  return 0;
}

bool CopyDialog::StartCopying() {
  const HWND progress = Item(IDC_PROGRESS);
  SendMessageA(progress, PBM_SETRANGE32, 0, install_.Total());
  SendMessageA(progress, PBM_SETPOS, 0, 0);
  SetTimer(Hwnd(), kProgressTimer, kProgressIntervalMs, nullptr);
  copying_ = true;
  // The dialog lives until the worker's finish command arrives, so the worker
  // may use it without its handle being kept.
  const uintptr_t thread = _beginthreadex(nullptr, 0, CopyWorker, this, 0, nullptr);
  if (thread == 0) {
    KillTimer(Hwnd(), kProgressTimer);
    copying_ = false;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

void CopyDialog::Finish() {
  KillTimer(Hwnd(), kProgressTimer);
  copying_ = false;
  if (!install_.Complete()) {
    // The marker and the files not yet copied stay for the next start; the marker
    // now records only those.
    char marker[kPathSize];
    char staging[kPathSize];
    if (GetCompletionMarkerPath(marker, sizeof marker) && GetStagingFolder(staging, sizeof staging)) {
      RecordRemainingStage(marker, staging, record_);
    }
    EndModal(IDCANCEL);
    return;
  }
  char marker[kPathSize];
  if (GetCompletionMarkerPath(marker, sizeof marker)) DeleteFileA(marker);
  char staging[kPathSize];
  char language[kPathSize];
  if (GetStagingFolder(staging, sizeof staging)) {
    // Each removal only succeeds on an empty folder; other folders stay behind.
    if (JoinPath(staging, "Language", language, sizeof language)) RemoveDirectoryA(language);
    RemoveDirectoryA(staging);
  }
  EndModal(IDOK);
}

bool CopyDialog::OnInitDialog() {
  // Nothing staged: nothing to install, the editor starts straight away.
  if (!CompletionMarkerExists()) {
    EndModal(IDOK);
    return true;
  }
  char staging[kPathSize];
  char marker[kPathSize];
  std::vector<StagedFileRecord>& record = record_;
  if (!GetStagingFolder(staging, sizeof staging) || !GetCompletionMarkerPath(marker, sizeof marker)) {
    EndModal(IDOK);
    return true;
  }
  install_.Enumerate(staging);
  // Only exactly what the download verified is installed: a stage with a file
  // missing, added or changed since, or a record that cannot be read, is discarded.
  if (!ReadStageRecord(marker, record) || !install_.MatchesRecord(staging, record)) {
    DiscardWithMessage(staging);
    return true;
  }
  const StageVerdict verdict = install_.PreFlightVerdict();
  if (verdict == StageVerdict::kRefused) {
    DiscardWithMessage(staging);
    return true;
  }
  if (verdict != StageVerdict::kReady) {
    // OK starts the editor without the update; the staged files and the marker
    // stay for the next attempt either way.
    const int answer = MessageBoxA(Hwnd(), LoadText(IDS_INSTALL_FAILED),
                                   LoadText(IDS_INSTALL_FAILED_CAPTION),
                                   MB_OKCANCEL | MB_ICONEXCLAMATION);
    EndModal(answer == IDOK ? IDOK : IDCANCEL);
    return true;
  }
  if (!StartCopying()) EndModal(IDCANCEL);
  return true;
}

bool CopyDialog::OnCommand(int id, int code, HWND control) {
  if (id == kFinishCommand && control == nullptr) {
    if (copying_) Finish();
    return true;
  }
  // Enter and Escape must not end the copying window.
  return id == IDOK || id == IDCANCEL;
}

bool CopyDialog::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) return false;
  SendMessageA(Item(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(install_.Copied()), 0);
  return true;
}

void CopyDialog::DiscardWithMessage(const char* staging) {
  DiscardStage(staging);
  MessageBoxA(Hwnd(), LoadText(IDS_STAGE_DISCARDED), LoadText(IDS_INSTALL_FAILED_CAPTION),
              MB_OK | MB_ICONEXCLAMATION);
  EndModal(IDOK);
}

}  // namespace patchling
