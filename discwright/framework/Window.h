// A window of a class of our own. One static window procedure binds the object to its
// window at WM_NCCREATE and hands messages to typed handlers; nothing thrown by a handler
// gets past it. The framework's classes live in the module that holds this code
// (DiscWright.dll) and are unregistered at the library's shutdown.
#pragma once

#include <windows.h>

namespace dw {

// The module the framework's code lives in (DiscWright.dll, or a test program).
HINSTANCE FrameworkModule();

// Registers (once) a window class whose procedure is Window's; false on failure.
bool RegisterWindowClass(const char* name, UINT style = 0, HCURSOR cursor = nullptr,
                         HBRUSH background = nullptr);
// Unregisters every class registered above (no window of them may be left).
void UnregisterWindowClasses();

class Window {
public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window of a class registered with RegisterWindowClass.
  bool Create(const char* className, const char* text, DWORD style, DWORD exStyle,
              const RECT& rect, HWND parent, UINT_PTR idOrMenu = 0);
  void Destroy();
  // Destroys the window without calling any more handlers: for a derived destructor,
  // whose members the handlers use are about to go.
  void DestroyWithoutHandlers();

  HWND Hwnd() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(hwnd_, message, wParam, lParam);
  }

  // The object bound to a window of ours, or null.
  static Window* FromHandle(HWND hwnd);

protected:
  // Handlers. Returning true means "handled".
  virtual bool OnCreate(const CREATESTRUCTA& create) { return true; }  // false: fail creation
  virtual bool OnCommand(int id, int code, HWND control) { return false; }
  virtual bool OnNotify(int id, NMHDR* header, LRESULT& result) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }
  virtual bool OnSize(UINT type, int cx, int cy) { return false; }
  virtual bool OnPaint(HDC dc, const PAINTSTRUCT& paint) { return false; }
  virtual void OnDestroy() {}
  // Last call for the window: the object is unbound and may delete itself here.
  virtual void OnFinalDestroy() {}
  // Any other message; return true and set result to answer it.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }

  // What the window would do without us.
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
  friend bool RegisterWindowClass(const char*, UINT, HCURSOR, HBRUSH);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

}  // namespace dw
