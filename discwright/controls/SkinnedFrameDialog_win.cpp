/*
 * Turns non-client messages into a skinned frame. OnMessage keeps frameFlags_ up to date, measures
 * the window, and asks the frame geometry for a layout, a hit code or a client area; PaintFrame
 * draws from a paint plan with the images in images_. Mouse messages go to buttons_, and Apply
 * carries out the actions it returns. Points and rectangles are reckoned from the window's top
 * left corner, not the client's, so mouse positions are converted first. With no images, messages
 * go to the base page instead, apart from those handled ahead of that test.
 */
#include "discwright/controls/SkinnedFrameDialog.h"

#include "discwright/framework/Handle.h"

namespace dw {
namespace {

RECT ToRect(const geo::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Border corners of the frame draw.
constexpr int kCornerWidth = 20;
constexpr int kCornerHeight = 50;
constexpr UINT kCaptionTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;  // 0x8824

}  // namespace

SkinnedFrameDialog::~SkinnedFrameDialog() {
  DestroyWithoutHandlers();
  intptr_t cookie = 0;
  if (modal_.End(&cookie)) kit::ModalEnd(nullptr, cookie);
  ReleaseImages();
}

// Frees the record in each case, but the images by ownership: kOwnsAll releases the four one by
// one, kOwnsCaption the caption alone, kOwnsNone nothing. Does nothing when there is no record.
void SkinnedFrameDialog::ReleaseImages() {
  if (!images_) return;
  if (images_->ownership == kOwnsAll) {
    for (kit::Image* image : {images_->border, images_->buttons, images_->grip})
      if (image) image->Release();
  }
  // The caption owns the images the kit derived from it.
  if (images_->ownership != kOwnsNone && images_->caption) images_->caption->Release();
  delete images_;
  images_ = nullptr;
}

bool SkinnedFrameDialog::LoadFrameImage(int id, HMODULE module) {
  return SetFrameImage(kit::Image::FromId(id, module));
}

// Takes over caption on every path: a caption whose parts cannot be derived is released here, so
// the caller must not touch it after a false. A failure, null included, also drops the previous
// images, and OnMessage then leaves the frame to the base page.
bool SkinnedFrameDialog::SetFrameImage(kit::Image* caption) {
  auto* images = new FrameImages;
  images->caption = caption;
  images->ownership = kOwnsCaption;
  if (!caption || !caption->DeriveFrameImages()) {
    if (caption) caption->Release();
    delete images;
    ReleaseImages();
    RepaintFrame();
    return false;
  }
  images->border = caption->Border();
  images->buttons = caption->Buttons();
  images->grip = caption->Grip();
  // The old record goes only now, and images_ is set before the repaint, because RepaintFrame
  // brings messages back into OnMessage that read it.
  ReleaseImages();
  images_ = images;
  RepaintFrame();
  return true;
}

void SkinnedFrameDialog::SetCaptionColours(COLORREF inactive, COLORREF active) {
  inactiveTextColour_ = inactive;
  activeTextColour_ = active;
}

void SkinnedFrameDialog::SetCaptionText(const char* text) {
  captionText_ = text ? text : "";
  RepaintFrame();
}

void SkinnedFrameDialog::SetCaptionButtons(unsigned present) {
  constexpr unsigned kButtons = frame::kMinimiseButton | frame::kMaximiseButton | frame::kCloseButton;
  // Only the three button bits are replaced: other flags such as kActive survive, and stray bits
  // in present are ignored.
  frameFlags_ = (frameFlags_ & ~kButtons) | (present & kButtons);
  // A full frame paint draws the buttons (and the border over the places of the absent ones).
  RepaintFrame();
}

frame::FrameImageSizes SkinnedFrameDialog::ImageSizes() const {
  frame::FrameImageSizes sizes;
  if (!images_) return sizes;
  const auto size = [](const kit::Image* image) {
    return image ? geo::Size{image->Width(), image->Height()} : geo::Size{};
  };
  sizes.caption = size(images_->caption);
  sizes.buttons = size(images_->buttons);
  sizes.grip = size(images_->grip);
  return sizes;
}

geo::Size SkinnedFrameDialog::WindowSize() const {
  RECT r = {};
  GetWindowRect(Hwnd(), &r);
  return {r.right - r.left, r.bottom - r.top};
}

frame::FrameLayout SkinnedFrameDialog::Layout() const {
  return frame::LayoutFrame(WindowSize(), frameFlags_, ImageSizes(),
                            frame::ShownButtons(frameFlags_, buttons_.Disabled()));
}

geo::Point SkinnedFrameDialog::WindowPointFromScreen(LPARAM lParam) const {
  RECT r = {};
  GetWindowRect(Hwnd(), &r);
  // The halves are signed, since a monitor left of or above the primary one has negative
  // coordinates: 0xFF9C is -100, and with the window's left edge at -300 the result is 200.
  return {static_cast<short>(LOWORD(lParam)) - r.left, static_cast<short>(HIWORD(lParam)) - r.top};
}

// Goes through the screen because the client area starts inside the frame. With a client origin at
// (8, 30) in the window, the client point (-3, -10) gives (5, 20), which lies on the frame.
geo::Point SkinnedFrameDialog::WindowPointFromClient(LPARAM lParam) const {
  POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(Hwnd(), &p);
  RECT r = {};
  GetWindowRect(Hwnd(), &r);
  return {p.x - r.left, p.y - r.top};
}

void SkinnedFrameDialog::RepaintFrame() {
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE even though the size stays, so the client
  // area is worked out again before the frame is painted.
  if (Hwnd()) SetWindowPos(Hwnd(), nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SkinnedFrameDialog::DrawButtons(HDC dc, const frame::ButtonStates& states) {
  const frame::FramePaintPlan plan =
      frame::PlanFramePaint(Layout(), frameFlags_, Maximised(), ImageSizes(), states);
  for (const frame::ButtonDraw& button : plan.buttons) {
    if (!button.draw || !images_->buttons) continue;
    const RECT source = ToRect(button.source);
    images_->buttons->DrawPart(dc, button.dest.left, button.dest.top, source);
  }
}

// updateInWindow is in window coordinates, stays the caller's and limits the border alone; the
// other parts and the text are drawn regardless of it. Null sets no limit.
void SkinnedFrameDialog::PaintFrame(HDC dc, HRGN updateInWindow, bool full) {
  if (!images_ || !dc) return;
  const frame::FrameLayout layout = Layout();
  const frame::ButtonStates states = buttons_.RestingStates(frameFlags_);
  const frame::FramePaintPlan plan = frame::PlanFramePaint(layout, frameFlags_, Maximised(), ImageSizes(), states);

  // 1-3: the logo, the buttons (always, on a full paint), the grip.
  if (!plan.logo.Empty() && images_->caption)
    images_->caption->DrawPart(dc, plan.logo.left, plan.logo.top, ToRect(plan.logoSource));
  if (buttons_.NeedsDraw(states, full)) DrawButtons(dc, states);
  if (plan.drawGrip && images_->grip) images_->grip->Draw(dc, plan.grip.left, plan.grip.top);

  // 4: the border everywhere else: not over what was just drawn, nor over the client.
  const geo::Size size = WindowSize();
  UniqueGdiObject<HRGN> clip(CreateRectRgn(0, 0, size.width, size.height));
  if (updateInWindow) CombineRgn(clip.Get(), clip.Get(), updateInWindow, RGN_AND);
  for (int i = 0; i < plan.excludedCount; ++i) {
    UniqueGdiObject<HRGN> part(CreateRectRgn(plan.excluded[i].left, plan.excluded[i].top, plan.excluded[i].right,
                                             plan.excluded[i].bottom));
    CombineRgn(clip.Get(), clip.Get(), part.Get(), RGN_DIFF);
  }
  const geo::Rect client = frame::ClientArea(size, frameFlags_);
  UniqueGdiObject<HRGN> clientRegion(CreateRectRgn(client.left, client.top, client.right, client.bottom));
  CombineRgn(clip.Get(), clip.Get(), clientRegion.Get(), RGN_DIFF);
  if (images_->border) {
    // The border is laid out for the whole window even on a partial update, with the clip alone
    // choosing what shows, so redrawn pieces fit the ones already there.
    const RECT whole = {0, 0, size.width, size.height};
    images_->border->DrawFrame(dc, whole, clip.Get(), kCornerWidth, kCornerHeight);
  }

  // 5: the caption text.
  if (!captionText_.empty()) {
    RECT textRect = ToRect(plan.captionText);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, (frameFlags_ & frame::kActive) ? activeTextColour_ : inactiveTextColour_);
    {
      ScopedSelectObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
      DrawTextA(dc, captionText_.c_str(), -1, &textRect, kCaptionTextFormat);
    }
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
  }
}

void SkinnedFrameDialog::PaintFrameTo(HDC dc) { PaintFrame(dc, nullptr, true); }

void SkinnedFrameDialog::Apply(const frame::ButtonActions& actions) {
  if (actions.redraw && images_ && buttons_.NeedsDraw(actions.states, false)) {
    HDC dc = GetWindowDC(Hwnd());
    if (dc) {
      DrawButtons(dc, actions.states);
      ReleaseDC(Hwnd(), dc);
    }
  }
  if (actions.startHoverTimer) SetTimer(Hwnd(), frame::kHoverTimerId, frame::kHoverTimerMs, nullptr);
  if (actions.stopHoverTimer) KillTimer(Hwnd(), frame::kHoverTimerId);
  if (actions.capture) SetCapture(Hwnd());
  if (actions.releaseCapture && GetCapture() == Hwnd()) ReleaseCapture();
  // Posted, not sent, so that the current message is finished before the window is minimised,
  // maximised or closed.
  if (actions.sysCommand) PostMessageA(Hwnd(), WM_SYSCOMMAND, actions.sysCommand, 0);
  frameFlags_ = buttons_.HoverTimerRunning() ? (frameFlags_ | frame::kHoverTimer) : (frameFlags_ & ~frame::kHoverTimer);
}

bool SkinnedFrameDialog::OnInitDialog() {
  SkinnedPage::OnInitDialog();
  const LONG_PTR style = GetWindowLongPtrA(Hwnd(), GWL_STYLE);
  frameFlags_ = frame::FlagsFromStyle(frameFlags_, static_cast<uint32_t>(style));
  // SetWindowLongPtrA sends WM_STYLECHANGED before it returns; this mark tells that handler the
  // change is the frame's own.
  rewritingStyle_ = true;
  SetWindowLongPtrA(Hwnd(), GWL_STYLE, static_cast<LONG_PTR>(frame::FrameStyleOnInit(static_cast<uint32_t>(style))));
  rewritingStyle_ = false;
  if (IsModal()) modal_.Begin(kit::ModalBegin(Hwnd()));
  RepaintFrame();
  return true;
}

bool SkinnedFrameDialog::OnTimer(UINT_PTR id) {
  if (id != frame::kHoverTimerId) return false;
  POINT cursor;
  GetCursorPos(&cursor);
  // The cursor is polled because mouse moves stop arriving once it is over another window. A
  // window lying on top at that point also counts as not over.
  const bool over = WindowFromPoint(cursor) == Hwnd();
  Apply(buttons_.HoverTimer(Layout(), frameFlags_, over, WindowPointFromScreen(MAKELPARAM(cursor.x, cursor.y))));
  return true;
}

bool SkinnedFrameDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_NCDESTROY) {
    intptr_t cookie = 0;
    if (modal_.End(&cookie)) kit::ModalEnd(Hwnd(), cookie);
    return false;
  }
  if (message == WM_STYLECHANGED && wParam == static_cast<WPARAM>(GWL_STYLE)) {
    const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
    frameFlags_ = frame::FlagsAfterStyleChange(frameFlags_, change->styleNew, rewritingStyle_);
    return false;
  }
  if (message == WM_ENTERSIZEMOVE) frameFlags_ |= frame::kInMoveSize;
  if (message == WM_EXITSIZEMOVE) frameFlags_ &= ~frame::kInMoveSize;
  if (message == WM_WINDOWPOSCHANGING) {
    HWND receiver = moveTarget_ ? moveTarget_ : GetParent(Hwnd());
    if (!frame::ReportsPositionChange(frameFlags_, receiver != nullptr)) return false;
    // Sent, not posted: lParam points to a WINDOWPOS that lives only during this message, and the
    // receiver can change the position in it before it takes effect.
    SendMessageA(receiver, kPositionMessage, static_cast<WPARAM>(buttons_.LastHitCode()), lParam);
    result = 0;
    return true;
  }

  if (!images_ || (frameFlags_ & frame::kFrameOff)) {
    // Only two rules remain with the frame switched off; without images, none.
    if (images_ && message == WM_NCCALCSIZE) {
      result = 0;
      return true;
    }
    if (images_ && message == WM_NCLBUTTONDOWN && wParam == HTCAPTION && Maximised()) {
      result = 0;
      return true;
    }
    return SkinnedPage::OnMessage(message, wParam, lParam, result);
  }

  switch (message) {
    case WM_NCCALCSIZE: {
      // With wParam TRUE, lParam points to NCCALCSIZE_PARAMS, whose first member is the same
      // window rectangle, so one cast serves both forms.
      auto* rect = reinterpret_cast<RECT*>(lParam);
      const geo::Size size = {rect->right - rect->left, rect->bottom - rect->top};
      // ClientArea counts from the window's corner, so the corner is added back below: for a
      // window at (100, 50), a client starting at (4, 30) becomes (104, 80).
      const geo::Rect client = frame::ClientArea(size, frameFlags_);
      const RECT window = *rect;
      *rect = {window.left + client.left, window.top + client.top, window.left + client.right,
               window.top + client.bottom};
      result = 0;
      return true;
    }
    case WM_NCHITTEST: {
      const geo::Size size = WindowSize();
      const geo::Rect client = frame::ClientArea(size, frameFlags_);
      const bool bandOff = kit::Setting(kCaptionBandSetting) != 0;
      result = frame::HitTest(size, client, Layout(), frameFlags_, Maximised(), bandOff, WindowPointFromScreen(lParam));
      return true;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(Hwnd());
      if (dc) {
        HRGN update = nullptr;
        // A wParam of 1 means the whole frame and is no region handle, so update stays null.
        if (wParam > 1) {
          // The update region comes in screen coordinates.
          RECT r;
          GetWindowRect(Hwnd(), &r);
          update = CreateRectRgn(0, 0, 0, 0);
          // The region belongs to the system, so a copy is shifted, not the original; CombineRgn
          // needs an existing region to copy into.
          CombineRgn(update, reinterpret_cast<HRGN>(wParam), nullptr, RGN_COPY);
          OffsetRgn(update, -r.left, -r.top);
        }
        PaintFrame(dc, update, true);
        if (update) DeleteObject(update);
        ReleaseDC(Hwnd(), dc);
      }
      result = 0;
      return true;
    }
    case WM_NCACTIVATE: {
      frameFlags_ = wParam ? (frameFlags_ | frame::kActive) : (frameFlags_ & ~frame::kActive);
      HDC dc = GetWindowDC(Hwnd());
      if (dc) {
        PaintFrame(dc, nullptr, true);
        ReleaseDC(Hwnd(), dc);
      }
      // TRUE lets the activation change go on; passing the message on would draw the system
      // caption over the skin.
      result = TRUE;
      return true;
    }
    case WM_NCMOUSEMOVE:
      Apply(buttons_.NcMouseMove(Layout(), frameFlags_, WindowPointFromScreen(lParam)));
      return false;
    case WM_NCLBUTTONDOWN: {
      const frame::ButtonActions actions = buttons_.NcLButtonDown(Layout(), frameFlags_, Maximised(),
                                                                   static_cast<int>(wParam), WindowPointFromScreen(lParam));
      Apply(actions);
      // An unhandled press goes back to the system, which starts moving or sizing from the hit
      // code.
      if (!actions.handled) return false;
      result = 0;
      return true;
    }
    case WM_MOUSEMOVE:
      if (!buttons_.Pressed()) return false;
      Apply(buttons_.MouseMove(Layout(), frameFlags_, WindowPointFromClient(lParam)));
      result = 0;
      return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: {
      if (!buttons_.Pressed()) return false;
      // With the capture held, the release arrives as WM_LBUTTONUP in client coordinates;
      // WM_NCLBUTTONUP carries screen coordinates.
      const geo::Point p = message == WM_LBUTTONUP ? WindowPointFromClient(lParam) : WindowPointFromScreen(lParam);
      Apply(buttons_.ButtonUp(Layout(), frameFlags_, Maximised(), p));
      result = 0;
      return true;
    }
    case WM_NCLBUTTONDBLCLK: {
      const frame::ButtonActions actions = buttons_.NcLButtonDblClk(
          Layout(), frameFlags_, Maximised(), static_cast<int>(wParam), WindowPointFromScreen(lParam));
      Apply(actions);
      if (!actions.handled) return false;
      result = 0;
      return true;
    }
    default:
      return SkinnedPage::OnMessage(message, wParam, lParam, result);
  }
}

}  // namespace dw
