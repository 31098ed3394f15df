// The top-level windows tests put controls on: a class of the test's own, registered on
// first use, and a ground in the colour the controls are drawn for. Header-only.
#pragma once

#include <windows.h>

namespace testsupport {

// The class of a test's window. `cursor` and `background` as in WNDCLASS (null: none).
struct TestWindowClass {
  const char* name;
  WNDPROC proc;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// A top-level window of `windowClass` at (x, y), registering the class first (a class
// registered before stays as it is). Null when the window cannot be made.
inline HWND MakeTestWindow(const TestWindowClass& windowClass, const char* title, int x, int y, int width,
                           int height, DWORD style = WS_POPUP | WS_VISIBLE) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = windowClass.proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = windowClass.name;
  wc.hCursor = windowClass.cursor;
  wc.hbrBackground = windowClass.background;
  RegisterClassA(&wc);
  return CreateWindowExA(0, windowClass.name, title, style, x, y, width, height, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// Fills the client area of `window` on `dc` with `colour`: a test window's WM_ERASEBKGND,
// so that skinned children show on the page colour they are drawn for. Returns 1 (erased).
inline LRESULT EraseWithColour(HWND window, HDC dc, COLORREF colour) {
  RECT r;
  GetClientRect(window, &r);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  return 1;
}

}  // namespace testsupport
