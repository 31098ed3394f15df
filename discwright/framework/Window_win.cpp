/*
 * Ties Win32 windows to Window objects and turns their messages into handler calls. Create passes
 * the object through CreateWindowExA, and WindowProc stores it as a window property during
 * WM_NCCREATE; later messages find it there and go through Dispatch, which falls back to
 * DefaultProc. The binding ends at WM_NCDESTROY, or earlier in DestroyWithoutHandlers. Class names
 * are recorded in a file-wide table, so a class must be registered before its windows are created
 * and is unregistered from that table.
 */
#include "discwright/framework/Window.h"

#include <cstring>

namespace dw {
namespace {

constexpr int kMaxClasses = 32;
char g_classes[kMaxClasses][64];
int g_classCount = 0;

// Marks our windows' user data, so that a window of another class is never taken for one.
constexpr char kBindingProperty[] = "dw.Window";

}  // namespace

HINSTANCE FrameworkModule() {
  HMODULE module = nullptr;
  // Looking the module up by an address inside it gives the module holding this code, be it a DLL
  // or the program. The reference count stays as it was, so there is nothing to free.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&FrameworkModule), &module);
  return module;
}

bool RegisterWindowClass(const char* name, UINT style, HCURSOR cursor, HBRUSH background) {
  HINSTANCE instance = FrameworkModule();
  WNDCLASSA existing;
  if (GetClassInfoA(instance, name, &existing)) return true;
  // Checked before registering, so that each class registered here has room in the table: at most
  // 32 names of up to 63 characters plus the terminator.
  if (g_classCount == kMaxClasses || std::strlen(name) >= sizeof g_classes[0]) return false;
  WNDCLASSA windowClass = {};
  windowClass.style = style;
  windowClass.lpfnWndProc = &Window::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = cursor ? cursor : LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  if (!RegisterClassA(&windowClass)) return false;
  std::strcpy(g_classes[g_classCount++], name);
  return true;
}

// Windows refuses to unregister a class that still has windows, so destroy those first.
void UnregisterWindowClasses() {
  HINSTANCE instance = FrameworkModule();
  while (g_classCount > 0) UnregisterClassA(g_classes[--g_classCount], instance);
}

Window::~Window() { DestroyWithoutHandlers(); }

bool Window::Create(const char* className, const char* text, DWORD style, DWORD exStyle,
                    const RECT& rect, HWND parent, UINT_PTR idOrMenu) {
  if (hwnd_) return false;
  HWND hwnd = CreateWindowExA(exStyle, className, text, style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(idOrMenu), FrameworkModule(), this);
  return hwnd != nullptr;
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Window::DestroyWithoutHandlers() {
  if (!hwnd_) return;
  HWND hwnd = hwnd_;
  // Without the property WindowProc finds no object, so the messages DestroyWindow sends get
  // default handling. The destructor relies on this, as the derived part is already gone by then.
  RemovePropA(hwnd, kBindingProperty);
  hwnd_ = nullptr;
  DestroyWindow(hwnd);
}

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Window*>(GetPropA(hwnd, kBindingProperty)) : nullptr;
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      SetPropA(hwnd, kBindingProperty, self);
    }
  } else {
    self = FromHandle(hwnd);
  }
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has bound the object.
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);

  LRESULT result = 0;
  try {
    result = self->Dispatch(message, wParam, lParam);
  } catch (...) {
    // A failing handler must not unwind through the system's code; a failed creation
    // makes the window go.
    result = message == WM_CREATE ? -1 : 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(hwnd, kBindingProperty);
    self->hwnd_ = nullptr;
    // The object is not touched after this call, and its handle is already cleared.
    self->OnFinalDestroy();
  }
  return result;
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Returning -1 makes CreateWindowExA destroy the window and return null, so Create reports
      // false.
      return OnCreate(*reinterpret_cast<CREATESTRUCTA*>(lParam)) ? 0 : -1;
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
      break;
    case WM_NOTIFY: {
      LRESULT result = 0;
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && OnNotify(static_cast<int>(header->idFrom), header, result)) return result;
      break;
    }
    case WM_TIMER:
      if (OnTimer(wParam)) return 0;
      break;
    case WM_SIZE:
      if (OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam))) return 0;
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd_, &paint);
      try {
        OnPaint(dc, paint);
      } catch (...) {
      }
      EndPaint(hwnd_, &paint);
      return 0;
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default: {
      LRESULT result = 0;
      if (OnMessage(message, wParam, lParam, result)) return result;
      break;
    }
  }
  return DefaultProc(message, wParam, lParam);
}

}  // namespace dw
