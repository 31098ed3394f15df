// The skin tab control: driven by clicks, keys and TCM_* messages it tells its parent
// what the plain tab control tells it, a tab that is switched off cannot be chosen, the
// switches follow the items, and each state is drawn from its cell of the tab image.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitFixture.h"
#include "discwright/host/UiKit.h"
#include "editor/kit/RsKitHost.h"
#include "editor/kit/TabEnabling.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Screenshot_win.h"
#include "testing/support/TestWindow_win.h"

namespace {

// The unnamed namespace keeps this name, and ParentProc below, apart from the same names in other
// test sources of the program.
constexpr char kParentClass[] = "RsKitTabParent";
constexpr int kTabId = 3301;

// What the parent heard: the notification and the selection the control had then.
struct Heard {
  UINT code;
  // Read from the control while the notification is still being handled, so it shows whether the
  // selection had already moved.
  int selection;
  bool operator==(const Heard& o) const { return code == o.code && selection == o.selection; }
};
std::vector<Heard> g_heard;
int g_drawItems = 0;
// While this is true the parent answers TCN_SELCHANGING with TRUE, which forbids the change. It
// outlives a test, so SetUp turns it off again.
bool g_refuseChange = false;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the control with kTabId is recorded. A second tab control made with another id can
    // therefore stand beside it without adding to g_heard.
    if (header->idFrom == kTabId && (header->code == TCN_SELCHANGING || header->code == TCN_SELCHANGE)) {
      g_heard.push_back({header->code, static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0))});
      if (header->code == TCN_SELCHANGING) return g_refuseChange ? TRUE : FALSE;
    }
    return 0;
  }
  if (message == WM_DRAWITEM) {
    ++g_drawItems;
    return TRUE;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Turns the list into text, so that a failed comparison prints something readable. A click from
// tab 0 to tab 2 gives "changing@0 change@2 ".
std::string Describe(const std::vector<Heard>& heard) {
  std::string s;
  for (const Heard& h : heard)
    s += (h.code == TCN_SELCHANGING ? "changing@" : h.code == TCN_SELCHANGE ? "change@" : "other@") +
         std::to_string(h.selection) + " ";
  return s;
}

RECT ItemRect(HWND tab, int index) {
  RECT r = {};
  SendMessageA(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return r;
}
// Client coordinates of the middle of a tab, asked for afresh each time because inserting,
// resizing or restyling moves the tabs.
LPARAM TabCentre(HWND tab, int index) {
  const RECT r = ItemRect(tab, index);
  return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// Sent straight to the control without the real cursor. Both messages have been handled when this
// returns, so g_heard and the selection can be read at once.
void Click(HWND tab, int index) {
  const LPARAM at = TabCentre(tab, index);
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(tab, WM_LBUTTONUP, 0, at);
}
// The lParam of the key-down is a repeat count of 1. The key-up adds the top two bits, which say
// that the key was down before and is now being released.
void Key(HWND tab, WPARAM key) {
  SendMessageA(tab, WM_KEYDOWN, key, 1);
  SendMessageA(tab, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}
int Selection(HWND tab) { return static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)); }

// The pixel (x, y) of column `column` of the tab image, drawn alone.
COLORREF TabCellPixel(int column, int x, int y) { return ImageCellPixel(3007, 4, 1, column, 0, x, y); }

class SkinTabTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    KitTest_SetSettingsFolder(settings_.Path().c_str());
    parent_ = testsupport::MakeTestWindow(
        {kParentClass, ParentProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)}, "tabs", 40, 40, 420, 260);
    ASSERT_NE(parent_, nullptr);
    // These globals outlive the fixture, so what the previous test left in them is cleared before
    // the new one starts.
    g_heard.clear();
    g_drawItems = 0;
    g_refuseChange = false;
  }
  void TearDown() override {
    // The parent goes first and takes its remaining tab controls with it, so none of them is still
    // alive when the kit is reset.
    DestroyWindow(parent_);
    KitTest_Reset();
  }

  // Takes the rectangle by its edges and returns null, with no tabs added, if the control could
  // not be made.
  HWND MakeSkin(RECT rect, int tabs, int id = kTabId) {
    HWND tab = kit::CreateSkinControl(kit::SkinKind::Tab, WS_VISIBLE, rect, parent_, id, nullptr);
    if (tab) AddTabs(tab, tabs);
    return tab;
  }
  // The system's own tab control with the same tabs, used as the yardstick for the skin one.
  // CreateWindowExA wants a size and not edges, so {10, 10, 400, 40} becomes 390 by 30.
  HWND MakePlain(RECT rect, int tabs, int id = kTabId) {
    HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (tab) AddTabs(tab, tabs);
    return tab;
  }
  // The labels start again after five tabs. The cast only satisfies the structure, which also
  // serves for reading text back; inserting does not write to the string.
  static void AddTabs(HWND tab, int count) {
    static const char* names[] = {"Disc", "Video", "Audio", "Output", "Extra"};
    for (int i = 0; i < count; ++i) {
      TCITEMA item = {};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(names[i % 5]);
      SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
  }

  testsupport::ScratchFolder settings_;
  HWND parent_ = nullptr;
};


// A script step: a click on a tab, a key, or a TCM_ message with its wParam.
struct Step {
  enum Kind { kClick, kKey, kMessage } kind;
  // Read according to kind: a tab index for a click, a virtual key code for a key, or the wParam
  // of a message.
  WPARAM value;
  // Used by kMessage alone. The default lets clicks and keys be written with two values.
  UINT message = 0;
};

// Only a kMessage step has a result to return, and its message is always sent with an lParam of 0,
// so messages that need a structure cannot be scripted this way.
LRESULT Apply(HWND tab, const Step& step) {
  switch (step.kind) {
    case Step::kClick: Click(tab, static_cast<int>(step.value)); return 0;
    case Step::kKey: Key(tab, step.value); return 0;
    case Step::kMessage: return SendMessageA(tab, step.message, step.value, 0);
  }
  return 0;
}

TEST_F(SkinTabTest, TellsTheParentWhatThePlainTabControlTells) {
  struct Script {
    const char* what;
    std::vector<Step> steps;
  } scripts[] = {
      {"click a tab", {{Step::kClick, 2}}},
      {"click the selected tab", {{Step::kClick, 2}, {Step::kClick, 2}}},
      {"arrows", {{Step::kKey, VK_RIGHT}, {Step::kKey, VK_RIGHT}, {Step::kKey, VK_LEFT}}},
      {"arrows at the ends", {{Step::kKey, VK_LEFT}, {Step::kClick, 3}, {Step::kKey, VK_RIGHT}}},
      {"program's choice", {{Step::kMessage, 3, TCM_SETCURSEL}, {Step::kKey, VK_LEFT}}},
      {"focus moved by message", {{Step::kMessage, 1, TCM_SETCURFOCUS}}},
  };
  for (const Script& script : scripts) {
    std::vector<Heard> heard[2];
    int selection[2];
    // The plain control runs first and the skin one second, in the same place and with the same
    // id. What the plain one told the parent is the expected result, so nothing about its
    // behaviour is written into the table.
    for (int skinned = 0; skinned < 2; ++skinned) {
      HWND tab = skinned ? MakeSkin({10, 10, 400, 40}, 4) : MakePlain({10, 10, 400, 40}, 4);
      ASSERT_NE(tab, nullptr);
      // Cleared after the tabs have been added, so that only the script's own steps are compared.
      g_heard.clear();
      for (const Step& step : script.steps) Apply(tab, step);
      heard[skinned] = g_heard;
      selection[skinned] = Selection(tab);
      // Both controls use the same id, so the first must be gone before the second is made.
      DestroyWindow(tab);
    }
    EXPECT_EQ(Describe(heard[1]), Describe(heard[0])) << script.what;
    EXPECT_EQ(selection[1], selection[0]) << script.what;
  }
  // What the plain control tells for a click, written out: the parent sees the old tab
  // while it is asked and the new one when it is told.
  HWND tab = MakeSkin({10, 10, 400, 40}, 4);
  ASSERT_NE(tab, nullptr);
  char name[32];
  GetClassNameA(tab, name, sizeof name);
  EXPECT_STREQ(name, WC_TABCONTROLA);
  g_heard.clear();
  Click(tab, 2);
  EXPECT_EQ(Describe(g_heard), Describe({{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 2}}));
}

TEST_F(SkinTabTest, SwitchedOffTabsCannotBeChosen) {
  HWND tab = MakeSkin({10, 10, 400, 40}, 5);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 1, false));
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 3, false));
  // Each case starts from the selection the one before it left, so the order matters. With tabs 1
  // and 3 off, Right goes from 0 to 2 and Down from 2 to 4, and there the next Right finds nothing
  // further. A refused change is asked about but never told.
  struct Case {
    const char* what;
    Step step;
    bool refuse;
    std::vector<Heard> heard;
    int selection;
  } cases[] = {
      {"click on a switched-off tab", {Step::kClick, 1}, false, {}, 0},
      {"double click on it", {Step::kClick, 1}, false, {}, 0},
      {"right steps over it", {Step::kKey, VK_RIGHT}, false, {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 2}}, 2},
      {"and over the next", {Step::kKey, VK_DOWN}, false, {{TCN_SELCHANGING, 2}, {TCN_SELCHANGE, 4}}, 4},
      {"nothing further right", {Step::kKey, VK_RIGHT}, false, {}, 4},
      {"End is where we are", {Step::kKey, VK_END}, false, {}, 4},
      {"a refused change", {Step::kKey, VK_LEFT}, true, {{TCN_SELCHANGING, 4}}, 4},
      {"a refused click", {Step::kClick, 0}, true, {{TCN_SELCHANGING, 4}}, 4},
      {"Home", {Step::kKey, VK_HOME}, false, {{TCN_SELCHANGING, 4}, {TCN_SELCHANGE, 0}}, 0},
      {"focus by message", {Step::kMessage, 3, TCM_SETCURFOCUS}, false, {}, 0},
      {"the program may select it", {Step::kMessage, 3, TCM_SETCURSEL}, false, {}, 3},
      {"left from it", {Step::kKey, VK_LEFT}, false, {{TCN_SELCHANGING, 3}, {TCN_SELCHANGE, 2}}, 2},
      {"a click on an enabled tab", {Step::kClick, 4}, false, {{TCN_SELCHANGING, 2}, {TCN_SELCHANGE, 4}}, 4},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    g_refuseChange = c.refuse;
    // This case is picked out by its text, and its Step is not used. If the wording changes in one
    // place it must change in the other, or the case becomes an ordinary click.
    if (std::string(c.what) == "double click on it") {
      SendMessageA(tab, WM_LBUTTONDBLCLK, MK_LBUTTON, TabCentre(tab, 1));
      SendMessageA(tab, WM_LBUTTONUP, 0, TabCentre(tab, 1));
    } else {
      Apply(tab, c.step);
    }
    EXPECT_EQ(Describe(g_heard), Describe(c.heard)) << c.what;
    EXPECT_EQ(Selection(tab), c.selection) << c.what;
  }
  // Switched on again, it can be clicked.
  g_refuseChange = false;
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 1, true));
  g_heard.clear();
  Click(tab, 1);
  EXPECT_EQ(Selection(tab), 1);
  // Two notifications: the parent is asked, then told.
  EXPECT_EQ(g_heard.size(), 2u);
}

TEST_F(SkinTabTest, SwitchesFollowTheItems) {
  HWND tab = MakeSkin({10, 10, 400, 40}, 4);
  // The other id keeps this control's notifications out of g_heard.
  HWND plain = MakePlain({10, 50, 400, 80}, 2, kTabId + 1);
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(kit::SetSkinTabEnabled(plain, 0, false)) << "not a skin tab control";
  EXPECT_FALSE(kit::SkinTabEnabled(plain, 0));
  EXPECT_FALSE(kit::SetSkinTabEnabled(tab, 4, false)) << "no such tab";
  EXPECT_FALSE(kit::SetSkinTabEnabled(tab, -1, false));
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 2, false));
  // One character for each tab and one for the index past the end. Four tabs with tab 2 off give
  // "11010".
  auto pattern = [&] {
    std::string s;
    const int count = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i <= count; ++i) s += kit::SkinTabEnabled(tab, i) ? '1' : '0';
    return s;  // one past the end, always 0
  };
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>("New");
  struct Case {
    const char* what;
    // Zero means that nothing is sent and only the pattern is checked.
    UINT message;
    WPARAM index;
    const char* pattern;
  } cases[] = {
      {"as set", 0, 0, "11010"},
      {"inserted in front", TCM_INSERTITEMA, 0, "111010"},
      {"inserted after it", TCM_INSERTITEMA, 4, "1110110"},
      {"appended past the end", TCM_INSERTITEMA, 99, "11101110"},
      {"deleted in front", TCM_DELETEITEM, 0, "1101110"},
      {"deleted itself", TCM_DELETEITEM, 2, "111110"},
      {"a delete that fails", TCM_DELETEITEM, 40, "111110"},
      {"all deleted", TCM_DELETEALLITEMS, 0, "0"},
  };
  // The cases add up on one control. Inserting in front moves the switched-off tab from 2 to 3,
  // inserting at 4 and at the end leaves it there, and deleting tab 0 brings it back to 2.
  // Deleting index 2 then removes the switch together with its tab.
  for (const Case& c : cases) {
    if (c.message == TCM_INSERTITEMA)
      SendMessageA(tab, c.message, c.index, reinterpret_cast<LPARAM>(&item));
    else if (c.message)
      SendMessageA(tab, c.message, c.index, 0);
    EXPECT_EQ(pattern(), c.pattern) << c.what;
  }
}

TEST_F(SkinTabTest, KeyTargetsStepOverSwitchedOffTabs) {
  using rskit::tabs::Move;
  struct Case {
    const char* enabled;  // one character a tab
    int current;
    Move move;
    // The tab to go to, or -1 when there is none. Home from tab 1 of "0110" gives -1 because tab 1
    // is already the first enabled one. With no current tab, forward starts at the first tab and
    // back at the last.
    int target;
  } cases[] = {
      {"1111", 1, Move::kForward, 2}, {"1111", 1, Move::kBack, 0},   {"1011", 0, Move::kForward, 2},
      {"1101", 3, Move::kBack, 1},    {"1000", 0, Move::kForward, -1}, {"0001", 3, Move::kBack, -1},
      {"0110", 1, Move::kFirst, -1},  {"0110", 2, Move::kFirst, 1},  {"0110", 1, Move::kLast, 2},
      {"1111", 3, Move::kForward, -1}, {"1111", -1, Move::kForward, 0}, {"1111", -1, Move::kBack, 3},
      {"", -1, Move::kFirst, -1},     {"11", 0, Move::kNone, -1},    {"0100", 3, Move::kBack, 1},
  };
  for (const Case& c : cases) {
    // The length of the string is the number of tabs, so the empty string tests a control without
    // any.
    const int count = static_cast<int>(std::string(c.enabled).size());
    rskit::tabs::Enabling enabling(count);
    for (int i = 0; i < count; ++i) enabling.Set(i, c.enabled[i] == '1');
    EXPECT_EQ(enabling.Target(c.current, c.move), c.target)
        << c.enabled << " from " << c.current << " move " << static_cast<int>(c.move);
  }
  rskit::tabs::Enabling enabling(2);
  enabling.Set(1, false);
  // Growing keeps the switches already set and adds tabs that are on; shrinking drops those past
  // the new end.
  enabling.Resize(4);
  EXPECT_FALSE(enabling.Enabled(1));
  EXPECT_TRUE(enabling.Enabled(3)) << "items found later are on";
  enabling.Resize(1);
  EXPECT_EQ(enabling.Count(), 1);
  enabling.Deleted(5);
  EXPECT_EQ(enabling.Count(), 1) << "deleting what is not there changes nothing";
}

TEST_F(SkinTabTest, OwnerDrawnFixedRowIsDrawnFromTheTabImage) {
  // The authoring sheet's tab row: single line, owner-drawn, fixed width, item size set.
  constexpr int kItemWidth = 70, kItemHeight = 22;
  HWND tab = MakeSkin({2, 10, 2 + 4 * kItemWidth + 2, 10 + kItemHeight + 10}, 4);
  ASSERT_NE(tab, nullptr);
  LONG_PTR style = GetWindowLongPtrA(tab, GWL_STYLE);
  // Clears the multiline bit and adds the two others while keeping the rest of the style, so the
  // control stays a visible child window.
  style = (style & ~static_cast<LONG_PTR>(TCS_MULTILINE)) | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH;
  SetWindowLongPtrA(tab, GWL_STYLE, style);
  SendMessageA(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(kItemWidth - 1, kItemHeight - 1));
  // An icon on tab 0: a 16 x 16 image list of one pure green square.
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
  ASSERT_NE(icons, nullptr);
  {
    testsupport::DibCanvas square(16, 16, RGB(0, 255, 0));
    HBITMAP bitmap = CreateCompatibleBitmap(square.Dc(), 16, 16);
    HDC dc = CreateCompatibleDC(square.Dc());
    // The green square is copied into a bitmap of its own. That bitmap is taken out of the device
    // context again before the image list gets it, since a bitmap can be selected into only one
    // context at a time.
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, 16, 16, square.Dc(), 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    // ImageList_Add returns the index of the new image, which is 0 in an empty list, and -1 on
    // failure. The list keeps its own copy, so the bitmap can be deleted straight afterwards.
    ASSERT_EQ(ImageList_Add(icons, bitmap, nullptr), 0);
    DeleteObject(bitmap);
  }
  SendMessageA(tab, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons));
  TCITEMA item = {};
  // Only the image is named in the mask, so the tab keeps its text.
  item.mask = TCIF_IMAGE;
  item.iImage = 0;
  SendMessageA(tab, TCM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));

  for (int i = 0; i < 4; ++i) EXPECT_EQ(ItemRect(tab, i).right - ItemRect(tab, i).left, kItemWidth - 1) << i;
  // Tab 0 normal, 1 switched off, 2 selected, 3 under the cursor.
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 1, false));
  SendMessageA(tab, TCM_SETCURSEL, 2, 0);
  SendMessageA(tab, WM_MOUSEMOVE, 0, TabCentre(tab, 3));
  // The image column expected for each tab in turn: normal is column 0, selected 1, under the
  // cursor 2 and switched off 3.
  const int columns[4] = {0, 3, 1, 2};
  // The four cells differ where they are read.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) ASSERT_NE(TabCellPixel(a, 1, 3), TabCellPixel(b, 1, 3));

  RECT client;
  GetClientRect(tab, &client);
  // As large as the client area, so item rectangles can be used as canvas coordinates without an
  // offset.
  testsupport::DibCanvas canvas(client.right, client.bottom);
  ASSERT_TRUE(kit::PaintSkinControl(tab, canvas.Dc()));
  for (int i = 0; i < 4; ++i) {
    const RECT r = ItemRect(tab, i);
    // The framed draw keeps the 4-pixel corners as they are.
    EXPECT_EQ(canvas.Pixel(r.left + 1, r.top + 3), TabCellPixel(columns[i], 1, 3)) << "tab " << i;
    // Two pixels in from the right and bottom edges lies within the opposite corner, which is not
    // stretched either. It is compared with the same place in the cell, although tab and cell may
    // differ in size.
    EXPECT_EQ(canvas.Pixel(r.right - 2, r.bottom - 2), TabCellPixel(columns[i], 46, 20)) << "tab " << i;
  }
  int green = 0;
  for (int i = 0; i < 4; ++i) {
    const RECT r = ItemRect(tab, i);
    int inTab = 0;
    // Right and bottom are exclusive, so no pixel is counted for two tabs.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) inTab += canvas.Pixel(x, y) == RGB(0, 255, 0);
    if (i == 0) {
      green = inTab;
    } else {
      EXPECT_EQ(inTab, 0) << "only tab 0 has an icon";
    }
  }
  // An icon that was clipped, scaled or partly covered by the label would not give exactly 256
  // green pixels.
  EXPECT_EQ(green, 16 * 16) << "the icon of tab 0 is drawn whole";
  // Forces any pending paint now, so that a request to the parent to draw a tab would already be
  // counted.
  UpdateWindow(parent_);
  EXPECT_EQ(g_drawItems, 0) << "the kit draws the owner-drawn tabs itself";
  DestroyWindow(tab);
  // A tab control does not destroy the image list it was given, so the test does, once the control
  // that uses it is gone.
  ImageList_Destroy(icons);
}

TEST_F(SkinTabTest, AttachesToAPlainTabControlAndLetsItGo) {
  HWND tab = MakePlain({10, 10, 400, 40}, 3);
  // A window of another class, there only to be refused.
  HWND button = CreateWindowExA(0, "Button", "x", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(kit::AttachSkinTab(button, nullptr)) << "only tab controls";
  EXPECT_FALSE(kit::AttachSkinTab(nullptr, nullptr));
  EXPECT_FALSE(kit::DetachSkinTab(tab)) << "not attached yet";
  ASSERT_TRUE(kit::AttachSkinTab(tab, nullptr));
  EXPECT_FALSE(kit::AttachSkinTab(tab, nullptr)) << "once";
  EXPECT_TRUE(kit::SkinTabEnabled(tab, 2)) << "the items it had are on";
  EXPECT_FALSE(kit::SkinTabEnabled(tab, 3));
  ASSERT_TRUE(kit::SetSkinTabEnabled(tab, 1, false));
  // The size of the control: 400 - 10 by 40 - 10.
  testsupport::DibCanvas canvas(390, 30);
  EXPECT_TRUE(kit::PaintSkinControl(tab, canvas.Dc()));
  g_heard.clear();
  // Tab 1 is off, so the attached control must swallow the click without asking or telling the
  // parent.
  Click(tab, 1);
  EXPECT_EQ(Selection(tab), 0);
  EXPECT_TRUE(g_heard.empty());

  ASSERT_TRUE(kit::DetachSkinTab(tab));
  EXPECT_FALSE(kit::PaintSkinControl(tab, canvas.Dc()));
  // False for a tab that was on, because a control without the skin has no switches to ask about.
  EXPECT_FALSE(kit::SkinTabEnabled(tab, 0));
  Click(tab, 1);
  EXPECT_EQ(Selection(tab), 1) << "the plain control again";
  EXPECT_EQ(Describe(g_heard), Describe({{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 1}}));
}

TEST_F(SkinTabTest, ScreenshotAndObjectCounts) {
  HWND tab = MakeSkin({10, 10, 400, 42}, 5);
  ASSERT_NE(tab, nullptr);
  // A stock font belongs to the system, so it is not deleted and does not disturb the object
  // counts.
  SendMessageA(tab, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  kit::SetSkinTabEnabled(tab, 3, false);
  SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  SendMessageA(tab, WM_MOUSEMOVE, 0, TabCentre(tab, 2));
  HWND off = MakeSkin({10, 60, 400, 92}, 3, kTabId + 1);
  ASSERT_NE(off, nullptr);
  // Disables the whole control, unlike the single tab switched off in the first one, so the
  // picture shows both.
  EnableWindow(off, FALSE);
  UpdateWindow(parent_);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_, "kit-tab-states"));
  DestroyWindow(off);

  // Makes one skin control and one plain control with the skin attached, so creating with
  // destroying and attaching with detaching are both counted. The first tab control stays open
  // throughout and adds the same to both counts.
  auto cycle = [&] {
    HWND made = MakeSkin({10, 100, 400, 130}, 4, kTabId + 2);
    HWND plain = MakePlain({10, 140, 400, 170}, 2, kTabId + 3);
    // On failure the windows are left to the parent, which destroys them in TearDown.
    if (!made || !plain || !kit::AttachSkinTab(plain, nullptr)) return false;
    kit::SetSkinTabEnabled(made, 2, false);
    SendMessageA(made, WM_MOUSEMOVE, 0, TabCentre(made, 1));
    Key(made, VK_RIGHT);
    UpdateWindow(parent_);
    // Detached while the window still exists. The result is kept until both windows are gone, so a
    // failed detach does not leave them behind.
    const bool detached = kit::DetachSkinTab(plain);
    DestroyWindow(made);
    DestroyWindow(plain);
    return detached;
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  // The counts must match exactly, so even one object lost over the hundred cycles fails the test.
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
