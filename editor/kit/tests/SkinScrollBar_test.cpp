// The skin scroll bar, driven by the messages a user's mouse and keys produce: it tells its
// parent what the plain scroll bar tells it, answers SBM_* as the plain one does, and
// draws each part in its state from the skin image.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitFixture.h"
#include "editor/kit/ScrollBarLayout.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"
#include "testing/support/TestWindow_win.h"

namespace {

constexpr char kParentClass[] = "RsKitScrollParent";
constexpr int kBarId = 4101;

// One scroll message as the parent received it. The position means something for the thumb codes
// alone, so the tests compare it only for those.
struct Sent {
  UINT message;
  int code;
  int pos;
  HWND from;
};
// A global because a window procedure has no way to reach the fixture. SendMessageA returns only
// after the parent has been told, so a test can read the list straight after the message it sent.
std::vector<Sent> g_sent;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // The low word of wParam is the scroll code and the high word the position. The cast to short
    // keeps the sign of a position below zero, which HIWORD alone would turn into a large positive
    // number.
    g_sent.push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                      reinterpret_cast<HWND>(lParam)});
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    return testsupport::EraseWithColour(hwnd, reinterpret_cast<HDC>(wParam), RGB(59, 81, 101));
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeParent(int width = 400, int height = 240) {
  return testsupport::MakeTestWindow({kParentClass, ParentProc, LoadCursor(nullptr, IDC_ARROW)}, "scroll bars", 20,
                                     20, width, height);
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// Runs the message queue for about this many milliseconds, so that timers can fire. The signed
// difference survives the tick count wrapping: from 0xFFFFFFF0 a wait of 32 ends at 0x10, and end
// minus now is still 32 at the start.
void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

class SkinScrollBarTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    g_sent.clear();
    parent_ = MakeParent();
    // A failed assertion here skips the test body but not TearDown, which is why TearDown checks
    // the handle before it destroys the window.
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys its child bars as well, so a test need not clean up the bars
    // it leaves.
    if (parent_) DestroyWindow(parent_);
    KitTest::TearDown();
  }

  // A bar 18 thick and 200 long, range 0..100 with a page of 10.
  HWND MakeBar(bool vertical, int x = 10, int y = 10) {
    const RECT rect = vertical ? RECT{x, y, x + 18, y + 200} : RECT{x, y, x + 200, y + 18};
    HWND bar = kit::CreateSkinControl(kit::SkinKind::ScrollBar, WS_VISIBLE | (vertical ? SBS_VERT : SBS_HORZ),
                                      rect, parent_, kBarId, nullptr);
    if (!bar) return nullptr;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 100;
    si.nPage = 10;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    return bar;
  }
  // A point `along` the bar, in its middle across.
  static LPARAM Along(bool vertical, int along) { return vertical ? Point(9, along) : Point(along, 9); }

  HWND parent_ = nullptr;
};

TEST_F(SkinScrollBarTest, IsTheSystemScrollBarAndAnswersItsMessages) {
  HWND bar = MakeBar(true);
  ASSERT_NE(bar, nullptr);
  char name[32];
  GetClassNameA(bar, name, sizeof name);
  EXPECT_STREQ(name, "ScrollBar");
  EXPECT_EQ(GetDlgCtrlID(bar), kBarId);

  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 100);
  EXPECT_EQ(si.nPage, 10u);
  SendMessageA(bar, SBM_SETPOS, 40, TRUE);
  EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 40);
  // Past the last page the class keeps the position in range, as the plain bar does.
  SendMessageA(bar, SBM_SETPOS, 500, TRUE);
  // The highest position is the maximum less the page plus one: 100 - 10 + 1 = 91.
  EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 91);
  // The start values lie outside the range, so a message that wrote nothing would fail the checks
  // below.
  INT low = -1, high = -1;
  SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  // Only a skin control paints through the kit.
  testsupport::DibCanvas canvas(18, 200);
  EXPECT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
  EXPECT_FALSE(kit::PaintSkinControl(parent_, canvas.Dc()));
}

// Every press, move and release as the plain control reports it, for both orientations.
TEST_F(SkinScrollBarTest, MousePressesNotifyTheParent) {
  struct Step {
    UINT message;
    // Client distance along the bar. It may lie past the end, as 400 does on a bar of 200, because
    // a drag goes on outside the window.
    int along;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> expected;  // code, position (thumb codes only)
  };
  // Length 200, arrows 18: track 18..182; page 10 of 101 gives a thumb of 16 at 18..34.
  const std::vector<Case> cases = {
      {"forward arrow", {{WM_LBUTTONDOWN, 190}, {WM_LBUTTONUP, 190}}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"back arrow", {{WM_LBUTTONDOWN, 5}, {WM_LBUTTONUP, 5}}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
      {"track after the thumb", {{WM_LBUTTONDOWN, 120}, {WM_LBUTTONUP, 120}},
       {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"thumb dragged to the end",
       {{WM_LBUTTONDOWN, 26}, {WM_MOUSEMOVE, 100}, {WM_MOUSEMOVE, 400}, {WM_LBUTTONUP, 400}},
       {{SB_THUMBTRACK, 46}, {SB_THUMBTRACK, 91}, {SB_THUMBPOSITION, 91}, {SB_ENDSCROLL, 0}}},
      {"double click on an arrow", {{WM_LBUTTONDBLCLK, 190}, {WM_LBUTTONUP, 190}},
       {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"moves alone", {{WM_MOUSEMOVE, 5}, {WM_MOUSEMOVE, 120}}, {}},
  };
  for (bool vertical : {true, false}) {
    for (const Case& c : cases) {
      HWND bar = MakeBar(vertical);
      ASSERT_NE(bar, nullptr);
      // Cleared once the bar exists, so that nothing sent while it was made or given its range
      // counts as an answer to the steps.
      g_sent.clear();
      for (const Step& step : c.steps)
        SendMessageA(bar, step.message, step.message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, Along(vertical, step.along));
      // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
      ASSERT_EQ(g_sent.size(), c.expected.size()) << c.what << (vertical ? " (vertical)" : " (horizontal)");
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(g_sent[i].message, vertical ? UINT(WM_VSCROLL) : UINT(WM_HSCROLL)) << c.what;
        EXPECT_EQ(g_sent[i].from, bar) << c.what;
        EXPECT_EQ(g_sent[i].code, c.expected[i].first) << c.what << " #" << i;
        // For the drag, the thumb of 16 can travel 164 - 16 = 148 pixels over 91 positions. Moving
        // from 26 to 100 is 74 pixels, and 74 * 91 / 148 = 45.5, reported as 46. The move to 400
        // runs past the end and is held at 91.
        if (c.expected[i].first == SB_THUMBTRACK || c.expected[i].first == SB_THUMBPOSITION) {
          EXPECT_EQ(g_sent[i].pos, c.expected[i].second) << c.what << " #" << i;
        }
      }
      // Whatever the press captured must be given back by the release, or later mouse input would
      // still go to this bar.
      EXPECT_NE(GetCapture(), bar) << c.what;
      DestroyWindow(bar);
    }
  }
}

TEST_F(SkinScrollBarTest, HeldArrowRepeatsAndDisabledPartsStayQuiet) {
  HWND bar = MakeBar(true);
  ASSERT_NE(bar, nullptr);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Along(true, 190));
  // The repeats come from the message queue, so the button is held while the queue runs. Without
  // this only the press and the release would be seen.
  Pump(700);
  SendMessageA(bar, WM_LBUTTONUP, 0, Along(true, 190));
  // Three is the least that proves a repeat: the line from the press, one more line, and the end
  // of the scroll.
  ASSERT_GE(g_sent.size(), 3u);
  EXPECT_EQ(g_sent.back().code, SB_ENDSCROLL);
  for (size_t i = 0; i + 1 < g_sent.size(); ++i) EXPECT_EQ(g_sent[i].code, SB_LINEDOWN);

  // A disabled bar, and a disabled arrow, send nothing.
  g_sent.clear();
  // This switches off only the down arrow, so the press is aimed at 190, inside that arrow's span
  // 182..200.
  EnableScrollBar(bar, SB_CTL, ESB_DISABLE_RTDN);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Along(true, 190));
  SendMessageA(bar, WM_LBUTTONUP, 0, Along(true, 190));
  EXPECT_TRUE(g_sent.empty());
  EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
  g_sent.clear();
  // The system sends no mouse input to a disabled window, but SendMessageA reaches it all the
  // same, so the control itself has to ignore the press. The up arrow is used because it was not
  // the one switched off above.
  EnableWindow(bar, FALSE);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, Along(true, 5));
  SendMessageA(bar, WM_LBUTTONUP, 0, Along(true, 5));
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(SkinScrollBarTest, KeysScrollAsThePlainBarDoes) {
  HWND bar = MakeBar(true);
  ASSERT_NE(bar, nullptr);
  SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(bar, WM_KEYDOWN, VK_NEXT, 0);
  std::vector<int> codes;
  // End-of-scroll codes are left out, so the test fixes the order of the scroll steps and not how
  // many ends are sent.
  for (const Sent& sent : g_sent)
    if (sent.code != SB_ENDSCROLL) codes.push_back(sent.code);
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_PAGEDOWN}));
}

// The pixels of each part come from the image's cell for its state.
TEST_F(SkinScrollBarTest, PartsAreDrawnFromTheImageInTheirStates) {
  kit::Image* image = kit::Image::FromId(3012, kit::LanguageModule());
  ASSERT_NE(image, nullptr);
  testsupport::DibCanvas reference(image->Width(), image->Height());
  image->Draw(reference.Dc(), 0, 0);
  image->Release();
  // The image holds one column 18 wide for each state, so state 2 at x 9 is read from image column
  // 2 * 18 + 9 = 45.
  auto cell = [&](int state, int x, int y) { return reference.Pixel(state * 18 + x, y); };

  HWND bar = MakeBar(true);
  ASSERT_NE(bar, nullptr);
  testsupport::DibCanvas canvas(18, 200);
  struct Case {
    const char* what;
    UINT message;
    int along;
    int state;  // of the forward arrow
  } cases[] = {
      {"normal", 0, 0, rskit::scroll::kNormalState},
      {"hot", WM_MOUSEMOVE, 190, rskit::scroll::kHotState},
      {"pressed", WM_LBUTTONDOWN, 190, rskit::scroll::kPressedState},
  };
  // The cases share one bar and build on each other. Normal has to come first, before any mouse
  // message, and the press stays down until the release after the loop.
  for (const Case& c : cases) {
    if (c.message) SendMessageA(bar, c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, Along(true, c.along));
    ASSERT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
    // The forward arrow is the cell's span 18..36, drawn at the bar's end 182..200.
    for (int y : {2, 9, 15})
      EXPECT_EQ(canvas.Pixel(9, 182 + y), cell(c.state, 9, 18 + y)) << c.what << " y " << y;
  }
  SendMessageA(bar, WM_LBUTTONUP, 0, Along(true, 190));
  // Disabled: the disabled arrow span 102..120 in the normal column.
  EnableWindow(bar, FALSE);
  ASSERT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
  // Row 190 is 8 below the arrow's start at 182, so it matches row 102 + 8 = 110 of the image.
  EXPECT_EQ(canvas.Pixel(9, 190), cell(0, 9, 102 + 8));
}

TEST_F(SkinScrollBarTest, ScreenshotOfTheStates) {
  HWND bars[4];
  for (int i = 0; i < 4; ++i) bars[i] = MakeBar(true, 10 + i * 40, 10);
  for (int i = 0; i < 4; ++i) ASSERT_NE(bars[i], nullptr);
  HWND wide[4];
  for (int i = 0; i < 4; ++i) wide[i] = MakeBar(false, 180, 40 * i + 20);
  SendMessageA(bars[1], WM_MOUSEMOVE, 0, Along(true, 190));
  SendMessageA(bars[2], WM_LBUTTONDOWN, MK_LBUTTON, Along(true, 190));
  KillTimer(bars[2], 0x5342);
  EnableWindow(bars[3], FALSE);
  // 26 falls inside the thumb's span 18..34, so the wide bars show the thumb hot and pressed where
  // the tall ones show the arrow.
  SendMessageA(wide[1], WM_MOUSEMOVE, 0, Along(false, 26));
  SendMessageA(wide[2], WM_LBUTTONDOWN, MK_LBUTTON, Along(false, 26));
  EnableWindow(wide[3], FALSE);
  UpdateWindow(parent_);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_, "kit-scrollbar-states"));
  // The pressed bars never get a button-up, so any capture still held is dropped here.
  ReleaseCapture();
}

TEST_F(SkinScrollBarTest, CreatingAndDestroyingLeavesNoObjects) {
  testsupport::DibCanvas canvas(18, 200);
  // Even numbers make a vertical bar and odd ones a horizontal bar. It returns a bool because the
  // ASSERT macros work only in functions that return void.
  auto cycle = [&](int i) {
    HWND bar = MakeBar(i % 2 == 0);
    if (!bar) return false;
    SendMessageA(bar, WM_MOUSEMOVE, 0, Along(i % 2 == 0, 5));
    kit::PaintSkinControl(bar, canvas.Dc());
    UpdateWindow(bar);
    DestroyWindow(bar);
    return true;
  };
  // Once of each first, so that what the system makes once per process is there.
  ASSERT_TRUE(cycle(0) && cycle(1));
  const testsupport::GuiObjectCounts before = testsupport::CountGuiObjects();
  // The count sees a single object more, and a window more.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(testsupport::CountGuiObjects().gdi, before.gdi + 1);
  DeleteObject(brush);
  HWND extra = MakeBar(true);
  // Only more is asked for, not exactly one more, as a control may cost more than one user object.
  EXPECT_GT(testsupport::CountGuiObjects().user, before.user);
  DestroyWindow(extra);

  // Fifty bars of each orientation. A single object lost in each cycle would show as 100 more in
  // the counts below.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(cycle(i));
  const testsupport::GuiObjectCounts after = testsupport::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
