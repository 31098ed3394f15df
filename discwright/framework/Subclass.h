// Subclassing of a window we did not create (a control from a template, a common
// control): our handler sees each message first and passes on what it leaves. Detached
// in the destructor and when the window goes.
#pragma once

#include <windows.h>

namespace dw {

class Subclass {
public:
  Subclass() = default;
  virtual ~Subclass() { Detach(); }
  Subclass(const Subclass&) = delete;
  Subclass& operator=(const Subclass&) = delete;

  bool Attach(HWND hwnd);
  void Detach();
  HWND Hwnd() const { return hwnd_; }

protected:
  // Return true and set result to answer a message; false passes it on.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }
  // The window's own handling of a message.
  LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR data);

  HWND hwnd_ = nullptr;
};

}  // namespace dw
