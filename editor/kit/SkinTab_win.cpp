// The skin tab control: the system "SysTabControl32" class keeps the items, their
// rectangles (fixed width and TCM_SETITEMSIZE included), the selection, the image list
// and the hit test, answers TCM_* and tells its parent of clicks by WM_NOTIFY; we draw
// every tab from image 3007 (owner-drawn or not: the parent is not asked to draw) and
// keep tabs that are switched off from being chosen by the mouse or the keyboard.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "editor/kit/SkinControl_win.h"
#include "editor/kit/SkinTab_win.h"
#include "editor/kit/TabEnabling.h"

namespace rskit {
namespace {

constexpr int kTabImage = 3007;
// Used twice: as the image margins that are not stretched and as the side inset of a tab's label.
constexpr int kTabBorder = 4;
constexpr int kIconGap = 4;

// Columns of the tab image.
enum Column : int { kNormal = 0, kSelected = 1, kHot = 2, kDisabled = 3 };

// Adds to the class only which tabs are off and which one is hot. Both are kept by index, so the
// entry points that read enabling_ call Sync first, and the insert and delete messages shift its
// flags along with the items.
class SkinTab final : public SkinControl {
public:
  // The count is asked of hwnd directly because the object is not attached yet. Items already
  // present start enabled.
  SkinTab(HWND hwnd, HMODULE module)
      : enabling_(static_cast<int>(SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0))) {
    image_.Reset(LoadImage(kTabImage, module));
  }

  bool SetTabEnabled(int index, bool enabled) {
    Sync();
    if (!enabling_.Set(index, enabled)) return false;
    Repaint();
    return true;
  }
  bool TabEnabled(int index) {
    Sync();
    return enabling_.Enabled(index);
  }

  void Paint(HDC dc) override {
    Sync();
    RECT client;
    GetClientRect(Hwnd(), &client);
    FillWithPage(dc, client);

    const int count = enabling_.Count();
    const int selected = static_cast<int>(SendMessageA(Hwnd(), TCM_GETCURSEL, 0, 0));
    const bool focused = GetFocus() == Hwnd();
    const bool enabled = IsWindowEnabled(Hwnd()) != FALSE;
    // The line the tabs stand on, under the whole row.
    RECT row = {client.right, client.bottom, client.left, client.top};
    for (int i = 0; i < count; ++i) {
      RECT r;
      if (!SendMessageA(Hwnd(), TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) continue;
      // row begins inside out, which UnionRect treats as empty, so the first tab's rectangle
      // replaces it. With no tabs it stays that way and the line below is not drawn.
      UnionRect(&row, &row, &r);
      // Off wins over selected, and selected over hot: a selected tab that is switched off stays
      // selected but is drawn as disabled.
      const int column = !enabled || !enabling_.Enabled(i) ? kDisabled
                         : i == selected                    ? kSelected
                         : i == hot_                        ? kHot
                                                            : kNormal;
      PaintTab(dc, i, r, column, focused && i == selected);
    }
    if (row.right > row.left && row.bottom < client.bottom) {
      RECT line = {client.left, row.bottom, client.right, row.bottom + 1};
      const COLORREF old = SetBkColor(dc, RGB(17, 25, 34));
      // With ETO_OPAQUE and no characters this only fills the line with the background colour, so
      // there is no brush to make or delete.
      ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &line, "", 0, nullptr);
      SetBkColor(dc, old);
    }
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        Sync();
        const int index = HitTest(lParam);
        // The class selects on button down, so the message must not reach it for such a tab. A
        // miss is -1 and does go on to the class.
        if (index >= 0 && !enabling_.Enabled(index)) {
          result = 0;  // a tab that is switched off: as if nothing were there
          return true;
        }
        return ThenRepaint(message, wParam, lParam, result);
      }
      case WM_KEYDOWN: {
        const tabs::Move move = MoveOf(wParam);
        // Keys that move the selection are kept from the class, which would land on tabs that are
        // off; other keys go to it.
        if (move == tabs::Move::kNone) return ThenRepaint(message, wParam, lParam, result);
        Sync();
        NMTCKEYDOWN key = {};
        key.wVKey = static_cast<WORD>(wParam);
        key.flags = static_cast<UINT>(lParam);
        Notify(TCN_KEYDOWN, &key.hdr);
        // The parent may have destroyed the control while handling the notification. The selection
        // is read only afterwards because the parent may have changed that too.
        if (!Hwnd()) return true;
        const int current = static_cast<int>(SendMessageA(Hwnd(), TCM_GETCURSEL, 0, 0));
        // Of three tabs with the middle one off, the right key from 0 gives 2. A result of -1
        // means there is nowhere to go, and the selection stays.
        const int target = enabling_.Target(current, move);
        if (target >= 0) Select(target);
        result = 0;
        return true;
      }
      case TCM_SETCURFOCUS:
        // Without TCS_BUTTONS this selects and notifies as a click does.
        Sync();
        if (!enabling_.Enabled(static_cast<int>(wParam)) &&
            !(GetWindowLongPtrA(Hwnd(), GWL_STYLE) & TCS_BUTTONS)) {
          result = 0;
          return true;
        }
        return ThenRepaint(message, wParam, lParam, result);
      case TCM_INSERTITEMA:
      case TCM_INSERTITEMW:
        // Sync must come before the insert: it grows the list at the end, so running it afterwards
        // would give the new tab an old tab's flag. Flags on, off with an insert at 0 become on,
        // on, off.
        Sync();
        result = CallDefault(message, wParam, lParam);
        // The result is the index the class really used, or -1 when the insert failed.
        if (result >= 0) enabling_.Inserted(static_cast<int>(result));
        Repaint();
        return true;
      case TCM_DELETEITEM:
        Sync();
        result = CallDefault(message, wParam, lParam);
        if (result) enabling_.Deleted(static_cast<int>(wParam));
        if (hot_ >= enabling_.Count()) hot_ = -1;
        Repaint();
        return true;
      case TCM_DELETEALLITEMS:
        result = CallDefault(message, wParam, lParam);
        if (result) enabling_.Cleared();
        hot_ = -1;
        Repaint();
        return true;
      case WM_MOUSEMOVE: {
        const int index = HitTest(lParam);
        if (index != hot_) {
          hot_ = index;
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, Hwnd(), 0};
          TrackMouseEvent(&track);
          Repaint();
        }
        result = CallDefault(message, wParam, lParam);
        return true;
      }
      case WM_MOUSELEAVE:
        hot_ = -1;
        return ThenRepaint(message, wParam, lParam, result);
      // Changes the class would draw in its own look: ours follows.
      case TCM_SETCURSEL:
      case TCM_SETITEMA:
      case TCM_SETITEMW:
      case TCM_SETITEMSIZE:
      case TCM_SETIMAGELIST:
      case TCM_SETPADDING:
      case TCM_HIGHLIGHTITEM:
      case TCM_REMOVEIMAGE:
      case WM_SETFONT:
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_LBUTTONUP:
      case WM_STYLECHANGED:
      case WM_SIZE:
      case WM_UPDATEUISTATE:
        return ThenRepaint(message, wParam, lParam, result);
      default:
        return false;
    }
  }

private:
  bool ThenRepaint(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = CallDefault(message, wParam, lParam);
    if (Hwnd()) Repaint();  // a notification may have destroyed the control
    return true;
  }

  // Items the class gained or lost without our seeing it (an item inserted before the
  // skin was attached is seen at attaching).
  void Sync() {
    const int count = static_cast<int>(SendMessageA(Hwnd(), TCM_GETITEMCOUNT, 0, 0));
    // Only the counts are compared, and Resize adds or drops at the end, so the flags that remain
    // keep their indexes.
    if (count != enabling_.Count()) enabling_.Resize(count);
  }

  int HitTest(LPARAM lParam) const {
    TCHITTESTINFO hit = {};
    hit.pt.x = static_cast<short>(LOWORD(lParam));
    hit.pt.y = static_cast<short>(HIWORD(lParam));
    return static_cast<int>(SendMessageA(Hwnd(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }

  static tabs::Move MoveOf(WPARAM key) {
    switch (key) {
      case VK_LEFT:
      case VK_UP: return tabs::Move::kBack;
      case VK_RIGHT:
      case VK_DOWN: return tabs::Move::kForward;
      case VK_HOME: return tabs::Move::kFirst;
      case VK_END: return tabs::Move::kLast;
      default: return tabs::Move::kNone;
    }
  }

  // The parent's answer (0 without a parent).
  LRESULT Notify(UINT code, NMHDR* header) {
    // The header is the first member of the larger notification structures, so its address also
    // serves as theirs; WM_KEYDOWN relies on this for NMTCKEYDOWN.
    header->hwndFrom = Hwnd();
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Hwnd()));
    header->code = code;
    HWND parent = GetParent(Hwnd());
    return parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
  }

  // A selection by the keyboard, told to the parent as a click tells it: TCN_SELCHANGING
  // (a nonzero answer keeps the old tab), then TCN_SELCHANGE.
  void Select(int index) {
    NMHDR header = {};
    const LRESULT refused = Notify(TCN_SELCHANGING, &header);
    if (!Hwnd() || refused) return;
    // TCM_SETCURSEL sends no notifications of its own, hence the two sent by hand around it.
    // Hwnd() is tested before this because the parent may destroy the control during the first.
    CallDefault(TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Repaint();
    NMHDR changed = {};
    Notify(TCN_SELCHANGE, &changed);
  }

  std::string ItemText(int index, int* image) const {
    char text[260] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    item.iImage = -1;
    if (!SendMessageA(Hwnd(), TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item))) {
      *image = -1;
      return std::string();
    }
    *image = item.iImage;
    return text;
  }

  void PaintTab(HDC dc, int index, const RECT& r, int column, bool focus) const {
    if (image_) {
      // Four equal columns: an image 64 wide has cells of 16, and kDisabled (3) is taken from 48
      // to 64.
      const int cell = image_->Width() / 4;
      const RECT source = {column * cell, 0, column * cell + cell, image_->Height()};
      image_->DrawFramed(dc, r, source, kTabBorder, kTabBorder, kTabBorder, kTabBorder);
    } else {
      FillRect(dc, &r, GetSysColorBrush(column == kSelected ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    int image = -1;
    const std::string text = ItemText(index, &image);
    RECT inner = r;
    InflateRect(&inner, -kTabBorder, 0);
    inner.top += 2;  // the tab's top edge and the band above it
    auto icons = reinterpret_cast<HIMAGELIST>(SendMessageA(Hwnd(), TCM_GETIMAGELIST, 0, 0));
    int iconWidth = 0, iconHeight = 0;
    if (icons && image >= 0 && ImageList_GetIconSize(icons, &iconWidth, &iconHeight)) {
      // Icon and text centred together.
      SIZE extent = {0, 0};
      HGDIOBJ previous = SelectObject(dc, Font());
      if (!text.empty()) GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, previous);
      // An inner width of 92 with an icon of 16 and text of 40 gives a total of 60: the icon
      // starts 16 in and the text 36 in.
      const int total = iconWidth + (text.empty() ? 0 : kIconGap + extent.cx);
      int x = inner.left + (inner.right - inner.left - total) / 2;
      // Contents wider than the tab start at its left edge, so the icon keeps its place and the
      // text loses its end to the ellipsis.
      if (x < inner.left) x = inner.left;
      const int y = inner.top + (inner.bottom - inner.top - iconHeight) / 2;
      ImageList_Draw(icons, image, dc, x, y, ILD_NORMAL);
      inner.left = x + iconWidth + kIconGap;
      DrawLabel(dc, inner, text, DT_LEFT, column);
    } else {
      DrawLabel(dc, inner, text, DT_CENTER, column);
    }
    // Windows can hide focus marks until the keyboard is used; this asks whether they are hidden
    // now.
    if (focus && !(SendMessageA(Hwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      f.top += 1;
      DrawFocusRect(dc, &f);
    }
  }

  void DrawLabel(HDC dc, RECT rect, const std::string& text, UINT align, int column) const {
    if (text.empty()) return;
    // Indexed by Column, so the order must match that enum.
    static const COLORREF colours[4] = {RGB(212, 222, 232), RGB(255, 255, 255), RGB(244, 248, 252),
                                        RGB(104, 120, 136)};
    PaintText(dc, text, rect, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, colours[column], Font());
  }


  tabs::Enabling enabling_;
  OwnedImage image_;
  int hot_ = -1;
};

}  // namespace

SkinControl* NewTab(HWND hwnd, HMODULE module) { return new SkinTab(hwnd, module); }

namespace {
// Null for a window without a skin and also for one skinned as another kind of control.
SkinTab* TabOf(HWND hwnd) { return dynamic_cast<SkinTab*>(SkinControl::From(hwnd)); }
}  // namespace

}  // namespace rskit

namespace kit {

bool AttachSkinTab(HWND tab, HMODULE module) {
  char name[32] = "";
  if (!tab || !IsWindow(tab) || rskit::SkinControl::From(tab)) return false;
  GetClassNameA(tab, name, sizeof name);
  if (lstrcmpiA(name, WC_TABCONTROLA) != 0) return false;
  rskit::SkinControl* control = nullptr;
  try {
    control = rskit::NewTab(tab, module);
  } catch (...) {
    return false;
  }
  // Until Attach succeeds the object is still this function's to delete; after that it is reached
  // through TabOf.
  if (!control->Attach(tab)) {
    delete control;
    return false;
  }
  InvalidateRect(tab, nullptr, TRUE);
  return true;
}

bool DetachSkinTab(HWND tab) {
  rskit::SkinTab* skin = rskit::TabOf(tab);
  // Refused while the control is handling a message, for instance from a parent's notification
  // handler, since that call would return into a deleted object.
  if (!skin || skin->InMessage()) return false;
  delete skin;  // takes its subclass off the window
  InvalidateRect(tab, nullptr, TRUE);
  return true;
}

bool SetSkinTabEnabled(HWND tab, int index, bool enabled) {
  rskit::SkinTab* skin = rskit::TabOf(tab);
  return skin && skin->SetTabEnabled(index, enabled);
}

bool SkinTabEnabled(HWND tab, int index) {
  // False stands for three cases: no tab skin on the window, no such tab, or a tab that is
  // switched off.
  rskit::SkinTab* skin = rskit::TabOf(tab);
  return skin && skin->TabEnabled(index);
}

}  // namespace kit
