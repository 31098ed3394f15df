// The authoring sheet's window, opened through DiscWright.dll as the editor opens it: every
// page and every control of it lies inside the sheet, the tab row is the kit's skin tab
// (enabled per tab, on the page colour), and the caption keeps only the close button, or
// none when the editor's setting 100 answers 6.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/host/UiKit.h"
#include "discwright/profile/MediaProfile.h"
#include "editor/app/DiscWrightLibrary_win.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

using reelsmith::DiscWrightLibrary;

constexpr int kTabControlId = 12320;
constexpr int kCaptionImage = 206;
constexpr int kListPaneId = 1997;
constexpr int kPaneToolbarId = 0xE800;

std::string DllPath() { return testsupport::TestBinaryFolder() + "\\DiscWright.dll"; }

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A rectangle of `window` in the client coordinates of `parent`.
RECT RectIn(HWND window, HWND parent) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

bool IsDialog(HWND window) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770";
}

class SheetWindowTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_SetSettingsFolder(settings_.Path().c_str());
    KitTest_ScriptMessageBoxes(1);
    std::string missing;
    ASSERT_TRUE(library_.Load(DllPath(), &missing)) << missing;
    api_ = &library_.Api();
    host_ = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    api_->LibraryEntry_Construct(&entry_);
    ASSERT_NE(entry_.opaque, nullptr);
  }
  void TearDown() override {
    if (entry_.opaque) api_->LibraryEntry_Destruct(&entry_);
    if (host_) DestroyWindow(host_);
    library_.Unload();
    KitTest_Reset();
  }

  // The editor's settings file, as it stands before the sheet asks.
  void WriteSettings(const std::string& text) {
    const std::string path = settings_.Path() + "\\EditorSettings.ini";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

  HWND OpenSheet() {
    api_->LibraryEntry_SetHostWindow(&entry_, host_);
    const POINT position = {20, 20};
    if (api_->LibraryEntry_Open(&entry_, host_, SW_SHOW, &position, nullptr) != 1) return nullptr;
    Pump();
    return FindWindowExA(nullptr, nullptr, "#32770", "DiscWright");
  }

  // A title with the given streams whose source exists (the library itself), made current.
  int ApplyStreams(int video, int audio) {
    MediaProfile* profile = api_->DiscWright_NewProfile();
    if (!profile) return 0;
    profile->videoStreamCount = video;
    profile->audioStreamCount = audio;
    profile->setSourcePath(DllPath().c_str());
    const int applied = api_->LibraryEntry_ApplyProfile(&entry_, profile);
    api_->DiscWright_DeleteProfile(profile);
    Pump();
    return applied;
  }

  // The page the sheet shows: its one visible dialog child.
  static HWND ShownPage(HWND sheet) {
    HWND shown = nullptr;
    int count = 0;
    for (HWND child : Children(sheet)) {
      if (IsDialog(child) && IsWindowVisible(child)) {
        shown = child;
        ++count;
      }
    }
    return count == 1 ? shown : nullptr;
  }

  testsupport::ScratchFolder settings_;
  DiscWrightLibrary library_;
  const reelsmith::DiscWrightExports* api_ = nullptr;
  LibraryEntry entry_ = {nullptr};
  HWND host_ = nullptr;
};

TEST_F(SheetWindowTest, EveryPageAndEveryControlOfItLieInsideTheSheet) {
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(ApplyStreams(1, 1), 1);
  HWND tabs = GetDlgItem(sheet, kTabControlId);
  ASSERT_NE(tabs, nullptr);
  RECT sheetClient;
  GetClientRect(sheet, &sheetClient);
  const RECT tabRow = RectIn(tabs, sheet);
  EXPECT_TRUE(Inside(tabRow, sheetClient)) << Text(tabRow);

  std::vector<HWND> seen;
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE("page " + std::to_string(index));
    SendMessageA(tabs, TCM_SETCURFOCUS, index, 0);
    Pump();
    ASSERT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), index);
    HWND page = ShownPage(sheet);
    ASSERT_NE(page, nullptr);
    seen.push_back(page);
    const RECT pageRect = RectIn(page, sheet);
    EXPECT_TRUE(Inside(pageRect, sheetClient)) << Text(pageRect) << " in " << Text(sheetClient);
    EXPECT_GE(pageRect.top, tabRow.bottom) << "the page lies below the tab row";
    EXPECT_GT(pageRect.right - pageRect.left, 300);
    EXPECT_GT(pageRect.bottom - pageRect.top, 150);

    RECT pageClient;
    GetClientRect(page, &pageClient);
    for (HWND control : Children(page)) {
      const RECT r = RectIn(control, page);
      const bool visible = (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0;
      EXPECT_TRUE(Inside(r, pageClient)) << "control " << GetDlgCtrlID(control) << (visible ? "" : " (hidden)")
                                         << " at " << Text(r) << ", page " << Text(pageClient);
    }
    if (index == 3) {
      // The output page's own controls are all there: picture, preview box, progress,
      // status and the six buttons.
      for (int id : {1097, 1096, 1108, 1101, 1102, 1103, 1111, 1112, 1115})
        EXPECT_NE(GetDlgItem(page, id), nullptr) << "control " << id;
      EXPECT_GE(Children(page).size(), 10u);
      EXPECT_TRUE(testsupport::SaveWindowScreenshot(sheet, "sheet-output-page"));
    }
  }
  // Four different pages, one after another.
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]);

  // Unfolded, the title list pane lies in the sheet and every button of its toolbar in the
  // toolbar, which lies in the pane.
  ASSERT_EQ(api_->LibraryEntry_SendToSheet(&entry_, DW_MSG_SHEET, DW_CODE_EXPAND_LIST, 1), 1);
  Pump();
  GetClientRect(sheet, &sheetClient);
  HWND pane = GetDlgItem(sheet, kListPaneId);
  ASSERT_NE(pane, nullptr);
  const RECT paneRect = RectIn(pane, sheet);
  EXPECT_TRUE(Inside(paneRect, sheetClient)) << Text(paneRect) << " in " << Text(sheetClient);
  HWND toolbar = GetDlgItem(pane, kPaneToolbarId);
  ASSERT_NE(toolbar, nullptr);
  RECT paneClient, toolbarClient;
  GetClientRect(pane, &paneClient);
  GetClientRect(toolbar, &toolbarClient);
  const RECT toolbarRect = RectIn(toolbar, pane);
  EXPECT_TRUE(Inside(toolbarRect, paneClient)) << Text(toolbarRect) << " in " << Text(paneClient);
  const int buttons = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(buttons, 14);
  for (int i = 0; i < buttons; ++i) {
    RECT item;
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)));
    EXPECT_TRUE(Inside(item, toolbarClient)) << "toolbar button " << i << " at " << Text(item) << " in "
                                             << Text(toolbarClient);
  }
}

TEST_F(SheetWindowTest, TheTabRowIsASkinTabEnabledPerTabOnThePageColour) {
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  HWND tabs = GetDlgItem(sheet, kTabControlId);
  ASSERT_NE(tabs, nullptr);
  const RECT row = RectIn(tabs, sheet);
  EXPECT_EQ(row.left, 2);
  EXPECT_EQ(row.top, 10);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(row.right - row.left, 4 * 80 + 2);
  // The editor's shared tab image, 64 pixels wide, cut into the 16-pixel icons the
  // language asks for: one per tab, in page order.
  HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(SendMessageA(tabs, TCM_GETIMAGELIST, 0, 0));
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(icons), 4);
  int iconWidth = 0, iconHeight = 0;
  ImageList_GetIconSize(icons, &iconWidth, &iconHeight);
  EXPECT_EQ(iconWidth, 16);
  EXPECT_EQ(iconHeight, 16);
  for (int i = 0; i < 4; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_IMAGE;
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, i) << "tab " << i;
  }

  // Which tabs a title's streams allow: video wants video, audio wants audio, output either.
  struct Case {
    int video, audio;
    const char* enabled;  // tabs 0..3
  } cases[] = {
      {1, 1, "1111"},
      {1, 0, "1101"},
      {0, 0, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("streams ") + std::to_string(c.video) + "/" + std::to_string(c.audio));
    ASSERT_EQ(ApplyStreams(c.video, c.audio), 1);
    std::string enabled;
    for (int i = 0; i < 4; ++i) enabled += kit::SkinTabEnabled(tabs, i) ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
    // A click on a switched-off tab changes nothing; on a switched-on one it turns the page.
    for (int i = 3; i >= 0; --i) {
      const LRESULT before = SendMessageA(tabs, TCM_GETCURSEL, 0, 0);
      HWND pageBefore = ShownPage(sheet);
      RECT item;
      ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)));
      const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageA(tabs, WM_LBUTTONUP, 0, at);
      Pump();
      if (c.enabled[i] == '1') {
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), i) << "tab " << i;
      } else {
        EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), before) << "tab " << i;
        EXPECT_EQ(ShownPage(sheet), pageBefore) << "tab " << i;
      }
    }
  }

  // The row's ground (below and beside the tabs) is the pages' colour, not the system's.
  RECT client;
  GetClientRect(tabs, &client);
  testsupport::DibCanvas row_picture(client.right, client.bottom, RGB(255, 0, 255));
  SendMessageA(tabs, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(row_picture.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
  HWND page = ShownPage(sheet);
  ASSERT_NE(page, nullptr);
  RECT pageClient;
  GetClientRect(page, &pageClient);
  testsupport::DibCanvas page_picture(pageClient.right, pageClient.bottom, RGB(255, 0, 255));
  SendMessageA(page, WM_ERASEBKGND, reinterpret_cast<WPARAM>(page_picture.Dc()), 0);
  const COLORREF pageColour = page_picture.Pixel(pageClient.right - 2, pageClient.bottom - 2);
  EXPECT_NE(pageColour, RGB(255, 0, 255)) << "the page painted its ground";
  RECT last;
  SendMessageA(tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
  for (POINT p : {POINT{client.right / 2, client.bottom - 2}, POINT{client.right - 1, client.bottom - 2},
                  POINT{client.right / 4, client.bottom - 3}}) {
    ASSERT_GT(p.y, last.bottom) << "a point below the tabs";
    const COLORREF pixel = row_picture.Pixel(p.x, p.y);
    EXPECT_EQ(pixel, pageColour) << p.x << "," << p.y;
    EXPECT_NE(pixel, GetSysColor(COLOR_WINDOW)) << p.x << "," << p.y;
    EXPECT_NE(pixel, GetSysColor(COLOR_BTNFACE)) << p.x << "," << p.y;
  }
}

// The caption: the close button only, or none when setting 100 answers 6; neither minimise
// nor maximise is there, even disabled. Checked by where the frame's hit test puts a
// button's place and by what a press there posts.
TEST_F(SheetWindowTest, TheCaptionKeepsTheCloseButtonOrNone) {
  WriteSettings("[Settings]\r\n100=6\r\n");
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(kit::Setting(100), 6);

  // Where the three buttons would be: the strip at the top right, from the frame image.
  kit::Image* caption = kit::Image::FromId(kCaptionImage, kit::LanguageModule());
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->DeriveFrameImages());
  const int stripWidth = caption->Buttons()->Width() / 4, stripHeight = caption->Buttons()->Height() / 2;
  caption->Release();
  ASSERT_GT(stripWidth, 0);
  RECT window;
  GetWindowRect(sheet, &window);
  const int width = window.right - window.left;
  POINT places[3];
  for (int i = 0; i < 3; ++i)
    places[i] = {width - 3 - stripWidth + i * (stripWidth / 3) + stripWidth / 6, 4 + stripHeight / 2};
  auto screen = [&](POINT p) { return MAKELPARAM(window.left + p.x, window.top + p.y); };

  struct Case {
    const char* settings;
    bool fromStartUp;  // the sheet read it when it opened; else it is told to read it again
    bool close;
  } cases[] = {
      {"[Settings]\r\n100=6\r\n", true, false},
      {"[Settings]\r\n100=0\r\n", false, true},
      {"[Settings]\r\n100=6\r\n", false, false},
      {"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("settings \"") + c.settings + "\"");
    WriteSettings(c.settings);
    if (!c.fromStartUp) api_->LibraryEntry_SendToSheet(&entry_, DW_MSG_SHEET, DW_CODE_CAPTION_BUTTONS, 0);
    Pump();
    for (int i = 0; i < 3; ++i) {
      const bool present = i == 2 && c.close;
      const LPARAM at = screen(places[i]);
      // The frame never reports a button to the system: a present one is border, the place of
      // an absent one belongs to the caption.
      EXPECT_EQ(SendMessageA(sheet, WM_NCHITTEST, 0, at), present ? HTBORDER : HTCAPTION) << "button " << i;
      SendMessageA(sheet, WM_NCLBUTTONDOWN, HTBORDER, at);
      SendMessageA(sheet, WM_NCLBUTTONUP, HTBORDER, at);
      MSG posted;
      const bool command = PeekMessageA(&posted, sheet, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) != FALSE;
      EXPECT_EQ(command, present) << "button " << i;
      if (command) {
        EXPECT_EQ(posted.wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
      }
      if (GetCapture() == sheet) ReleaseCapture();
    }
  }
}

}  // namespace
