// A dialog built from a resource template, modal or modeless. One static dialog
// procedure binds the object to its window at WM_INITDIALOG and hands messages to
// typed handlers; nothing thrown by a handler gets past it.
#pragma once

#include <windows.h>

namespace patchling {

class Dialog {
public:
  Dialog() = default;
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally; returns the value given to EndModal, or -1.
  INT_PTR DoModal(HINSTANCE instance, int templateId, HWND parent);
  // Creates the dialog modelessly (hidden unless the template says WS_VISIBLE).
  bool Create(HINSTANCE instance, int templateId, HWND parent);

  HWND Hwnd() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  bool IsModal() const { return modal_; }

  void EndModal(INT_PTR result) { EndDialog(hwnd_, result); }
  void Destroy();
  // Destroys a modeless window without calling any more handlers. For a derived
  // destructor: its window must go before the members the window uses (a font, the
  // library of a control's class), and its handlers must not run on a half-gone object.
  void DestroyWithoutHandlers();

  void SetItemText(int id, const char* text) { SetDlgItemTextA(hwnd_, id, text); }
  // Sets a window's text only when it differs, so a steady display never repaints.
  static void SetTextIfChanged(HWND window, const char* text);
  void EnableItem(int id, bool enable) { EnableWindow(Item(id), enable ? TRUE : FALSE); }
  void ShowItem(int id, bool show) { ShowWindow(Item(id), show ? SW_SHOW : SW_HIDE); }

protected:
  // Handlers. Returning true from a handler means "handled".
  virtual bool OnInitDialog() { return true; }  // true: let the dialog set the focus
  virtual bool OnCommand(int id, int code, HWND control) { return false; }
  virtual bool OnNotify(int id, NMHDR* header, LRESULT& result) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }
  virtual void OnDestroy() {}
  // Last call for the window: the object is unbound and may delete itself here.
  virtual void OnFinalDestroy() {}
  // Any other message; return true and set result to answer it.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }

private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  bool modal_ = false;
};

}  // namespace patchling
