// A dialog, modal or modeless, from a resource template (of any module: DiscWright's
// come from the editor's language module) or from an in-memory template. One static
// dialog procedure binds the object to its window at WM_INITDIALOG and hands messages
// to typed handlers; nothing thrown by a handler gets past it.
#pragma once

#include <windows.h>

namespace dw {

class DialogTemplate;

class Dialog {
public:
  Dialog() = default;
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally; the value given to EndModal, or -1 when it could not run.
  INT_PTR DoModal(HINSTANCE module, int templateId, HWND parent);
  INT_PTR DoModal(const DialogTemplate& dialogTemplate, HWND parent);
  // Creates the dialog modelessly (hidden unless the template says WS_VISIBLE).
  bool Create(HINSTANCE module, int templateId, HWND parent);
  bool Create(const DialogTemplate& dialogTemplate, HWND parent);

  HWND Hwnd() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  bool IsModal() const { return modal_; }

  void EndModal(INT_PTR result) { EndDialog(hwnd_, result); }
  void Destroy();
  // Destroys a modeless window without calling any more handlers (for a derived
  // destructor, whose members the handlers use are about to go).
  void DestroyWithoutHandlers();

protected:
  virtual bool OnInitDialog() { return true; }  // true: let the dialog set the focus
  virtual bool OnCommand(int id, int code, HWND control) { return false; }
  virtual bool OnNotify(int id, NMHDR* header, LRESULT& result) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }
  virtual void OnDestroy() {}
  // Last call for the window: the object is unbound and may delete itself here.
  virtual void OnFinalDestroy() {}
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }

private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  bool modal_ = false;
};

}  // namespace dw
