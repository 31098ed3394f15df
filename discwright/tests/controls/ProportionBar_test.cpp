// The proportion bar as a window: its picture read back pixel by pixel (frame, segment
// colours, the hatch outside the range), its share text from the parent's captions, and
// hostile widths and lists.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "discwright/controls/ProportionBar.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

using testsupport::DibCanvas;

constexpr COLORREF kRed = RGB(255, 50, 50);
constexpr COLORREF kBlue = RGB(50, 50, 255);
constexpr COLORREF kFrame = RGB(98, 98, 98);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Each test gets its own fixture, and with it a fresh parent window and captions. The bars are
// locals of the test bodies, so they are gone before parent_ is destroyed.
class ProportionBarTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(parent_.Hwnd(), nullptr);
    // The captions end in a space because the share text puts the percentage straight behind them:
    // "Re-encoded " and 50% give "Re-encoded 50%". Without the space the expected texts below
    // would not match.
    CreateWindowExA(0, "STATIC", "Re-encoded ", WS_CHILD, 0, 0, 10, 10, parent_.Hwnd(),
                    reinterpret_cast<HMENU>(dw::ProportionBar::kFirstCaptionId), nullptr, nullptr);
    CreateWindowExA(0, "STATIC", "Copied ", WS_CHILD, 0, 0, 10, 10, parent_.Hwnd(),
                    reinterpret_cast<HMENU>(dw::ProportionBar::kSecondCaptionId), nullptr, nullptr);
  }
  // A bar of width x 12 whose inner area is width - 2 wide.
  bool Make(dw::ProportionBar& bar, int width, int y = 10) {
    // A width of 102 gives a client area of 102 x 12 with columns 1 to 100 inside the frame. Tests
    // that show two bars at once pass different y values to keep them apart.
    return bar.Create({10, y, 10 + width, y + 12}, parent_.Hwnd(), 1400);
  }
  // Counts white pixels in the half-open column range [left, right), leaving out the top and
  // bottom rows, which belong to the frame. An empty range gives 0.
  static int WhiteIn(const DibCanvas& canvas, int left, int right) {
    int count = 0;
    for (int y = 1; y < canvas.Height() - 1; ++y)
      for (int x = left; x < right; ++x) count += canvas.Pixel(x, y) == kWhite;
    return count;
  }

  controlstest::RecordingParent parent_{360, 200};
};

TEST_F(ProportionBarTest, ButtonFaceAloneDrawsOnlyTheFrameAndNoText) {
  dw::ProportionBar bar;
  ASSERT_TRUE(Make(bar, 102));
  // The second value of a segment picks its colour: 2 is the button face here, while 0 and 1 give
  // red and blue in the next test.
  const Segment face[] = {{1.0, 2}};
  bar.SetSegments(face, 1, 0, 0);
  DibCanvas canvas(102, 12);
  bar.PaintTo(canvas.Dc());
  EXPECT_EQ(canvas.Pixel(0, 0), kFrame);
  EXPECT_EQ(canvas.Pixel(101, 11), kFrame);
  for (int x = 1; x < 101; ++x) ASSERT_EQ(canvas.Pixel(x, 6), dw::ProportionBar::ButtonFace()) << x;
  // The buffer starts out non-empty, so an empty string afterwards proves that ComposeText wrote
  // the terminator itself.
  char text[128] = "x";
  bar.ComposeText(text);
  EXPECT_STREQ(text, "");
}

TEST_F(ProportionBarTest, SegmentsSideBySideAndTheHatchOutsideTheRange) {
  dw::ProportionBar bar;
  ASSERT_TRUE(Make(bar, 102));
  const Segment halves[] = {{0.5, 0}, {0.5, 1}};
  // The shares are taken within the range. With 0 to 0.5 just the red half is left, so it counts
  // as 100% and the blue caption drops out; 0.25 to 0.75 cuts both halves equally and leaves 50%
  // each.
  struct Case {
    double start, end;
    bool hatched;
    const char* text;
  } cases[] = {
      {0, 0, false, "Re-encoded 50%, Copied 50%"},
      {0.25, 0.75, true, "Re-encoded 50%, Copied 50%"},
      {0.0, 0.5, true, "Re-encoded 100%"},
      {0.6, 0.4, false, "Re-encoded 50%, Copied 50%"},  // a range that ends first counts as none
  };
  for (const Case& c : cases) {
    // The same bar serves all four cases, so a range left over from the case before would show up
    // as hatch in the last one, which expects none.
    bar.SetSegments(halves, 2, c.start, c.end);
    DibCanvas canvas(102, 12);
    bar.PaintTo(canvas.Dc());
    EXPECT_EQ(canvas.Pixel(0, 6), kFrame);
    // Strips of W x start and W x (1 - end) at the inner edges (W = the client width).
    const int left = static_cast<int>(std::lround(102 * c.start));
    // For 0.25 to 0.75 both strips are lround(25.5) = 26 wide: columns 1 to 26 and 75 to 100 must
    // hold white, columns 27 to 74 none. In the cases without hatch these widths go unused.
    const int right = static_cast<int>(std::lround(102 * (1 - c.end)));
    // Each half (51 = W x 0.5 pixels from the inner left) keeps its colour wherever the hatch has not whitened it.
    for (int x = 1; x < 101; ++x) {
      const COLORREF c6 = canvas.Pixel(x, 6);
      // This check lets white through anywhere in the row of a hatched case; the counts below tie
      // it to the strips.
      ASSERT_TRUE(c6 == (x < 52 ? kRed : kBlue) || (c.hatched && c6 == kWhite)) << x << " " << c.start;
    }
    if (c.hatched) {
      // A range that starts at 0 has no left strip. WhiteIn would count an empty range and return
      // 0, which the check for more than 0 would take for a failure.
      if (left > 0) {
        EXPECT_GT(WhiteIn(canvas, 1, 1 + left), 0) << "left strip " << c.start;
      }
      if (right > 0) {
        EXPECT_GT(WhiteIn(canvas, 101 - right, 101), 0) << "right strip " << c.end;
      }
      EXPECT_EQ(WhiteIn(canvas, 1 + left, 101 - right), 0) << "inside the range " << c.start;
    } else {
      EXPECT_EQ(WhiteIn(canvas, 0, 102), 0);
    }
    char text[128];
    bar.ComposeText(text);
    EXPECT_STREQ(text, c.text);
  }
  DibCanvas canvas(102, 12);
  bar.SetSegments(halves, 2, 0.25, 0.75);
  bar.PaintTo(canvas.Dc());
  EXPECT_TRUE(canvas.Save("proportion-bar-range"));
}

// Whatever the width, list and range, the picture keeps its frame and nothing breaks.
TEST_F(ProportionBarTest, HostileWidthsListsAndRanges) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The lists hold shares too small for a pixel, shares that add up to 12 instead of 1, negative,
  // NaN and infinite shares, and a colour value other than 0, 1 and 2.
  const std::vector<std::vector<Segment>> lists = {
      {{1e-9, 0}, {1e-9, 1}, {1.0, 0}},
      {{5.0, 0}, {7.0, 1}},
      {{-1.0, 1}, {nan, 0}, {inf, 1}},
      {{0.3, 0x00123456}, {0.7, 1}},
  };
  const double ranges[][2] = {{0.25, 0.75}, {-5, 9}, {nan, 0.5}, {0.1, inf}};
  // Widths 1 and 2 leave no inner area at all and width 3 leaves a single column, so the
  // subtraction of the two frame columns is tried at and below zero.
  for (int width : {1, 2, 3, 5, 40}) {
    for (const auto& list : lists)
      for (const auto& range : ranges) {
        dw::ProportionBar bar;
        ASSERT_TRUE(Make(bar, width));
        bar.SetSegments(list.data(), static_cast<int>(list.size()), range[0], range[1]);
        ASSERT_NE(bar.Picture(), nullptr);
        DibCanvas canvas(width, 12);
        bar.PaintTo(canvas.Dc());
        EXPECT_EQ(canvas.Pixel(0, 0), kFrame) << width;
        char text[128];
        bar.ComposeText(text);
        EXPECT_LT(std::strlen(text), 128u);
      }
  }
  // A count of 0 or less changes nothing.
  dw::ProportionBar bar;
  ASSERT_TRUE(Make(bar, 50));
  const Segment one[] = {{1.0, 0}};
  // This valid call puts a known red into the bar. The two calls after it must leave that picture
  // standing, which the pixel in the middle shows.
  bar.SetSegments(one, 1, 0, 0);
  bar.SetSegments(one, 0, 0, 0);
  bar.SetSegments(one, -3, 0, 0);
  DibCanvas canvas(50, 12);
  bar.PaintTo(canvas.Dc());
  EXPECT_EQ(canvas.Pixel(25, 6), kRed);
}

TEST_F(ProportionBarTest, ScreenshotAndObjectCounts) {
  dw::ProportionBar video, audio;
  ASSERT_TRUE(Make(video, 300, 20));
  ASSERT_TRUE(Make(audio, 300, 50));
  // The shares add up to 1. The third one comes to 300 x 0.003 = 0.9 pixels, so the list includes
  // a segment narrower than a pixel.
  const Segment videoList[] = {{0.2, 0}, {0.5, 1}, {0.003, 0}, {0.297, 1}};
  const Segment audioList[] = {{1.0, 0}};
  video.SetSegments(videoList, 4, 0.1, 0.8);
  audio.SetSegments(audioList, 1, 0, 0);
  UpdateWindow(parent_.Hwnd());
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_.Hwnd(), "proportion-bars"));

  // The bar is painted once in each cycle so that objects made while painting are counted too.
  // Nothing destroys the window explicitly: deleting the bar has to do it, or the user object
  // count would rise.
  auto cycle = [&] {
    auto* bar = new dw::ProportionBar;
    if (!Make(*bar, 120)) return false;
    bar->SetSegments(videoList, 4, 0.1, 0.8);
    UpdateWindow(bar->Hwnd());
    delete bar;
    return true;
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  // The counts must match exactly; a single object left behind per cycle would add up over the 100
  // cycles.
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
