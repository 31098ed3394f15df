#include "installer/CopyDialog_win.h"

#include "engine/Places_win.h"

bool CopyDialog::OnInitDialog() {
  // Nothing staged: nothing to install, the editor starts straight away.
  if (!CompletionMarkerExists()) {
    EndModal(IDOK);
    return true;
  }
  // Installing staged files is not built yet: leave them, and the marker, for
  // a Patchling that can.
  EndModal(IDCANCEL);
  return true;
}

bool CopyDialog::OnCommand(int id, int code, HWND control) {
  // Enter and Escape must not end the copying window.
  return id == IDOK || id == IDCANCEL;
}
