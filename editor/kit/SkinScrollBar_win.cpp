// The skin scroll bar: the system "ScrollBar" class keeps the range, page and position
// and answers SBM_* and the keyboard; we draw it from images 3011 (horizontal) and 3012
// (vertical) and run the mouse ourselves, sending WM_HSCROLL / WM_VSCROLL as it does.
// (The system's own mouse handling draws in its own look and waits in a loop of its own
// for the release, so it is not used.)
#include <windows.h>

#include <algorithm>

#include "editor/kit/ScrollBarLayout.h"
#include "editor/kit/SkinControl_win.h"

namespace rskit {
namespace {

constexpr int kHorizontalImage = 3011;
constexpr int kVerticalImage = 3012;
constexpr UINT_PTR kRepeatTimer = 0x5342;
// A held arrow or page press waits 350 ms before its second step, then steps every 60 ms.
constexpr UINT kFirstRepeatMs = 350;
constexpr UINT kRepeatMs = 60;

// Holds only what the mouse is doing; range, page and position are read from the class at each
// use, so there is no copy to go stale. pressed_ decides the mode: kNone hovers, kThumb drags, and
// an arrow or track part repeats on the timer until EndPress.
class SkinScrollBar final : public SkinControl {
public:
  SkinScrollBar(HWND hwnd, HMODULE module)
      : vertical_((GetWindowLongPtrA(hwnd, GWL_STYLE) & SBS_VERT) != 0) {
    image_.Reset(LoadImage(vertical_ ? kVerticalImage : kHorizontalImage, module));
  }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Hwnd(), &client);
    const scroll::Info info = ReadInfo();
    const scroll::Layout layout = Layout(info);
    const bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    const int thickness = ImageThickness();
    // An image less than 3 pixels across the bar also ends up here, because a third of it rounds
    // down to 0.
    if (!image_ || thickness <= 0) {
      FillRect(dc, &client, GetSysColorBrush(COLOR_SCROLLBAR));
      return;
    }
    // Track, then the thumb over it, then the arrows at both ends.
    const int trackState = (pressed_ == scroll::kTrackBack || pressed_ == scroll::kTrackForward)
                               ? scroll::kPressedState
                               : scroll::kNormalState;
    DrawPiece(dc, scroll::kTrackSpan, trackState, layout.trackStart, layout.trackEnd, 0);
    if (layout.hasThumb && enabled) {
      const int state = pressed_ == scroll::kThumb ? scroll::kPressedState
                        : hot_ == scroll::kThumb  ? scroll::kHotState
                                                  : scroll::kNormalState;
      DrawPiece(dc, scroll::kThumbSpan, state, layout.thumbStart, layout.thumbEnd, scroll::kThumbEnds);
    }
    const bool backOff = !enabled || !ArrowUsable(scroll::kArrowBack);
    const bool forwardOff = !enabled || !ArrowUsable(scroll::kArrowForward);
    DrawPiece(dc, backOff ? scroll::kArrowBackDisabledSpan : scroll::kArrowBackSpan,
              backOff ? scroll::kNormalState : StateOf(scroll::kArrowBack), 0, layout.arrow, 0);
    DrawPiece(dc, forwardOff ? scroll::kArrowForwardDisabledSpan : scroll::kArrowForwardSpan,
              forwardOff ? scroll::kNormalState : StateOf(scroll::kArrowForward),
              layout.length - layout.arrow, layout.length, 0);
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      // The class would draw these changes at once in its own look: let it change its
      // values without drawing, then draw ours.
      case SBM_SETSCROLLINFO:  // wParam: redraw
        result = CallDefault(message, FALSE, lParam);
        if (wParam) Repaint();
        return true;
      case SBM_SETPOS:  // lParam: redraw
        result = CallDefault(message, wParam, FALSE);
        if (lParam) Repaint();
        return true;
      case SBM_SETRANGEREDRAW:
        result = CallDefault(SBM_SETRANGE, wParam, lParam);
        Repaint();
        return true;
      case SBM_ENABLE_ARROWS:
        result = CallDefault(message, wParam, lParam);
        Repaint();
        return true;
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_SIZE:
        result = CallDefault(message, wParam, lParam);
        // Disabling ends a press silently: the parent gets neither kThumbPosition nor kEndScroll.
        if (message == WM_ENABLE && !wParam) EndPress(false);
        Repaint();
        return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        Press(Along(lParam));
        return true;
      case WM_MOUSEMOVE:
        MouseMove(Along(lParam));
        return true;
      case WM_LBUTTONUP:
        EndPress(true);
        return true;
      case WM_MOUSELEAVE:
        // A leave request is used up once it fires, so the next move must ask again.
        tracking_ = false;
        SetHot(scroll::kNone);
        return true;
      case WM_CAPTURECHANGED:
        // Capture taken by another window ends the press as a release does. When EndPress itself
        // releases the capture, pressed_ is already kNone and this does nothing.
        if (reinterpret_cast<HWND>(lParam) != Hwnd() && pressed_ != scroll::kNone) EndPress(true);
        return true;
      case WM_TIMER:
        if (wParam != kRepeatTimer) return false;
        Repeat();
        return true;
      default:
        return false;
    }
  }

private:
  // The image is three equal parts across the bar, so a vertical image 48 wide gives pieces 16
  // thick.
  int ImageThickness() const {
    if (!image_) return 0;
    return vertical_ ? image_->Width() / 3 : image_->Height() / 3;
  }

  scroll::Info ReadInfo() const {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    scroll::Info info;
    if (GetScrollInfo(Hwnd(), SB_CTL, &si)) {
      info.min = si.nMin;
      info.max = si.nMax;
      info.page = si.nPage;
      info.pos = si.nPos;
    }
    return info;
  }

  int Length() const {
    RECT client;
    GetClientRect(Hwnd(), &client);
    return vertical_ ? client.bottom - client.top : client.right - client.left;
  }
  int Thickness() const {
    RECT client;
    GetClientRect(Hwnd(), &client);
    return vertical_ ? client.right - client.left : client.bottom - client.top;
  }

  // The layout shows the thumb where a drag has put it.
  scroll::Layout Layout(const scroll::Info& info) const {
    // Once the thumb is released the position comes from the class again, so if the parent ignored
    // the drag the thumb goes back.
    return scroll::LayoutBar(Length(), Thickness(), info, pressed_ == scroll::kThumb ? dragPos_ : info.pos);
  }

  int Along(LPARAM lParam) const {
    // A captured mouse can be left of or above the bar: the word 0xFFFB must read as -5, not
    // 65531, hence the casts through short.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    return vertical_ ? y : x;
  }

  int StateOf(scroll::Part part) const {
    // A pressed arrow looks pressed only while the cursor is over it, and no arrow looks hot
    // during a press.
    if (pressed_ == part && under_ == part) return scroll::kPressedState;
    if (pressed_ == scroll::kNone && hot_ == part) return scroll::kHotState;
    return scroll::kNormalState;
  }

  // One piece from `span` of the image stretched over [from, to) along the bar; `ends` of
  // the piece stay as they are at both ends.
  void DrawPiece(HDC dc, scroll::Span span, int state, int from, int to, int ends) const {
    if (to <= from) return;
    const scroll::SourceRect s = scroll::Source(vertical_, span, state, ImageThickness());
    const RECT source = {s.left, s.top, s.right, s.bottom};
    const int thickness = Thickness();
    const RECT dest = vertical_ ? RECT{0, from, thickness, to} : RECT{from, 0, to, thickness};
    // The ends that are not stretched lie along the bar: top and bottom when vertical, left and
    // right when horizontal.
    if (vertical_)
      image_->DrawFramed(dc, dest, source, 0, ends, 0, ends);
    else
      image_->DrawFramed(dc, dest, source, ends, 0, ends, 0);
  }

  void Send(int code, int pos = 0) {
    HWND parent = GetParent(Hwnd());
    if (!parent) return;
    // SendMessageA returns only after the parent has handled the scroll, so a parent that sets the
    // new position there re-enters OnMessage first. The position travels in 16 bits: 70000 arrives
    // as 4464.
    SendMessageA(parent, vertical_ ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(Hwnd()));
  }

  // The class keeps which arrows EnableScrollBar turned off.
  bool ArrowUsable(scroll::Part part) const {
    if (part != scroll::kArrowBack && part != scroll::kArrowForward) return true;
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(Hwnd(), OBJID_CLIENT, &info)) return true;
    // rgstate describes the bar itself at 0 and then its parts in order along the bar, so the two
    // arrows are 1 and 5. When the state cannot be read, the arrow counts as usable.
    const DWORD state = info.rgstate[part == scroll::kArrowBack ? 1 : 5];
    return !(state & STATE_SYSTEM_UNAVAILABLE);
  }

  void Press(int along) {
    if (!IsWindowEnabled(Hwnd())) return;
    const scroll::Info info = ReadInfo();
    // The layout is taken before pressed_ changes, so the thumb is tested where the class has it
    // and not at an old dragPos_.
    const scroll::Layout layout = Layout(info);
    const scroll::Part part = scroll::HitPart(layout, along);
    if (part == scroll::kNone || !ArrowUsable(part)) return;
    pressed_ = under_ = part;
    lastAlong_ = along;
    SetCapture(Hwnd());
    if (part == scroll::kThumb) {
      // Remembers where the thumb was gripped: with its start at 40 and a press at 47 the offset
      // is 7, and a move to 60 then asks for a thumb starting at 53.
      dragOffset_ = along - layout.thumbStart;
      dragPos_ = info.pos;
    } else {
      Send(scroll::CodeForPart(part));
      SetTimer(Hwnd(), kRepeatTimer, kFirstRepeatMs, nullptr);
    }
    Repaint();
  }

  void MouseMove(int along) {
    lastAlong_ = along;
    if (!tracking_) {
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Hwnd(), 0};
      tracking_ = TrackMouseEvent(&track) != FALSE;
    }
    const scroll::Info info = ReadInfo();
    if (pressed_ == scroll::kThumb) {
      const scroll::Layout layout = scroll::LayoutBar(Length(), Thickness(), info, info.pos);
      const int pos = scroll::PositionForThumb(layout, info, along - dragOffset_);
      // Several pixels can map to one position, so the parent is told only when the position
      // changes.
      if (pos != dragPos_) {
        dragPos_ = pos;
        Send(scroll::kThumbTrack, pos);
        Repaint();
      }
      return;
    }
    const scroll::Part part = scroll::HitPart(Layout(info), along);
    if (pressed_ != scroll::kNone) {
      if (part != under_) {
        under_ = part;
        Repaint();
      }
      return;
    }
    SetHot(part);
  }

  void SetHot(scroll::Part part) {
    if (hot_ == part) return;
    hot_ = part;
    Repaint();
  }

  // Repeats the pressed arrow or page while the cursor stays on it; a page press stops
  // when the thumb has reached the cursor.
  void Repeat() {
    // Setting a timer with the same id replaces it, which turns the first 350 ms wait into 60 ms
    // steps.
    SetTimer(Hwnd(), kRepeatTimer, kRepeatMs, nullptr);
    if (pressed_ == scroll::kNone || pressed_ == scroll::kThumb) return;
    // The hit test is repeated because each step may move the thumb under a cursor that stands
    // still; lastAlong_ keeps that cursor's place.
    const scroll::Part part = scroll::HitPart(Layout(ReadInfo()), lastAlong_);
    under_ = part;
    if (part == pressed_) Send(scroll::CodeForPart(pressed_));
  }

  void EndPress(bool notify) {
    if (pressed_ == scroll::kNone) return;
    const scroll::Part was = pressed_;
    // The state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with
    // pressed_ still set, that would end the press a second time. The old part is kept in was for
    // the messages below.
    pressed_ = under_ = scroll::kNone;
    KillTimer(Hwnd(), kRepeatTimer);
    if (GetCapture() == Hwnd()) ReleaseCapture();
    if (notify) {
      if (was == scroll::kThumb) Send(scroll::kThumbPosition, dragPos_);
      Send(scroll::kEndScroll);
    }
    Repaint();
  }

  const bool vertical_;
  OwnedImage image_;
  scroll::Part hot_ = scroll::kNone;
  scroll::Part pressed_ = scroll::kNone;
  // The part under the cursor during a press; the mouse may leave the pressed part and come back
  // without ending the press.
  scroll::Part under_ = scroll::kNone;
  int lastAlong_ = 0;
  int dragOffset_ = 0;
  // Meaningful only while pressed_ is kThumb; the drag itself does not change the position the
  // class holds.
  int dragPos_ = 0;
  bool tracking_ = false;
};

}  // namespace

SkinControl* NewScrollBar(HWND hwnd, HMODULE module) { return new SkinScrollBar(hwnd, module); }

}  // namespace rskit
