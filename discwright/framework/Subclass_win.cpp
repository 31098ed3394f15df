/*
 * Puts an object in front of a window's own procedure through the common controls' subclass
 * functions. Attach hands over the object's pointer, Proc gets it back with each message, and what
 * OnMessage leaves goes on to DefSubclassProc.
 */
#include "discwright/framework/Subclass.h"

#include <commctrl.h>

namespace dw {

// One id for all our subclasses: the object pointer tells them apart.
constexpr UINT_PTR kSubclassId = 0x4457;

bool Subclass::Attach(HWND hwnd) {
  Detach();
  if (!hwnd || !SetWindowSubclass(hwnd, &Subclass::Proc, kSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)))
    return false;
  hwnd_ = hwnd;
  return true;
}

void Subclass::Detach() {
  if (!hwnd_) return;
  RemoveWindowSubclass(hwnd_, &Subclass::Proc, kSubclassId);
  hwnd_ = nullptr;
}

LRESULT Subclass::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Subclass::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Subclass*>(data);
  LRESULT result = 0;
  bool handled = false;
  try {
    handled = self->OnMessage(message, wParam, lParam, result);
  } catch (...) {
    // A throw counts as not handled, so the window still does its default work.
    handled = false;
  }
  // The window's last message: the hook comes off, and the message is passed on even if handled,
  // so the window can finish its own cleanup.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &Subclass::Proc, kSubclassId);
    self->hwnd_ = nullptr;
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }
  return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace dw
