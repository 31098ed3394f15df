/*
 * Paints a list view's header from a skin image once one is set. PaintTo asks the header control
 * for its column rectangles, gets a list of pieces planned from them and the image size, and draws
 * each piece with its text on top. WM_PAINT and WM_PRINTCLIENT both lead there; with no image
 * OnMessage handles nothing, so the control paints itself.
 */
#include "discwright/controls/SkinnedHeader.h"

#include <commctrl.h>

#include <vector>

#include "discwright/controls/HeaderGeometry.h"

namespace dw {
namespace {

RECT ToRect(const geo::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

SkinnedHeader::~SkinnedHeader() {
  // Back to the plain header first, so that no paint reaches a released image.
  Detach();
  setImage(nullptr);
}

bool SkinnedHeader::setImage(int imageId, HMODULE module) {
  kit::Image* image = kit::Image::FromId(imageId, module);
  // Runs after a failed load too: the null drops the former image, so false leaves the plain
  // header.
  setImage(image);
  return image != nullptr;
}

void SkinnedHeader::setImage(kit::Image* image) {
  // The image already held must not be released here, or image_ could point to a freed one.
  if (image_ == image) return;
  if (image_) image_->Release();
  image_ = image;
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, TRUE);
}

void SkinnedHeader::PaintTo(HDC dc) {
  if (!dc || !Hwnd() || !image_) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  const int count = static_cast<int>(SendMessageA(Hwnd(), HDM_GETITEMCOUNT, 0, 0));
  std::vector<geo::Rect> items;
  for (int i = 0; i < count; ++i) {
    RECT item = {};
    SendMessageA(Hwnd(), HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
    items.push_back({item.left, item.top, item.right, item.bottom});
  }
  const auto pieces = header::PlanHeaderPaint({client.left, client.top, client.right, client.bottom},
                                              items, {image_->Width(), image_->Height()});

  HFONT font = font_ ? font_ : reinterpret_cast<HFONT>(SendMessageA(Hwnd(), WM_GETFONT, 0, 0));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (const header::HeaderPiece& piece : pieces) {
    const RECT dest = ToRect(piece.dest);
    const RECT source = ToRect(piece.source);
    image_->DrawFramed(dc, dest, source, header::kFrameBorder, header::kFrameBorder,
                       header::kFrameBorder, header::kFrameBorder);
    if (piece.drawInner) {
      const RECT innerDest = ToRect(piece.innerDest);
      const RECT innerSource = ToRect(piece.innerSource);
      image_->DrawStretched(dc, innerDest, &innerSource);
    }
    if (piece.filler) continue;

    char text[128] = "";
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!SendMessageA(Hwnd(), HDM_GETITEMA, piece.item, reinterpret_cast<LPARAM>(&item)) || !text[0])
      continue;
    // Ends the text inside the buffer in case the control handed back 128 characters without a
    // terminator.
    text[sizeof text - 1] = '\0';
    RECT textRect = ToRect(piece.textRect);
    // A header without a font of its own draws with the context's; none is selected then.
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    DrawTextA(dc, text, -1, &textRect, header::TextFlags(static_cast<uint32_t>(item.fmt)));
    if (previous) SelectObject(dc, previous);
  }
  SetBkMode(dc, oldMode);
}

bool SkinnedHeader::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!image_) return false;
  switch (message) {
    case WM_ERASEBKGND:
      // Nonzero says the background is done, so it is not cleared before the pieces are drawn over
      // it.
      result = 1;
      return true;
    case WM_PAINT:
      // A caller may pass its own context in wParam; BeginPaint is used only without one, as it
      // also validates the window.
      if (wParam) {
        PaintTo(reinterpret_cast<HDC>(wParam));
      } else {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Hwnd(), &paint);
        PaintTo(dc);
        EndPaint(Hwnd(), &paint);
      }
      result = 0;
      return true;
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wParam));
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace dw
