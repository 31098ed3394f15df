/*
 * Subclasses a list-view window and keeps two child scroll bars in step with the scroll state,
 * which stays in the list. A message that can change the ranges goes to the list first; then
 * LayoutBars reads them, has PlanBars choose the rectangles and lets RefreshBar copy the numbers
 * to the bars. The bars answer with WM_VSCROLL or WM_HSCROLL, where OnScroll turns a thumb drag
 * into LVM_SCROLL and leaves the other codes to the list. Insertions are noticed only through
 * Reflect, so the parent has to call it. Module and skin images belong before Wrap, which uses
 * them.
 */
#include "discwright/controls/SkinnedListView.h"

#include <commctrl.h>

#include "discwright/framework/Window.h"

namespace dw {
namespace {

// GetScrollInfo fails unless cbSize is set. The zeroed rest also stands in for a failed query: a
// page of 0 makes BarNeeded say no.
SCROLLINFO AllInfo() {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  return si;
}

}  // namespace

// ---- the kit's skin controls

HWND ListViewSkin::CreateBar(DWORD style, const RECT& r, HWND parent, int imageId, HMODULE module) {
  HWND bar = kit::CreateSkinControl(kit::SkinKind::ScrollBar, style, r, parent, 0, module);
  if (bar) return bar;
  return CreateWindowExA(0, "SCROLLBAR", "", style, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, parent, nullptr, FrameworkModule(), nullptr);
}

void ListViewSkin::SetBarInfo(HWND bar, const SCROLLINFO& info, bool redraw) {
  SCROLLINFO si = info;
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL disables a bar that has nothing to scroll; without it SetScrollInfo would
  // hide the control itself, while visibility is for LayoutBars to decide.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  SetScrollInfo(bar, SB_CTL, &si, redraw ? TRUE : FALSE);
}

int ListViewSkin::ImageHeight(int imageId, HMODULE module) {
  if (!imageId) return 0;
  kit::Image* image = kit::Image::FromId(imageId, module);
  if (!image) return 0;
  int height = image->Height();
  image->Release();
  return height;
}

// ---- the list view

SkinnedListView::SkinnedListView(ListViewSkin* skin) : skin_(skin ? skin : &ownSkin_) {}

SkinnedListView::~SkinnedListView() {
  // The bars and the corner are the list's children and go with it; a list that outlives
  // this object loses them now.
  for (HWND* w : {&horizontalBar_, &verticalBar_}) {
    if (*w && IsWindow(*w)) DestroyWindow(*w);
    *w = nullptr;
  }
  corner_.Destroy();
  header_.Detach();
  Detach();
}

UINT SkinnedListView::NotifyMessage() {
  static const UINT message = RegisterWindowMessageA("DiscWright.SkinnedListView.Notify");
  return message;
}

void SkinnedListView::SetSkinImages(int horizontalId, int verticalId, int headerId, int cornerId) {
  horizontalImageId_ = horizontalId;
  verticalImageId_ = verticalId;
  headerImageId_ = headerId;
  cornerImageId_ = cornerId;
  // The heights are read from the resource module, so it must be set before this call. A 54 px
  // horizontal image gives 18 px bars; an image that yields no height leaves the previous size in
  // force.
  if (horizontalId) {
    int h = skin_->ImageHeight(horizontalId, resourceModule_);
    if (h > 0) barThickness_ = listview::ThicknessForBarImage(h);
  }
  if (headerId) {
    int h = skin_->ImageHeight(headerId, resourceModule_);
    if (h > 0) headerHeight_ = h;
  }
}

void SkinnedListView::SetFont(HFONT font) {
  font_ = font;
  header_.SetFont(font);
  // Before Wrap there is no list to ask, so the font is only stored and Wrap sends it later.
  HWND header = Hwnd() ? reinterpret_cast<HWND>(SendMessageA(Hwnd(), LVM_GETHEADER, 0, 0)) : nullptr;
  if (header && font) SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool SkinnedListView::Wrap(HWND list) {
  if (!list || !Attach(list)) return false;
  // Attach comes first so that the frame change and the resizes below already pass through
  // OnMessage. WS_CLIPCHILDREN keeps the list from painting over the bars, which are its children.
  LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
  SetWindowLongPtrA(list, GWL_STYLE, (style | WS_CLIPCHILDREN) & ~(WS_HSCROLL | WS_VSCROLL));
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  if (header && GetParent(list) && !header_.Hwnd()) {
    if (headerImageId_) header_.setImage(headerImageId_, resourceModule_);
    header_.SetFont(font_);
    header_.Attach(header);
  }
  if (header && font_) SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  // The changed frame style takes effect only once SWP_FRAMECHANGED makes Windows send
  // WM_NCCALCSIZE.
  SetWindowPos(list, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The list works out its pages again only on a real size change (a WM_SIZE of the same
  // size is not enough): the room the system bars took is now rows and columns.
  RECT w;
  GetWindowRect(list, &w);
  const UINT keep = SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE;
  SetWindowPos(list, nullptr, 0, 0, w.right - w.left + 1, w.bottom - w.top, keep);
  SetWindowPos(list, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, keep);
  LayoutBars(true);
  return true;
}

void SkinnedListView::DeleteAllItems() {
  if (!Hwnd()) return;
  SendMessageA(Hwnd(), LVM_DELETEALLITEMS, 0, 0);
  LayoutBars(true);
}

bool SkinnedListView::ReportView() const {
  // View types are values within the mask, not separate bits: LVS_REPORT is 1 and LVS_LIST is 3,
  // so testing the report bit alone would accept list mode as well.
  return (GetWindowLongPtrA(Hwnd(), GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
}

void SkinnedListView::RefreshBar(HWND bar, int which, bool redraw) {
  if (!bar) return;
  SCROLLINFO si = AllInfo();
  if (!GetScrollInfo(Hwnd(), which, &si)) si = AllInfo();
  // Each direction remembers what its bar was last given, and equal numbers end the call, as
  // layouts run often. cbSize is 0 only until the first call, so the first state goes through even
  // when it is all zero.
  SCROLLINFO& last = which == SB_VERT ? lastVertical_ : lastHorizontal_;
  if (last.cbSize && last.nMin == si.nMin && last.nMax == si.nMax && last.nPage == si.nPage &&
      last.nPos == si.nPos)
    return;
  last = si;
  skin_->SetBarInfo(bar, si, redraw);
}

// Moves and shows a child only when it is not already there (layouts run often).
void SkinnedListView::Show(HWND child, const RECT& rect) {
  // GetWindowRect answers in screen coordinates and rect is in the list's, so they can be compared
  // only after mapping.
  RECT now;
  GetWindowRect(child, &now);
  MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&now), 2);
  if (IsWindowVisible(child) && EqualRect(&now, &rect)) return;
  SetWindowPos(child, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void SkinnedListView::LayoutBars(bool redraw) {
  HWND list = Hwnd();
  if (!list) return;
  SCROLLINFO v = AllInfo(), h = AllInfo();
  if (!GetScrollInfo(list, SB_VERT, &v)) v = AllInfo();
  if (!GetScrollInfo(list, SB_HORZ, &h)) h = AllInfo();
  RECT c;
  GetClientRect(list, &c);
  geo::Rect client{c.left, c.top, c.right, c.bottom};
  listview::BarLayout plan = listview::PlanBars(
      client, {v.nMin, v.nMax, v.nPage, v.nPos}, {h.nMin, h.nMax, h.nPage, h.nPos},
      barThickness_, headerHeight_, ReportView());

  // Takes the address of the member handle so that a bar made here is remembered. A bar is made on
  // first need and afterwards only hidden and shown; its range is set before Show, so it reappears
  // with the current thumb.
  auto place = [&](HWND* bar, bool needed, const geo::Rect& r, DWORD style, int imageId,
                   int which) {
    RECT rect = {r.left, r.top, r.right, r.bottom};
    if (needed && !*bar) *bar = skin_->CreateBar(style, rect, list, imageId, resourceModule_);
    if (!*bar) return;
    if (needed) {
      RefreshBar(*bar, which, false);
      Show(*bar, rect);
    } else if (IsWindowVisible(*bar)) {
      ShowWindow(*bar, SW_HIDE);
    }
  };
  place(&verticalBar_, plan.vertical, plan.verticalRect, 0x50000001, verticalImageId_, SB_VERT);
  place(&horizontalBar_, plan.horizontal, plan.horizontalRect, 0x50000000, horizontalImageId_,
        SB_HORZ);

  const geo::Rect& k = plan.cornerRect;
  RECT corner = {k.left, k.top, k.right, k.bottom};
  if (plan.corner) {
    if (!corner_.Hwnd() && corner_.Create("", WS_VISIBLE, corner, list, 0)) {
      corner_.SetMode(2);
      if (cornerImageId_) corner_.SetBackgroundImage(kit::Image::FromId(cornerImageId_, resourceModule_));
    }
    if (corner_.Hwnd()) Show(corner_.Hwnd(), corner);
  } else if (corner_.Hwnd() && IsWindowVisible(corner_.Hwnd())) {
    ShowWindow(corner_.Hwnd(), SW_HIDE);
  }
  RefreshBar(verticalBar_, SB_VERT, redraw);
  RefreshBar(horizontalBar_, SB_HORZ, redraw);
}

// The rectangle moves with the scrolling: with 16 px rows below a 20 px header, ten rows scrolled
// off put its top at 20 - 160 = -140. ThumbScrollY relies on this to know how far the list has
// already gone.
RECT SkinnedListView::ContentRect() const {
  HWND list = Hwnd();
  RECT r = {};
  int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  LONG_PTR view = GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK;
  if (view == LVS_REPORT && count > 0) {
    // LVM_GETITEMRECT reads the wanted part from the left field before it overwrites the
    // rectangle, so the code is set anew for each send.
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    RECT last = {};
    last.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
    r.bottom = last.bottom;
  } else if (view == LVS_REPORT) {
    // Without rows the columns can still scroll: the header gives the left edge, negative once
    // scrolled, and the approximate view gives the width.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    if (header) {
      GetWindowRect(header, &r);
      MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&r), 2);
    }
    LRESULT size = SendMessageA(list, LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(-1),
                                MAKELPARAM(0xFFFF, 0xFFFF));
    r.right = r.left + LOWORD(size);
  } else if (view == LVS_LIST) {
    GetClientRect(list, &r);
    if (count > 0) {
      RECT first = {}, last = {};
      first.left = last.left = LVIR_BOUNDS;
      SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
      SendMessageA(list, LVM_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last));
      r.left = first.left;
      r.right = last.right;
    }
  } else {
    SendMessageA(list, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&r));
  }
  return r;
}

bool SkinnedListView::OnScroll(bool vertical, WPARAM wParam, LPARAM lParam) {
  HWND list = Hwnd();
  int which = vertical ? SB_VERT : SB_HORZ;
  if (LOWORD(wParam) != SB_THUMBTRACK) return false;  // the list's own handling, then refresh
  // The bar's 32-bit track position (the message carries only 16 bits).
  int pos = static_cast<short>(HIWORD(wParam));
  // Position 70000 would arrive in the high word as 70000 - 65536 = 4464. That value is kept only
  // when there is no bar handle or the query fails.
  HWND bar = reinterpret_cast<HWND>(lParam);
  if (bar) {
    SCROLLINFO track = AllInfo();
    track.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(bar, SB_CTL, &track)) pos = track.nTrackPos;
  }
  SCROLLINFO si = AllInfo();
  GetScrollInfo(list, which, &si);
  listview::ScrollRange range{si.nMin, si.nMax, si.nPage, si.nPos};
  RECT c;
  GetClientRect(list, &c);
  RECT k = ContentRect();
  geo::Rect client{c.left, c.top, c.right, c.bottom}, content{k.left, k.top, k.right, k.bottom};
  if (vertical) {
    int rowsTop = c.top;
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    if (ReportView() && header && IsWindowVisible(header)) {
      RECT hr;
      GetWindowRect(header, &hr);
      MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&hr), 2);
      rowsTop = hr.bottom;
    }
    int dy = listview::ThumbScrollY(pos, content, client, rowsTop, range);
    if (dy) SendMessageA(list, LVM_SCROLL, 0, dy);
  } else {
    // Zero here means the page just covers the range, as with max 299 and page 300: the bar is no
    // longer needed and the layout hides it.
    if (range.max - static_cast<int64_t>(range.page) + 1 == 0) LayoutBars(false);
    bool listMode = (GetWindowLongPtrA(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_LIST;
    int dx = listview::ThumbScrollX(pos, content, client, range, listMode);
    if (dx) SendMessageA(list, LVM_SCROLL, dx, 0);
  }
  // The thumb stays where the user holds it; the position follows on release.
  return true;
}

void SkinnedListView::Reflect(NMHDR* header) {
  // Painting notifications neither change the scroll state nor concern the parent.
  if (!header || !Hwnd() || header->code == static_cast<UINT>(NM_CUSTOMDRAW)) return;
  // Of the rest only an insertion changes the scroll state once it is reported (a
  // deletion is reported before the row goes; LVM_DELETEITEM lays out after it).
  if (header->code == static_cast<UINT>(LVN_INSERTITEM)) LayoutBars(true);
  HWND parent = GetParent(Hwnd());
  if (parent) {
    // Control id 1001 gives (100 << 16) | 1001 = 6554601; the mask keeps the id out of the high
    // word. The send is synchronous, so the record only has to last for this call.
    WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(Hwnd()) & 0xFFFF) | (static_cast<WPARAM>(100) << 16);
    SendMessageA(parent, NotifyMessage(), id, reinterpret_cast<LPARAM>(header));
  }
}

bool SkinnedListView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_NCCALCSIZE: {
      // The list's own bars take no room: the skin bars lie over the client area.
      LONG_PTR style = GetWindowLongPtrA(Hwnd(), GWL_STYLE);
      // The bits go before CallDefault, because the default calculation subtracts room for the
      // bars whose bits it finds. Testing first avoids a needless style change and its
      // WM_STYLECHANGING and WM_STYLECHANGED messages.
      if (style & (WS_HSCROLL | WS_VSCROLL))
        SetWindowLongPtrA(Hwnd(), GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
      result = CallDefault(message, wParam, lParam);
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (swallowClicks_) {
        result = 0;
        return true;
      }
      if (message == WM_LBUTTONDOWN) {
        // No row, or a row's check box: nothing (the selection stays, no check toggles).
        LVHITTESTINFO hit = {};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int row = static_cast<int>(SendMessageA(Hwnd(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (row < 0 || (hit.flags & LVHT_ONITEMSTATEICON)) {
          result = 0;
          return true;
        }
      }
      return false;
    case WM_MOUSEWHEEL:
      // The wheel scrolls the list only while it has the focus; otherwise the message ends here
      // and is not passed up to the parent.
      if (GetFocus() != Hwnd()) {
        result = 0;
        return true;
      }
      result = CallDefault(message, wParam, lParam);
      LayoutBars(true);
      return true;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Arrow, page and release codes take the first branch. They go on with lParam 0, the form a
      // window's own scroll bar uses, instead of the skin bar's handle.
      if (!OnScroll(message == WM_VSCROLL, wParam, lParam)) {
        // The list scrolls itself; it reads the position from its own state.
        result = CallDefault(message, wParam, 0);
      } else {
        result = 0;
      }
      RefreshBar(verticalBar_, SB_VERT, true);
      RefreshBar(horizontalBar_, SB_HORZ, true);
      return true;
    case WM_KEYDOWN:
      if (keyHook_ && keyHook_(static_cast<UINT>(wParam))) {
        result = 0;
        return true;
      }
      result = CallDefault(message, wParam, lParam);
      LayoutBars(true);
      return true;
    case WM_SIZE:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETCOLUMNWIDTH:
      result = CallDefault(message, wParam, lParam);
      LayoutBars(true);
      return true;
    case WM_NOTIFY: {
      // The header reports to the list: a column was resized or moved.
      result = CallDefault(message, wParam, lParam);
      // The list handles the column change in CallDefault, so its ranges are read only afterwards.
      // Both ANSI and wide codes are tested, since the header may report in either form.
      const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
      if (h && (h->code == HDN_ENDTRACKA || h->code == HDN_ENDTRACKW ||
                h->code == HDN_ITEMCHANGEDA || h->code == HDN_ITEMCHANGEDW))
        LayoutBars(true);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace dw
