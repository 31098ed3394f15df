// What the report-view list control does with its scroll state, under this system: the
// facts the skinned list view relies on when it hides the list's own scroll bars and
// drives them from its skin bars. Each fact is asserted; the figures are printed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "discwright/framework/Subclass.h"

namespace {

// Keeps the list's own scroll bars out of its non-client area: the list still keeps its
// scroll information, which the skin bars show.
class NoSystemBars : public dw::Subclass {
 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message != WM_NCCALCSIZE) return false;
    LONG_PTR style = GetWindowLongPtrA(Hwnd(), GWL_STYLE);
    if (style & (WS_HSCROLL | WS_VSCROLL))
      SetWindowLongPtrA(Hwnd(), GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
    result = CallDefault(message, wParam, lParam);
    return true;
  }
};

struct SpikeList {
  HWND parent = nullptr;
  HWND list = nullptr;
  SpikeList(int rows, int cx, int cy) {
    parent = CreateWindowExA(0, "STATIC", "spike", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             cx + 40, cy + 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT |
                           LVS_SHOWSELALWAYS, 0, 0, cx, cy, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 215;
    column.pszText = const_cast<char*>("Title");
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = 143;
    column.pszText = const_cast<char*>("Output");
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < rows; ++i) {
      std::string text = "title " + std::to_string(i);
      LVITEMA item = {};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<char*>(text.c_str());
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  ~SpikeList() { DestroyWindow(parent); }
  SCROLLINFO Info(int bar) const {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(list, bar, &si);
    return si;
  }
  int RowHeight() const {
    RECT r = {};
    r.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r.bottom - r.top;
  }
};

void Print(const char* what, const SCROLLINFO& si) {
  std::printf("  %-34s min %d max %d page %u pos %d\n", what, si.nMin, si.nMax, si.nPage, si.nPos);
}

TEST(ListViewSpike, ReportViewScrollFactsWithTheSystemBarsHidden) {
  SpikeList s(40, 300, 200);
  ASSERT_NE(nullptr, s.list);
  NoSystemBars hide;
  ASSERT_TRUE(hide.Attach(s.list));
  SetWindowPos(s.list, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_FRAMECHANGED);
  // Found here: after the frame change the list keeps the page it worked out with its
  // system bars (12 rows instead of 14 in a 200-pixel list), and a WM_SIZE of the same
  // size does not renew it; a real size change does. The skinned list view therefore
  // changes the list's size by a pixel and back.
  RECT before;
  GetClientRect(s.list, &before);
  SendMessageA(s.list, WM_SIZE, SIZE_RESTORED, MAKELPARAM(before.right, before.bottom));
  Print("vertical after a WM_SIZE of the same size", s.Info(SB_VERT));
  SetWindowPos(s.list, nullptr, 0, 0, 301, 200, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  SetWindowPos(s.list, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);

  RECT client, window;
  GetClientRect(s.list, &client);
  GetWindowRect(s.list, &window);
  int border = GetSystemMetrics(SM_CXBORDER);
  std::printf("  client %ldx%ld in a %ldx%ld window, row height %d\n", client.right, client.bottom,
              window.right - window.left, window.bottom - window.top, s.RowHeight());
  // No room is kept for a system bar.
  EXPECT_EQ(300 - 2 * border, client.right);
  EXPECT_EQ(0, GetWindowLongPtrA(s.list, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));

  // Vertical: rows, not pixels; page = whole rows below the header; max = rows - 1.
  SCROLLINFO v = s.Info(SB_VERT);
  Print("vertical, 40 rows", v);
  HWND header = reinterpret_cast<HWND>(SendMessageA(s.list, LVM_GETHEADER, 0, 0));
  RECT hr;
  GetWindowRect(header, &hr);
  int visible = (client.bottom - (hr.bottom - hr.top)) / s.RowHeight();
  EXPECT_EQ(39, v.nMax);
  EXPECT_EQ(static_cast<UINT>(visible), v.nPage);
  EXPECT_EQ(0, v.nPos);

  // LVM_SCROLL in report view takes pixels and moves whole rows.
  SendMessageA(s.list, LVM_SCROLL, 0, 3 * s.RowHeight());
  EXPECT_EQ(3, s.Info(SB_VERT).nPos);
  EXPECT_EQ(3, SendMessageA(s.list, LVM_GETTOPINDEX, 0, 0));
  SendMessageA(s.list, LVM_SCROLL, 0, -3 * s.RowHeight());
  EXPECT_EQ(0, s.Info(SB_VERT).nPos);
  SendMessageA(s.list, LVM_SCROLL, 0, 1000 * s.RowHeight());  // past the end: clamped
  SCROLLINFO end = s.Info(SB_VERT);
  Print("vertical after scrolling past the end", end);
  EXPECT_EQ(static_cast<int>(end.nMax - end.nPage + 1), end.nPos);

  // Horizontal: pixels; page = client width; max = the columns' width - 1.
  SCROLLINFO h = s.Info(SB_HORZ);
  Print("horizontal, columns 215 + 143", h);
  EXPECT_EQ(static_cast<UINT>(client.right), h.nPage);
  EXPECT_GE(h.nMax, 357);

  // Rows that fit: the range stays below the page (no bar needed).
  SendMessageA(s.list, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < 3; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<char*>("row");
    SendMessageA(s.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  SCROLLINFO few = s.Info(SB_VERT);
  Print("vertical, 3 rows", few);
  EXPECT_TRUE(few.nPage == 0 || few.nMax < static_cast<int>(few.nPage));
}

}  // namespace
