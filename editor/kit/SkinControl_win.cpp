/*
 * Subclasses a system control's window so that an object of ours draws it and sees its messages
 * first. CreateSkinControl makes the window, has a factory build the matching object and attaches
 * the two; from then on a window property leads to the object, and Proc deletes it once the window
 * is destroyed. Proc offers messages to OnMessage, handles painting and erasing when that
 * declines, and leaves the rest to the class. The functions in kit look the object up by its
 * window and fail for a window without one.
 */
#include "editor/kit/SkinControl_win.h"
#include "editor/kit/SkinField_win.h"

#include <commctrl.h>

#include "editor/kit/SkinFolderBrowser_win.h"
#include "editor/kit/SkinTab_win.h"

namespace rskit {
namespace {
// One id for every skin control's subclass: the object pointer tells them apart.
constexpr UINT_PTR kSkinSubclassId = 0x524B;
// Marks a skin control's window with its object (GetWindowSubclass is not in every
// comctl32 import library).
constexpr char kSkinProperty[] = "RsKit.SkinControl";
}  // namespace

// hwnd_ is null when Attach never succeeded or WM_NCDESTROY has already cleaned up; then only a
// tooltip can be left to remove.
SkinControl::~SkinControl() {
  DestroyTooltip();
  if (!hwnd_) return;
  RemovePropA(hwnd_, kSkinProperty);
  RemoveWindowSubclass(hwnd_, &SkinControl::Proc, kSkinSubclassId);
}

bool SkinControl::Attach(HWND hwnd) {
  if (!hwnd || hwnd_) return false;
  // hwnd_ is set only once the subclass is in, so after a failure the destructor leaves the window
  // alone.
  if (!SetWindowSubclass(hwnd, &SkinControl::Proc, kSkinSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  hwnd_ = hwnd;
  SetPropA(hwnd, kSkinProperty, this);
  return true;
}

SkinControl* SkinControl::From(HWND hwnd) {
  return hwnd ? static_cast<SkinControl*>(GetPropA(hwnd, kSkinProperty)) : nullptr;
}

void FillWithPage(HDC dc, const RECT& rect) {
  const COLORREF old = SetBkColor(dc, kPageColour);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
  SetBkColor(dc, old);
}

LRESULT SkinControl::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(hwnd_, message, wParam, lParam);
}

// Reading hwnd_ after the default call relies on Proc's depth_ count, which keeps the object alive
// while OnMessage runs, so call this from there.
LRESULT SkinControl::CallDefaultAndRedraw(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallDefault(message, wParam, lParam);
  if (hwnd_) {  // the answer may have destroyed the window
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
  return result;
}

HFONT SkinControl::Font() const {
  auto font = reinterpret_cast<HFONT>(SendMessageA(hwnd_, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void SkinControl::PaintText(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour,
                            HFONT font) {
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old = SetTextColor(dc, colour);
  HGDIOBJ previous = SelectObject(dc, font);
  DrawTextA(dc, text.c_str(), -1, &rect, format);
  SelectObject(dc, previous);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

bool SkinControl::SetTooltip(const char* text) {
  if (!hwnd_) return false;
  DestroyTooltip();
  // Empty or null text just takes the tooltip away, and that counts as success.
  if (!text || !text[0]) return true;
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
  if (!tooltip_) return false;
  TOOLINFOA tool = {};
  // The short V1 size is accepted by comctl32 both before and from version 6; the full size is
  // refused by the older one.
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so nothing has to
  // relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(hwnd_);
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  tool.lpszText = const_cast<char*>(text);
  if (!SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) {
    DestroyTooltip();
    return false;
  }
  return true;
}

void SkinControl::DestroyTooltip() {
  if (tooltip_) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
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
  // Made from dc, not memory: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (!bitmap) {
    if (memory) DeleteDC(memory);
    Paint(dc);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  Paint(memory);
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // A bitmap must not be selected into a DC when it is deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

LRESULT CALLBACK SkinControl::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<SkinControl*>(data);
  if (message == WM_NCDESTROY) {
    self->DestroyTooltip();
    RemovePropA(hwnd, kSkinProperty);
    RemoveWindowSubclass(hwnd, &SkinControl::Proc, kSkinSubclassId);
    self->hwnd_ = nullptr;
    // A handler further up this window's stack (a click whose notification destroyed
    // the control) still holds the object: it goes when that handler returns.
    if (self->depth_ == 0)
      delete self;
    else
      self->dead_ = true;
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  bool handled = false;
  // Handlers send messages, so Proc can be entered again for the same object. Take a click whose
  // handler destroys the window: depth_ is 1 when WM_NCDESTROY arrives, so only dead_ is set, and
  // the delete happens below when depth_ is back at 0.
  ++self->depth_;
  try {
    handled = self->OnMessage(message, wParam, lParam, result);
    if (!handled && self->hwnd_) {
      switch (message) {
        case WM_PAINT: {
          PAINTSTRUCT paint;
          HDC dc = BeginPaint(hwnd, &paint);
          if (dc) self->PaintBuffered(dc);
          EndPaint(hwnd, &paint);
          handled = true;
          break;
        }
        case WM_PRINTCLIENT:
          self->PaintBuffered(reinterpret_cast<HDC>(wParam));
          handled = true;
          break;
        case WM_ERASEBKGND:
          // Tells the system no erasing is needed, which avoids a flash of background before the
          // buffered picture arrives.
          result = 1;
          handled = true;
          break;
        default:
          break;
      }
    }
  } catch (...) {
    // An exception must not run through the system's message dispatch, so it ends here as an
    // answer of 0.
    handled = true;
    result = 0;
  }
  if (--self->depth_ == 0 && self->dead_) {
    delete self;
    return result;
  }
  return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace rskit

namespace kit {

HWND CreateSkinControl(SkinKind kind, DWORD style, const RECT& rect, HWND parent, int id,
                       HMODULE module) {
  // Drop-down list, combo, edit and time-code edit: SkinField_win.cpp.
  if (rskit::IsFieldKind(kind)) return rskit::CreateFieldControl(kind, style, rect, parent, id, module);
  const char* className = nullptr;
  switch (kind) {
    case SkinKind::ScrollBar: className = "ScrollBar"; break;
    case SkinKind::ImageButton:
    case SkinKind::Check:
    case SkinKind::Radio: {
      className = "Button";
      // The button type is a number in the low bits, not a set of flags, so it is cleared before
      // the new one is put in. A check box asked for with BS_PUSHBUTTON becomes BS_AUTOCHECKBOX,
      // while BS_3STATE is kept.
      const DWORD type = style & BS_TYPEMASK;
      style &= ~static_cast<DWORD>(BS_TYPEMASK);
      if (kind == SkinKind::ImageButton)
        style |= type == BS_DEFPUSHBUTTON ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      else if (kind == SkinKind::Check)
        style |= (type == BS_CHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) ? type : BS_AUTOCHECKBOX;
      else
        style |= type == BS_RADIOBUTTON ? type : BS_AUTORADIOBUTTON;
      break;
    }
    case SkinKind::Progress: className = PROGRESS_CLASSA; break;
    case SkinKind::Tab: className = WC_TABCONTROLA; break;
    case SkinKind::FolderBrowser:
      className = "Static";
      style |= WS_CLIPCHILDREN;
      break;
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
      case SkinKind::ImageButton:
      case SkinKind::Check:
      case SkinKind::Radio: control = rskit::NewButton(hwnd, module, kind); break;
      case SkinKind::Progress: control = rskit::NewProgress(hwnd, module); break;
      case SkinKind::Tab: control = rskit::NewTab(hwnd, module); break;
      case SkinKind::FolderBrowser: control = rskit::NewFolderBrowser(hwnd, module); break;
      default: break;  // the fields are made above
    }
  } catch (...) {
    control = nullptr;
  }
  // Until Attach succeeds the object belongs to this function, so it is deleted here, and not by
  // the window's WM_NCDESTROY. Afterwards the window owns it.
  if (!control || !control->Attach(hwnd)) {
    delete control;
    DestroyWindow(hwnd);
    return nullptr;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return hwnd;
}

bool SetSkinButtonImage(HWND button, int imageId, HMODULE module) {
  rskit::SkinControl* skin = rskit::SkinControl::From(button);
  return skin && skin->SetButtonImage(imageId, module);
}

bool SetSkinButtonColours(HWND button, COLORREF normal, COLORREF hot, COLORREF disabled) {
  rskit::SkinControl* skin = rskit::SkinControl::From(button);
  return skin && skin->SetColours(normal, hot, disabled);
}

bool SetSkinTooltip(HWND control, const char* text) {
  rskit::SkinControl* skin = rskit::SkinControl::From(control);
  return skin && skin->SetTooltip(text);
}

HWND SkinTooltipWindow(HWND control) {
  rskit::SkinControl* skin = rskit::SkinControl::From(control);
  return skin ? skin->Tooltip() : nullptr;
}

// Draws unbuffered into the caller's DC, with the client origin at the DC's own. False means no
// skin control, no DC or an exception during painting, which may leave a partly drawn picture.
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
