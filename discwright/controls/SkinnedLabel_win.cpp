/*
 * A child window that draws its own text over an image or a plain colour. WM_PAINT and SetText
 * both end in PaintTo, which draws through an off-screen bitmap, while PaintDirect does the
 * drawing proper from a plan made of the sizes, the style and the enabled state. Mouse presses go
 * through mouse_, whose answer decides between passing the press to the parent, and taking the
 * capture and reporting a click on release. Images are owned and released here; fonts are only
 * borrowed.
 */
#include "discwright/controls/SkinnedLabel.h"

#include <string>

#include "discwright/framework/Handle.h"

namespace dw {
namespace {

RECT ToRect(const geo::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Setting the same image again changes nothing; releasing it first could leave the slot with a
// freed image.
void Replace(kit::Image*& slot, kit::Image* image) {
  if (slot == image) return;
  if (slot) slot->Release();
  slot = image;
}

}  // namespace

SkinnedLabel::~SkinnedLabel() {
  DestroyWithoutHandlers();
  Replace(stretchImage_, nullptr);
  Replace(halvesImage_, nullptr);
  font_ = nullptr;
}

bool SkinnedLabel::Create(const char* text, DWORD style, const RECT& rect, HWND parent, int id) {
  if (!RegisterWindowClass(kClassName, 0, LoadCursor(nullptr, IDC_ARROW))) return false;
  return Window::Create(kClassName, text ? text : "", style | WS_CHILD, 0, rect, parent,
                        static_cast<UINT_PTR>(id));
}

void SkinnedLabel::SetText(const char* text) {
  // Without a window the text is dropped, not kept for a later Create.
  if (!Hwnd()) return;
  Send(WM_SETREDRAW, FALSE);
  SetWindowTextA(Hwnd(), text ? text : "");
  Send(WM_SETREDRAW, TRUE);
  // Straight through the window's context: the new text shows without an erase.
  ValidateRect(Hwnd(), nullptr);
  if (IsWindowVisible(Hwnd())) {
    WindowDC dc(Hwnd());
    if (dc.Get()) PaintTo(dc.Get());
  }
}

void SkinnedLabel::SetFont(HFONT font) {
  font_ = font;
  // The WM_SETFONT handler stores the handle in windowFont_ as well, and TRUE makes it invalidate
  // the label.
  if (Hwnd()) Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void SkinnedLabel::SetBackgroundImage(kit::Image* image) {
  Replace(stretchImage_, image);
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void SkinnedLabel::SetHalvesImage(kit::Image* image) {
  Replace(halvesImage_, image);
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void SkinnedLabel::PaintTo(HDC dc) {
  if (!dc || !Hwnd()) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  // Everything is drawn in a picture first and copied in one go.
  UniqueMemoryDC memory(dc);
  // Made from dc, not from the memory context, which starts with a one-pixel monochrome bitmap and
  // would give a bitmap without colour.
  UniqueGdiObject<HBITMAP> bitmap(memory.Get() ? CreateCompatibleBitmap(dc, width, height) : nullptr);
  if (!bitmap) {
    PaintDirect(dc, width, height);
    return;
  }
  {
    // The inner block puts the old bitmap back before this one is deleted, as a bitmap still
    // selected cannot be.
    ScopedSelectObject select(memory.Get(), bitmap.Get());
    PaintDirect(memory.Get(), width, height);
    BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
  }
}

void SkinnedLabel::PaintDirect(HDC dc, int width, int height) {
  const auto sizeOf = [](const kit::Image* image) {
    return image ? geo::Size{image->Width(), image->Height()} : geo::Size{};
  };
  const int length = GetWindowTextLengthA(Hwnd());
  const uint32_t style = static_cast<uint32_t>(GetWindowLongPtrA(Hwnd(), GWL_STYLE));
  const label::LabelPaintPlan plan =
      label::PlanLabelPaint({width, height}, sizeOf(stretchImage_), sizeOf(halvesImage_),
                            IsWindowEnabled(Hwnd()) != FALSE, style, length > 0);
  const RECT dest = ToRect(plan.dest);
  const RECT source = ToRect(plan.source);
  switch (plan.background) {
    case label::Background::Stretch:
      stretchImage_->DrawStretched(dc, dest, &source);
      break;
    case label::Background::Halves:
      halvesImage_->DrawStretched(dc, dest, &source);
      break;
    case label::Background::Solid: {
      const COLORREF old = SetBkColor(dc, backColour_);
      // Zero characters with ETO_OPAQUE fill the rectangle in the background colour, with no brush
      // to create and delete.
      ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &dest, "", 0, nullptr);
      SetBkColor(dc, old);
      break;
    }
  }
  if (!plan.drawText) return;
  // One more than the length for the terminator: a text of 5 characters needs 6 bytes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(Hwnd(), &text[0], length + 1);
  HFONT font = font_ ? font_ : windowFont_;
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, textColour_);
  RECT textRect = ToRect(plan.textRect);
  {
    ScopedSelectObject select(dc, font);
    DrawTextA(dc, text.c_str(), -1, &textRect, plan.textFlags);
  }
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

bool SkinnedLabel::OnPaint(HDC dc, const PAINTSTRUCT&) {
  PaintTo(dc);
  return true;
}

bool SkinnedLabel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_SETFONT:
      windowFont_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(Hwnd(), nullptr, FALSE);
      result = 0;
      return true;
    case WM_GETFONT:
      result = reinterpret_cast<LRESULT>(windowFont_);
      return true;
    case WM_ENABLE:
      // The enabled state goes into the paint plan, so a change needs a new paint.
      InvalidateRect(Hwnd(), nullptr, FALSE);
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      result = DefaultProc(message, wParam, lParam);
      HWND parent = GetParent(Hwnd());
      const label::LabelMouseAction action = mouse_.LeftDown(parent != nullptr);
      if (action.forwardToParent) {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(Hwnd(), &p);
        ScreenToClient(parent, &p);
        // The point is now in the parent's client coordinates: with the label at (10, 5), a press
        // at (3, 4) arrives as (13, 9). A double click is passed on as a plain press too.
        SendMessageA(parent, WM_LBUTTONDOWN, wParam, static_cast<LPARAM>(label::PackPoint(p.x, p.y)));
      } else if (mouse_.Pressed()) {
        SetCapture(Hwnd());
      }
      return true;
    }
    case WM_LBUTTONUP: {
      result = DefaultProc(message, wParam, lParam);
      RECT client;
      GetClientRect(Hwnd(), &client);
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const label::LabelMouseAction action = mouse_.LeftUp(PtInRect(&client, p) != FALSE);
      // ReleaseCapture sends WM_CAPTURECHANGED, which cancels the press, so LeftUp has to decide
      // the click before this.
      if (GetCapture() == Hwnd()) ReleaseCapture();
      if (action.click) {
        // Identifies the label by its id alone: the notification code and the window handle are
        // both 0.
        SendMessageA(GetParent(Hwnd()), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(Hwnd()), 0), 0);
      }
      return true;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // A press that ends any other way is no click.
      if (reinterpret_cast<HWND>(lParam) != Hwnd()) mouse_.Cancel();
      return false;
    default:
      return false;
  }
}

}  // namespace dw
