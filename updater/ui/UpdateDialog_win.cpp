#include "ui/UpdateDialog_win.h"

#include "app/Flavour.h"
#include "engine/Texts_win.h"
#include "resources/resource.h"

bool UpdateDialog::OnInitDialog() {
  SetWindowTextA(Hwnd(), BuiltInTitle());
  SetItemText(IDC_HELPBUTTON, LoadText(IDS_HELP));
  SetItemText(IDC_BUTTON1, LoadText(IDS_DOWNLOAD));
  SetItemText(IDC_CLOSE, LoadText(IDS_CLOSE));
  return true;
}

bool UpdateDialog::OnCommand(int id, int code, HWND control) {
  if (id == IDCANCEL) {
    DestroyWindow(Hwnd());
    return true;
  }
  return false;
}

void UpdateDialog::OnDestroy() {
  // The main window's end is the process's end.
  PostQuitMessage(0);
}
