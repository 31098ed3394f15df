// The skinned label as a window: its background and text read back from a picture, its
// presses handed on to the parent or reported as clicks, its text changes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "discwright/controls/SkinnedLabel.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

using testsupport::DibCanvas;

// None of these four colours has all three channels below 16, so image pixels can't be mistaken
// for text by Ink.
constexpr COLORREF kQ[4] = {RGB(220, 30, 30), RGB(30, 200, 30), RGB(30, 30, 220), RGB(230, 230, 20)};
// Nearly black on purpose or not, this fill counts as ink in Ink, so a text test must have the
// label cover the whole canvas with a light background first.
constexpr COLORREF kCanvas = RGB(1, 2, 3);
constexpr int kLabelId = 1500;

// Labels are locals of the test bodies, so they are destroyed before parent_, which is their
// parent window and goes with the fixture.
class SkinnedLabelTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(parent_.Hwnd(), nullptr); }

  // The default rectangle is 80 x 20 and placed away from the parent's origin, so label and parent
  // coordinates differ and a missing conversion shows.
  bool Make(dw::SkinnedLabel& label, const char* text, DWORD style = WS_VISIBLE, RECT rect = {50, 30, 130, 50}) {
    return label.Create(text, style, rect, parent_.Hwnd(), kLabelId);
  }
  // Columns and rows holding dark text pixels.
  static void Ink(const DibCanvas& canvas, int* firstX, int* lastX, int* firstY, int* lastY) {
    *firstX = *firstY = 1 << 20;
    *lastX = *lastY = -1;
    // If no dark pixel is found, the first values stay at 1 << 20 and the last ones at -1. Last
    // below first therefore means that nothing was drawn.
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) {
        const COLORREF c = canvas.Pixel(x, y);
        // All three channels must be below 16, which leaves out the lighter edge pixels of
        // smoothed text as well as a white background.
        if (GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16) {
          *firstX = std::min(*firstX, x);
          *lastX = std::max(*lastX, x);
          *firstY = std::min(*firstY, y);
          *lastY = std::max(*lastY, y);
        }
      }
  }

  controlstest::RecordingParent parent_{300, 160};
};

TEST_F(SkinnedLabelTest, BackgroundsFromColourStretchedImageAndHalves) {
  // Each row is painted once and sampled at a few columns. For the enabled halves the 40-pixel
  // image has quarters 10 wide, so x = 15 lies in the second; disabled, x = 5 shows image column
  // 20 + 5 = 25, in the third.
  struct Case {
    const char* what;
    int image;  // 0 none, 1 stretch, 2 halves
    bool enabled;
    COLORREF colour;
    std::vector<std::pair<int, COLORREF>> expected;  // x at mid height -> colour
  } cases[] = {
      {"default colour", 0, true, CLR_INVALID, {{1, RGB(33, 51, 71)}, {78, RGB(33, 51, 71)}}},
      {"own colour", 0, true, RGB(10, 120, 200), {{1, RGB(10, 120, 200)}}},
      // A 40-pixel image stretched over 80: each quarter 20 wide.
      {"stretched", 1, true, CLR_INVALID, {{5, kQ[0]}, {25, kQ[1]}, {45, kQ[2]}, {65, kQ[3]}}},
      // Halves: enabled, the whole image at its own size; disabled, its right half at the left.
      {"halves enabled", 2, true, CLR_INVALID, {{5, kQ[0]}, {15, kQ[1]}, {25, kQ[2]}, {35, kQ[3]}}},
      {"halves disabled", 2, false, CLR_INVALID, {{5, kQ[2]}, {15, kQ[3]}}},
  };
  for (const Case& c : cases) {
    dw::SkinnedLabel label;
    // The text is empty so that no glyph can cover a sampled pixel.
    ASSERT_TRUE(Make(label, ""));
    // CLR_INVALID means the row leaves the label's own default colour in place.
    if (c.colour != CLR_INVALID) label.SetBackColour(c.colour);
    if (c.image == 1) label.SetBackgroundImage(controlstest::QuarterImage(40, 10, kQ));
    if (c.image == 2) label.SetHalvesImage(controlstest::QuarterImage(40, 20, kQ));
    // This comes before PaintTo because the halves image is chosen by the enabled state.
    EnableWindow(label.Hwnd(), c.enabled);
    // The canvas has the size of Make's default rectangle: 130 - 50 = 80 wide and 50 - 30 = 20
    // high, which makes y = 10 the mid height used below.
    DibCanvas canvas(80, 20, kCanvas);
    label.PaintTo(canvas.Dc());
    for (const auto& e : c.expected) EXPECT_EQ(canvas.Pixel(e.first, 10), e.second) << c.what << " at " << e.first;
  }
}

TEST_F(SkinnedLabelTest, TextIsOneLineAndAmpersandsShowAsThemselves) {
  dw::SkinnedLabel label;
  ASSERT_TRUE(Make(label, "ab", WS_VISIBLE, {0, 0, 160, 40}));
  // White is needed for Ink: the canvas fill would otherwise be taken for dark text.
  label.SetBackColour(RGB(255, 255, 255));
  int x0, x1, y0, y1;
  DibCanvas plain(160, 40, kCanvas);
  label.PaintTo(plain.Dc());
  Ink(plain, &x0, &x1, &y0, &y1);
  // With nothing drawn x1 is -1 and x0 is 1 << 20, so the test stops here before a meaningless
  // width is compared.
  ASSERT_GE(x1, x0) << "the text is drawn";
  const int plainWidth = x1 - x0;

  label.SetText("a&b");
  DibCanvas amp(160, 40, kCanvas);
  label.PaintTo(amp.Dc());
  Ink(amp, &x0, &x1, &y0, &y1);
  // Drawn with a mnemonic, "a&b" would show as "ab" with a line under the b and be about as wide
  // as the first text.
  EXPECT_GT(x1 - x0, plainWidth + 3) << "the ampersand takes room of its own, no mnemonic";

  label.SetText("C:\\Videos\\Holidays\\2026\\Summer by the lake\\take one\\final cut.mpg");
  DibCanvas path(160, 40, kCanvas);
  label.PaintTo(path.Dc());
  Ink(path, &x0, &x1, &y0, &y1);
  // The label is 40 pixels high, room enough for a second line, so a wrapped path would spread its
  // ink over 16 rows or more.
  EXPECT_LT(y1 - y0, 16) << "a long path stays on one line";
  EXPECT_LT(x1, 160);
  char text[128];
  GetWindowTextA(label.Hwnd(), text, sizeof text);
  // The window text must stay the full path, however much of it the 160 pixels can show.
  EXPECT_STREQ(text, "C:\\Videos\\Holidays\\2026\\Summer by the lake\\take one\\final cut.mpg");

  // A centred label puts one line in the middle both ways.
  dw::SkinnedLabel centred;
  ASSERT_TRUE(Make(centred, "Mid", WS_VISIBLE | SS_CENTER, {0, 50, 160, 90}));
  centred.SetBackColour(RGB(255, 255, 255));
  DibCanvas middle(160, 40, kCanvas);
  centred.PaintTo(middle.Dc());
  Ink(middle, &x0, &x1, &y0, &y1);
  // Compares the empty columns on the left, x0, with those on the right, 159 - x1. Ink from 70 to
  // 90 would give 70 and 69, well within the 4 pixels left for uneven glyph edges.
  EXPECT_LE(std::abs(x0 - (159 - x1)), 4) << x0 << " " << x1;
  EXPECT_LE(std::abs(y0 - (39 - y1)), 4) << y0 << " " << y1;
}

TEST_F(SkinnedLabelTest, PressesGoToTheParentOrBecomeClicks) {
  dw::SkinnedLabel label;
  ASSERT_TRUE(Make(label, "caption"));  // at (50, 30) in the parent
  // Mode 1: the press reaches the parent at the parent's coordinates, key state kept.
  SendMessageA(label.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6));
  auto down = parent_.Take(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
  // The label's origin is added to the point: 50 + 5 = 55 here and 30 + 6 = 36 below.
  EXPECT_EQ(LOWORD(down[0].lParam), 55);
  EXPECT_EQ(HIWORD(down[0].lParam), 36);
  SendMessageA(label.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  EXPECT_TRUE(parent_.Take(WM_COMMAND).empty()) << "mode 1 reports no click";

  // Mode 2: a press and a release on the label is a click; released off it, or a press
  // that loses the capture, is none.
  label.SetMode(dw::label::kButtonLike);
  // The release point is in label coordinates; x = 200 is outside because the label is 80 wide.
  struct Case {
    const char* what;
    bool loseCapture;
    LPARAM release;
    size_t clicks;
  } cases[] = {{"release on the label", false, MAKELPARAM(5, 6), 1},
               {"release off the label", false, MAKELPARAM(200, 6), 0},
               {"capture lost", true, MAKELPARAM(5, 6), 0}};
  for (const Case& c : cases) {
    SendMessageA(label.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_TRUE(label.Pressed()) << c.what;
    // In this mode the press stays with the label, unlike the hand-over checked above.
    EXPECT_TRUE(parent_.Take(WM_LBUTTONDOWN).empty()) << c.what;
    // Windows tells the window that loses the capture with WM_CAPTURECHANGED, so the press must
    // end there. The release that follows is on the label, yet must not count.
    if (c.loseCapture) SetCapture(parent_.Hwnd());
    SendMessageA(label.Hwnd(), WM_LBUTTONUP, 0, c.release);
    // Takes the capture back from the parent after the last row's SetCapture, so that no row
    // leaves it held.
    ReleaseCapture();
    const auto commands = parent_.Take(WM_COMMAND);
    ASSERT_EQ(commands.size(), c.clicks) << c.what;
    if (c.clicks) {
      // The low word is the control's id and the high word a notification code of 0. The lParam is
      // expected to be 0 too, not the label's window handle.
      EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kLabelId, 0));
      EXPECT_EQ(commands[0].lParam, 0);
    }
    EXPECT_FALSE(label.Pressed()) << c.what;
  }
}

TEST_F(SkinnedLabelTest, ScreenshotAndObjectCounts) {
  dw::SkinnedLabel plain, image, disabled;
  ASSERT_TRUE(Make(plain, "Plain label", WS_VISIBLE, {10, 10, 150, 30}));
  plain.SetTextColour(RGB(230, 236, 242));
  ASSERT_TRUE(Make(image, "On an image", WS_VISIBLE | SS_CENTER, {10, 40, 150, 64}));
  image.SetBackgroundImage(kit::Image::FromId(206, kit::LanguageModule()));
  image.SetTextColour(RGB(255, 255, 255));
  ASSERT_TRUE(Make(disabled, "Disabled halves", WS_VISIBLE, {10, 74, 150, 94}));
  disabled.SetHalvesImage(kit::Image::FromId(127, kit::LanguageModule()));
  EnableWindow(disabled.Hwnd(), FALSE);
  UpdateWindow(parent_.Hwnd());
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_.Hwnd(), "label-states"));

  // UpdateWindow paints inside the cycle, so objects created while painting are counted along with
  // those of creation, image and text.
  auto cycle = [&] {
    auto* label = new dw::SkinnedLabel;
    if (!Make(*label, "cycle")) return false;
    label->SetBackgroundImage(kit::Image::FromId(206, kit::LanguageModule()));
    label->SetText("again");
    UpdateWindow(label->Hwnd());
    delete label;
    return true;
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  // One object leaked per cycle would leave a difference of about 100, far from the equality asked
  // for here.
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
