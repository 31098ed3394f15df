/*
 * Draws the bar once into an off-screen picture and answers each paint by copying that picture.
 * Create, SetSegments and OnSize all go through Render, which asks PlanBar for the geometry, draws
 * frame and fills with GDI, then writes the hatch into the bits. Segments set before the window
 * exists are only stored, and Create's own Render call draws them.
 */
#include "discwright/controls/ProportionBar.h"

#include "discwright/framework/Handle.h"

namespace dw {

COLORREF ProportionBar::ButtonFace() {
  // The value must not change while segments are held: PlanBar and ComposeShareText recognise a
  // button-face first segment by comparing its stored colour with this one.
  static const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return face;
}

ProportionBar::~ProportionBar() {
  DestroyWithoutHandlers();
  if (picture_) picture_->Release();
}

bool ProportionBar::Create(const RECT& rect, HWND parent, int id, DWORD style) {
  if (!RegisterWindowClass(kClassName, 0, LoadCursor(nullptr, IDC_ARROW))) return false;
  if (!Window::Create(kClassName, "", style | WS_CHILD, 0, rect, parent, static_cast<UINT_PTR>(id)))
    return false;
  Render();
  return true;
}

void ProportionBar::SetSegments(const Segment* list, int count, double rangeStart, double rangeEnd) {
  if (count <= 0 || !list) return;
  segments_.assign(static_cast<size_t>(count), bar::BarSegment{});
  for (int i = 0; i < count; ++i) {
    segments_[i].size = list[i].value;
    segments_[i].colour = bar::SegmentColour(list[i].kind, ButtonFace());
  }
  rangeStart_ = rangeStart;
  rangeEnd_ = rangeEnd;
  Render();
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ProportionBar::ComposeText(char* buffer, size_t cap) const {
  if (!buffer || cap == 0) return;
  // Without a parent both captions stay empty and the text is numbers only, such as "25%, 75%".
  char first[64] = "", second[64] = "";
  HWND parent = Hwnd() ? GetParent(Hwnd()) : nullptr;
  if (parent) {
    GetDlgItemTextA(parent, kFirstCaptionId, first, sizeof first);
    GetDlgItemTextA(parent, kSecondCaptionId, second, sizeof second);
  }
  bar::ComposeShareText(buffer, cap, segments_.data(), segments_.size(), rangeStart_, rangeEnd_,
                        ButtonFace(), first, second);
}

void ProportionBar::Render() {
  if (!Hwnd()) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  const int width = client.right, height = client.bottom;
  // A picture of the right size is reused; otherwise the old one is released before its
  // replacement is made.
  if (!picture_ || picture_->Width() != width || picture_->Height() != height) {
    if (picture_) picture_->Release();
    picture_ = kit::Image::New24(width, height);
  }
  if (!picture_) return;

  const bar::BarPlan plan = bar::PlanBar({width, height}, segments_.data(), segments_.size(), rangeStart_,
                                         rangeEnd_, ButtonFace());
  {
    UniqueMemoryDC memory(nullptr);
    if (!memory.Get()) return;
    ScopedSelectObject selectPicture(memory.Get(), picture_->Bitmap());
    UniqueGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, bar::kFrameColour));
    UniqueGdiObject<HBRUSH> face(CreateSolidBrush(ButtonFace()));
    {
      ScopedSelectObject selectPen(memory.Get(), pen.Get());
      ScopedSelectObject selectBrush(memory.Get(), face.Get());
      // Outlines with the pen and fills with the brush over the whole client area, so a reused
      // picture keeps no earlier fills or hatch.
      Rectangle(memory.Get(), plan.frame.left, plan.frame.top, plan.frame.right, plan.frame.bottom);
    }
    for (const bar::FillSpan& fill : plan.fills) {
      UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(fill.colour));
      const RECT r = {fill.left, plan.inner.top, fill.right, plan.inner.bottom};
      FillRect(memory.Get(), &r, brush.Get());
    }
    // GDI may batch its calls; they must finish before the bits are written directly, or a late
    // fill could cover the hatch.
    GdiFlush();
  }
  // The hatch goes straight into the picture's bits.
  bar::HatchStrip(picture_->Bits(), static_cast<size_t>(picture_->Stride()), width, height, plan.hatchLeft);
  bar::HatchStrip(picture_->Bits(), static_cast<size_t>(picture_->Stride()), width, height, plan.hatchRight);
}

void ProportionBar::PaintTo(HDC dc) {
  if (dc && picture_) picture_->Draw(dc, 0, 0);
}

bool ProportionBar::OnPaint(HDC dc, const PAINTSTRUCT&) {
  PaintTo(dc);
  return true;
}

bool ProportionBar::OnSize(UINT, int, int) {
  // Rendering comes first so that the repaint copies a picture of the new size.
  Render();
  InvalidateRect(Hwnd(), nullptr, FALSE);
  return true;
}

bool ProportionBar::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != WM_ERASEBKGND) return false;
  // Nonzero tells Windows the background is done; the picture covers the client area, and erasing
  // first would flicker.
  result = 1;
  return true;
}

}  // namespace dw
