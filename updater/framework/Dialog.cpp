/*
 * Connects a dialog window to its object. The object's address travels as the creation parameter,
 * is stored in the window's DWLP_USER slot at WM_INITDIALOG, and is read back for each later
 * message, which Dispatch turns into a handler call. The slot and hwnd_ are set and cleared
 * together, so an empty slot means that no handler may run.
 */
#include "updater/framework/Dialog.h"

#include <cstring>

namespace patchling {

Dialog::~Dialog() {
  // A modeless window that outlives its object would call into freed memory.
  DestroyWithoutHandlers();
}

void Dialog::DestroyWithoutHandlers() {
  if (!hwnd_ || modal_) return;
  HWND hwnd = hwnd_;
  // With the slot emptied first, DialogProc ignores the messages DestroyWindow sends,
  // OnFinalDestroy included. That also skips its WM_NCDESTROY step, so hwnd_ is cleared here.
  SetWindowLongPtrA(hwnd, DWLP_USER, 0);
  hwnd_ = nullptr;
  DestroyWindow(hwnd);
}

INT_PTR Dialog::DoModal(HINSTANCE instance, int templateId, HWND parent) {
  modal_ = true;
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

bool Dialog::Create(HINSTANCE instance, int templateId, HWND parent) {
  modal_ = false;
  HWND hwnd = CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
  return hwnd != nullptr;
}

void Dialog::Destroy() {
  if (!hwnd_) return;
  if (modal_) {
    // EndDialog only asks the modal loop to finish; the window goes away after the current handler
    // returns.
    EndDialog(hwnd_, IDCANCEL);
  } else {
    DestroyWindow(hwnd_);
  }
}

void Dialog::SetTextIfChanged(HWND window, const char* text) {
  char current[512];
  current[0] = '\0';
  // Text of 512 characters or more is read back cut to 511, so it compares as different and is set
  // every time.
  GetWindowTextA(window, current, sizeof current);
  if (std::strcmp(current, text) != 0) SetWindowTextA(window, text);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while the slot is still empty.
  if (!self) return FALSE;

  INT_PTR answer = FALSE;
  try {
    answer = self->Dispatch(message, wParam, lParam);
  } catch (...) {
    // A failing handler must not unwind through the system's code.
    answer = FALSE;
  }
  // Unbinding waits until WM_NCDESTROY has been dispatched, so handlers still see hwnd_.
  // OnFinalDestroy may delete the object, so only the local answer is used afterwards.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    self->OnFinalDestroy();
  }
  return answer;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                       : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
      if (!OnNotify(static_cast<int>(header->idFrom), header, result)) return FALSE;
      SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER:
      return OnTimer(wParam) ? TRUE : FALSE;
    case WM_DESTROY:
      OnDestroy();
      return TRUE;
    default: {
      LRESULT result = 0;
      if (!OnMessage(message, wParam, lParam, result)) return FALSE;
      // Dialog procedures answer most messages through DWLP_MSGRESULT; the few
      // that return their value directly are listed in the dialog documentation.
      switch (message) {
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: case WM_COMPAREITEM: case WM_VKEYTOITEM:
        case WM_CHARTOITEM: case WM_QUERYDRAGICON:
          return static_cast<INT_PTR>(result);
        default:
          SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
          return TRUE;
      }
    }
  }
}

}  // namespace patchling
