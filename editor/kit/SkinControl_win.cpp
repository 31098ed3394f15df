#include "editor/kit/SkinControl_win.h"

#include <commctrl.h>

namespace rskit {
namespace {
// One id for every skin control's subclass: the object pointer tells them apart.
constexpr UINT_PTR kSkinSubclassId = 0x524B;
// Marks a skin control's window with its object (GetWindowSubclass is not in every
// comctl32 import library).
constexpr char kSkinProperty[] = "RsKit.SkinControl";
}  // namespace

SkinControl::~SkinControl() {
  if (!hwnd_) return;
  RemovePropA(hwnd_, kSkinProperty);
  RemoveWindowSubclass(hwnd_, &SkinControl::Proc, kSkinSubclassId);
}

bool SkinControl::Attach(HWND hwnd) {
  if (!hwnd || hwnd_) return false;
  if (!SetWindowSubclass(hwnd, &SkinControl::Proc, kSkinSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  hwnd_ = hwnd;
  SetPropA(hwnd, kSkinProperty, this);
  return true;
}

SkinControl* SkinControl::From(HWND hwnd) {
  return hwnd ? static_cast<SkinControl*>(GetPropA(hwnd, kSkinProperty)) : nullptr;
}

LRESULT SkinControl::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(hwnd_, message, wParam, lParam);
}

kit::Image* SkinControl::LoadImage(int id, HMODULE module) {
  return kit::Image::FromId(id, module ? module : kit::LanguageModule());
}

void SkinControl::PaintBuffered(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (!bitmap) {
    if (memory) DeleteDC(memory);
    Paint(dc);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  Paint(memory);
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

LRESULT CALLBACK SkinControl::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<SkinControl*>(data);
  if (message == WM_NCDESTROY) {
    RemovePropA(hwnd, kSkinProperty);
    RemoveWindowSubclass(hwnd, &SkinControl::Proc, kSkinSubclassId);
    self->hwnd_ = nullptr;
    delete self;
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  try {
    if (self->OnMessage(message, wParam, lParam, result)) return result;
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc) self->PaintBuffered(dc);
        EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_PRINTCLIENT:
        self->PaintBuffered(reinterpret_cast<HDC>(wParam));
        return 0;
      case WM_ERASEBKGND:
        return 1;
      default:
        break;
    }
  } catch (...) {
    return 0;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace rskit

namespace kit {

HWND CreateSkinControl(SkinKind kind, DWORD style, const RECT& rect, HWND parent, int id,
                       HMODULE module) {
  const char* className = nullptr;
  switch (kind) {
    case SkinKind::ScrollBar: className = "ScrollBar"; break;
    default: return nullptr;
  }
  HWND hwnd = CreateWindowExA(0, className, "", style | WS_CHILD, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return nullptr;
  rskit::SkinControl* control = nullptr;
  try {
    switch (kind) {
      case SkinKind::ScrollBar: control = rskit::NewScrollBar(hwnd, module); break;
    }
  } catch (...) {
    control = nullptr;
  }
  if (!control || !control->Attach(hwnd)) {
    delete control;
    DestroyWindow(hwnd);
    return nullptr;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

bool PaintSkinControl(HWND control, HDC dc) {
  rskit::SkinControl* skin = rskit::SkinControl::From(control);
  if (!skin || !dc) return false;
  try {
    skin->Paint(dc);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace kit
