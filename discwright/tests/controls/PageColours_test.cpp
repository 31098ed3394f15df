// The control colours the shipped language module gives the pages: every one is there
// and readable, and the kit's check boxes and radios on a page are drawn on the page's
// own colour, enabled or not (pixels read back).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "ControlsTestSupport.h"
#include "discwright/framework/DialogTemplate.h"
#include "discwright/host/UiKit.h"
#include "discwright/pages/AppearanceRecord.h"
#include "discwright/pages/AppearanceValues.h"
#include "discwright/pages/SkinObjects.h"
#include "discwright/pages/SkinnedPage.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"

namespace {

class PageColoursTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();  // the shipped RsLang.dll
    ASSERT_NE(parent_.Hwnd(), nullptr);
  }
  void TearDown() override {
    dw::ReleaseSkinObjects();
    KitTest_Reset();
  }
  controlstest::RecordingParent parent_{420, 320};
};

TEST_F(PageColoursTest, ShippedTextsGiveEveryControlColour) {
  dw::AppearanceRecord look(kit::LanguageModule());
  uint32_t colour[5] = {};
  for (int i = 0; i < 5; ++i) {
    const int id = dw::SkinnedPage::kEnabledBackText + i;
    char text[32];
    ASSERT_TRUE(kit::Text(id, text, sizeof text)) << id;
    ASSERT_TRUE(dw::look::ParseColour(text, &colour[i])) << id << ": " << text;
    EXPECT_EQ(dw::TextColour(id), COLORREF(colour[i])) << id;
  }
  // Enabled and switched-off controls sit on the page; read-only edits stand apart; the
  // text of each is not the colour it is drawn on.
  EXPECT_EQ(colour[0], look.backColour);
  EXPECT_EQ(colour[1], look.backColour);
  EXPECT_NE(colour[2], colour[1]);
  EXPECT_NE(colour[3], look.backColour);
  EXPECT_NE(colour[4], colour[3]);
}

TEST_F(PageColoursTest, CheckBoxesOnAPageDrawOnThePageColour) {
  dw::AppearanceRecord look(kit::LanguageModule());
  dw::SkinnedPage page(nullptr, &look);
  dw::DialogTemplate t("", WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 200, 150);
  ASSERT_TRUE(page.Create(t, parent_.Hwnd()));
  struct Case {
    const char* what;
    kit::SkinKind kind;
    bool enabled;
    bool checked;
  } cases[] = {
      {"check box", kit::SkinKind::Check, true, false},
      {"checked check box", kit::SkinKind::Check, true, true},
      {"switched-off check box", kit::SkinKind::Check, false, true},
      {"radio", kit::SkinKind::Radio, true, true},
      {"switched-off radio", kit::SkinKind::Radio, false, false},
  };
  int y = 10;
  for (const Case& c : cases) {
    HWND box = kit::CreateSkinControl(c.kind, WS_VISIBLE, {10, y, 160, y + 18}, page.Hwnd(), 1200, nullptr);
    ASSERT_NE(box, nullptr) << c.what;
    y += 24;
    SetWindowTextA(box, "Mix");
    SendMessageA(box, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(box, c.enabled);
    testsupport::DibCanvas canvas(150, 18, RGB(255, 0, 255));
    ASSERT_TRUE(kit::PaintSkinControl(box, canvas.Dc())) << c.what;
    // Past the text and above and below the box: the page.
    for (int x : {60, 100, 149}) {
      EXPECT_EQ(canvas.Pixel(x, 0), look.backColour) << c.what << " at " << x;
      EXPECT_EQ(canvas.Pixel(x, 17), look.backColour) << c.what << " at " << x;
    }
    EXPECT_EQ(canvas.Pixel(5, 0), look.backColour) << c.what << " above the box";
  }
}

}  // namespace
