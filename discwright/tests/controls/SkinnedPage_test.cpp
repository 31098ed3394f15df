// The page base and the look under Wine: AppearanceRecord's defaults and the overrides of
// a test language module, the background and separators read back from a picture, the
// control colours, labels, stream mode and title, and the objects a page leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ControlsTestSupport.h"
#include "discwright/framework/DialogTemplate.h"
#include "discwright/pages/AppearanceRecord.h"
#include "discwright/pages/SkinObjects.h"
#include "discwright/pages/SkinnedPage.h"
#include "discwright/profile/MediaProfile.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"

namespace {

using testsupport::DibCanvas;

// Cuts the program's own path before its last backslash, so "C:\out\tests.exe" gives "C:\out". The
// test module is thus found beside the program, whatever the current directory is.
std::string BinaryFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

// If GetObjectA fails, the zeroed structure makes this return black, which is none of the back
// colours the tests expect, so the failure shows.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH info = {};
  GetObjectA(brush, sizeof info, &info);
  return info.lbColor;
}

// The language module and the shared skin objects outlive a single test, so both are put back
// around each one. A look set by one test would otherwise reach the next.
class SkinnedPageTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    ASSERT_NE(parent_.Hwnd(), nullptr);
  }
  void TearDown() override {
    dw::ReleaseSkinObjects();
    KitTest_Reset();
  }
  // Switches the module first and then drops the shared objects, so that none made under the
  // previous module is used again. Call it before building the AppearanceRecord that is to see the
  // overrides.
  static void UseLookModule() {
    KitTest_SetLanguageModule((BinaryFolder() + "\\ControlsLook.dll").c_str());
    dw::ReleaseSkinObjects();
  }
  // A page 400 x 300 in the parent with an edit, a read-only edit and a static.
  bool Open(dw::SkinnedPage& page) {
    // The template's 200 x 150 is in dialog units, whose pixel size depends on the dialog font.
    dw::DialogTemplate t("", WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 200, 150);
    t.AddItem(dw::DialogTemplate::Edit, "edit", 201, WS_CHILD | WS_VISIBLE, 5, 5, 60, 12);
    t.AddItem(dw::DialogTemplate::Edit, "read-only", 202, WS_CHILD | WS_VISIBLE | ES_READONLY, 5, 20, 60, 12);
    t.AddItem(dw::DialogTemplate::Static, "static", 203, WS_CHILD | WS_VISIBLE, 5, 35, 60, 12);
    if (!page.Create(t, parent_.Hwnd())) return false;
    // Sets the page to exactly 400 x 300 pixels, which the canvases and the separator positions in
    // the tests count on.
    SetWindowPos(page.Hwnd(), nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }

  controlstest::RecordingParent parent_{420, 320};
};

TEST_F(SkinnedPageTest, AppearanceDefaultsAndOverrides) {
  {
    dw::AppearanceRecord look(kit::LanguageModule());  // RsLang.dll carries no overrides
    EXPECT_EQ(look.marginLeft, 6);
    EXPECT_EQ(look.marginTop, 6);
    EXPECT_EQ(look.marginRight, 6);
    EXPECT_EQ(look.marginBottom, 14);
    EXPECT_EQ(look.useBackgroundImage, 0);
    EXPECT_EQ(look.colourA, RGB(60, 60, 60));
    EXPECT_EQ(look.colourB, RGB(255, 255, 255));
    EXPECT_EQ(look.backColour, RGB(59, 81, 101));
    EXPECT_NE(look.backgroundImage, nullptr);
    EXPECT_NE(look.font, nullptr);
  }
  UseLookModule();
  dw::AppearanceRecord look(kit::LanguageModule());
  EXPECT_EQ(look.marginLeft, 9);
  // The top margin is still the default 6, while the left one went from 6 to 9 and the bottom one
  // from 14 to 20: values are overridden one by one.
  EXPECT_EQ(look.marginTop, 6);
  EXPECT_EQ(look.marginBottom, 20);
  EXPECT_EQ(look.useBackgroundImage, 1);
  // A COLORREF holds red in its low byte, so 0, 128, 255 becomes 255 << 16 | 128 << 8 | 0 =
  // 0xFF8000.
  EXPECT_EQ(look.backColour, COLORREF(0xFF8000));  // "0, 128, 255"
  EXPECT_EQ(look.buttonTextNormal, RGB(200, 210, 220));
  EXPECT_EQ(look.buttonTextHot, COLORREF(0));
  LOGFONTA font = {};
  ASSERT_TRUE(GetObjectA(look.font, sizeof font, &font));
  // A negative height asks for a character height of 13 pixels rather than a cell height.
  EXPECT_EQ(font.lfHeight, -13);
  EXPECT_STREQ(font.lfFaceName, "Tahoma");
}

TEST_F(SkinnedPageTest, BackgroundAndSeparatorsReadBack) {
  dw::AppearanceRecord plain(kit::LanguageModule());
  {
    dw::SkinnedPage page(nullptr, &plain);
    ASSERT_TRUE(Open(page));
    DibCanvas canvas(400, 300);
    page.PaintBackground(canvas.Dc());
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(59, 81, 101));
    // The last pixel of the 400 x 300 page; with the first corner above it shows that the fill
    // reaches across.
    EXPECT_EQ(canvas.Pixel(399, 299), RGB(59, 81, 101));
  }
  UseLookModule();
  dw::AppearanceRecord look(kit::LanguageModule());
  dw::SkinnedPage page(nullptr, &look);
  ASSERT_TRUE(Open(page));
  // A marker colour: a pixel that still has it was not drawn on.
  constexpr COLORREF kFill = RGB(255, 0, 255);
  DibCanvas canvas(400, 300, kFill);
  page.PaintBackground(canvas.Dc());  // text 43000 = 1: image 101 stretched over the page
  EXPECT_NE(canvas.Pixel(200, 150), kFill);
  // Being neither the marker nor the flat back colour, the pixel must come from the image.
  EXPECT_NE(canvas.Pixel(200, 150), COLORREF(0xFF8000));

  // Wipes the background image so that the pixels changed from here on are those of the
  // separators.
  canvas.Fill(kFill);
  // Vertical: one line "20,40,-1" (to the bottom: 260 long); horizontal: "0,10,100" and
  // "5,200,-1" (to the right edge).
  page.PaintSeparators(canvas.Dc(), 47002, 47003, 47000, 47001);
  // The vertical line starts at y = 40, so row 39 keeps the marker and 40 doesn't, and it runs to
  // the last row, 299.
  EXPECT_EQ(canvas.Pixel(20, 39), kFill);
  EXPECT_NE(canvas.Pixel(20, 40), kFill);
  EXPECT_NE(canvas.Pixel(20, 299), kFill);
  // The line starts at x = 20 and may be at most three pixels wide, since column 23 must be
  // untouched.
  EXPECT_EQ(canvas.Pixel(23, 100), kFill);
  EXPECT_NE(canvas.Pixel(0, 10), kFill);
  EXPECT_NE(canvas.Pixel(99, 10), kFill);
  // A length of 100 from x = 0 covers columns 0 to 99, so 100 is the first one left alone.
  EXPECT_EQ(canvas.Pixel(100, 10), kFill);
  EXPECT_EQ(canvas.Pixel(4, 200), kFill);
  EXPECT_NE(canvas.Pixel(5, 200), kFill);
  EXPECT_NE(canvas.Pixel(399, 200), kFill);
}

TEST_F(SkinnedPageTest, ControlColours) {
  UseLookModule();
  dw::AppearanceRecord look(kit::LanguageModule());
  dw::SkinnedPage page(nullptr, &look);
  ASSERT_TRUE(Open(page));
  HWND edit = page.Item(201), readOnly = page.Item(202), label = page.Item(203);
  // Windows sends WM_CTLCOLORSTATIC for read-only and disabled edits as well as for statics. The
  // message alone can't tell the rows apart; the page has to look at the control and its enabled
  // state.
  struct Case {
    const char* what;
    HWND control;
    bool enabled;
    UINT message;
    COLORREF back;
    COLORREF text;  // CLR_INVALID: left as it was
  } cases[] = {
      {"edit", edit, true, WM_CTLCOLOREDIT, RGB(10, 20, 30), CLR_INVALID},
      {"static", label, true, WM_CTLCOLORSTATIC, RGB(10, 20, 30), CLR_INVALID},
      {"read-only edit", readOnly, true, WM_CTLCOLORSTATIC, RGB(100, 110, 120), RGB(130, 140, 150)},
      {"disabled read-only edit", readOnly, false, WM_CTLCOLORSTATIC, RGB(40, 50, 60), RGB(70, 80, 90)},
      {"disabled static", label, false, WM_CTLCOLORSTATIC, RGB(40, 50, 60), RGB(70, 80, 90)},
  };
  DibCanvas canvas(10, 10);
  for (const Case& c : cases) {
    // Set for each row because the read-only edit and the static appear both enabled and disabled.
    EnableWindow(c.control, c.enabled);
    // A known text colour, so that a row with CLR_INVALID can prove the page left it alone.
    SetTextColor(canvas.Dc(), RGB(1, 1, 1));
    // Sends the message as a control would, but with the test's own DC, so the colours the page
    // sets can be read back afterwards.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(page.Hwnd(), c.message, reinterpret_cast<WPARAM>(canvas.Dc()), reinterpret_cast<LPARAM>(c.control)));
    ASSERT_NE(brush, nullptr) << c.what;
    EXPECT_EQ(BrushColour(brush), c.back) << c.what;
    // Brush and DC back colour must agree: the brush fills the control and the back colour fills
    // behind its characters.
    EXPECT_EQ(GetBkColor(canvas.Dc()), c.back) << c.what;
    EXPECT_EQ(GetTextColor(canvas.Dc()), c.text == CLR_INVALID ? RGB(1, 1, 1) : c.text) << c.what;
  }
}

TEST_F(SkinnedPageTest, LabelsStreamModeTitleAndLayout) {
  UseLookModule();
  dw::AppearanceRecord look(kit::LanguageModule());
  // Declared before the page, which gets its address and writes the stream mode into it, so it
  // also outlives the page.
  MediaProfile profile;
  dw::SkinnedPage page(&profile, &look);
  ASSERT_TRUE(Open(page));
  const dw::look::LabelRow rows[] = {{1301, 47100, 10, 60, 120, 16}, {1302, 47101, 10, 80, 120, 16}};
  // The count decides, not the array: with 0 the two valid rows must be ignored.
  page.AddLabels(rows, 0, RGB(1, 2, 3));
  EXPECT_EQ(page.LabelCount(), 0u);
  page.AddLabels(rows, 2, RGB(230, 230, 230));
  ASSERT_EQ(page.LabelCount(), 2u);
  char text[64];
  GetWindowTextA(page.Label(1)->Hwnd(), text, sizeof text);
  // The row names its text by id: 47101 is looked up in the language module.
  EXPECT_STREQ(text, "Second label");
  EXPECT_EQ(GetDlgCtrlID(page.Label(0)->Hwnd()), 1301);
  // The labels take the look's overridden back colour, so they blend with the page; the colour
  // passed to AddLabels is not this one.
  EXPECT_EQ(page.Label(0)->BackColour(), COLORREF(0xFF8000));
  RECT r;
  GetWindowRect(page.Label(1)->Hwnd(), &r);
  EXPECT_EQ(r.right - r.left, 120);

  const int mode = profile.streamMode;
  // Numbers outside the accepted modes must leave the profile's value as it was, neither clamped
  // nor stored.
  for (int bad : {0, 11, -1}) {
    page.SetStreamMode(bad);
    EXPECT_EQ(profile.streamMode, mode) << bad;
  }
  page.SetStreamMode(3);
  EXPECT_EQ(profile.streamMode, 3);

  page.SetTitle("Video");
  const char* first = page.Title();
  page.SetTitle("Video");
  // Compares pointers, not characters: a caller holding Title() keeps a valid pointer when the
  // same text is set again.
  EXPECT_EQ(page.Title(), first) << "the same text changes nothing";
  page.SetTitle(nullptr);
  EXPECT_EQ(page.Title(), nullptr);

  const dw::look::LayoutRow layout[] = {{1001, 10, 20, 100, 14}};
  const RECT found = dw::SkinnedPage::ControlRect(1001, layout, 1);
  // The row holds a position and a size, so the right edge is 10 + 100 = 110.
  EXPECT_EQ(found.right, 110);
  const RECT missing = dw::SkinnedPage::ControlRect(1002, layout, 1);
  EXPECT_TRUE(missing.left == 0 && missing.top == 0 && missing.right == 0 && missing.bottom == 0);
}

// Pages come and go without a trace, and the look's shared objects go at shutdown.
TEST_F(SkinnedPageTest, ObjectsAfterPagesAndShutdown) {
  UseLookModule();
  auto cycle = [&] {
    dw::AppearanceRecord look(kit::LanguageModule());
    auto* page = new dw::SkinnedPage(nullptr, &look);
    if (!Open(*page)) return false;
    const dw::look::LabelRow rows[] = {{1301, 47100, 10, 60, 120, 16}};
    page->AddLabels(rows, 1, RGB(230, 230, 230));
    DibCanvas canvas(400, 300);
    page->PaintSeparators(canvas.Dc(), 47002, 47003, 47000, 47001);
    // Asks for an edit's colours so that the brush made for them takes part in the count.
    SendMessageA(page->Hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(canvas.Dc()),
                 reinterpret_cast<LPARAM>(page->Item(201)));
    UpdateWindow(page->Hwnd());
    // The window is destroyed before the C++ object, and the page before the look it points to,
    // which lives to the end of the cycle.
    page->Destroy();
    delete page;
    return true;
  };
  // A warm-up: whatever the system or the libraries create once on first use exists before the
  // baseline is counted.
  ASSERT_TRUE(cycle());
  dw::ReleaseSkinObjects();
  const testsupport::GuiObjectCounts clean = testsupport::CountGuiObjects();
  ASSERT_TRUE(cycle());
  const testsupport::GuiObjectCounts withShared = testsupport::CountGuiObjects();
  EXPECT_GT(withShared.gdi, clean.gdi) << "fonts, brushes and separator images are kept for the process";
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(cycle());
  // The shared objects are made once and reused, so another 100 cycles must add nothing to the
  // count taken after one.
  EXPECT_EQ(testsupport::CountGuiObjects().gdi, withShared.gdi);
  EXPECT_EQ(testsupport::CountGuiObjects().user, withShared.user);
  dw::ReleaseSkinObjects();
  // Releasing brings the GDI count back to the baseline, so the extra objects were the shared ones
  // and no page had left any.
  EXPECT_EQ(testsupport::CountGuiObjects().gdi, clean.gdi);
}

}  // namespace
