// Skin buttons, check boxes, radio buttons and the progress bar: the standard messages
// drive them and the parent hears what the plain controls tell it; each state is drawn
// from its image cell.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KitFixture.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/Screenshot_win.h"
#include "testing/support/TestWindow_win.h"

namespace {

constexpr char kParentClass[] = "RsKitButtonParent";
// A window procedure has no access to the fixture, so what the parent hears is kept in globals,
// which SetUp clears for each test.
std::vector<std::pair<int, int>> g_commands;  // id, code
bool g_destroyOnClick = false;

// Records the id and notification code of each command in order of arrival, and paints a fixed
// background colour behind the controls.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    // For a control's command lParam is its window handle. The button is destroyed while it is
    // still inside its own click handling.
    if (g_destroyOnClick && HIWORD(wParam) == BN_CLICKED) DestroyWindow(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (message == WM_ERASEBKGND) {
    return testsupport::EraseWithColour(hwnd, reinterpret_cast<HDC>(wParam), RGB(59, 81, 101));
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Gives each test a parent window that listens, with the controls made as its children.
class SkinButtonsTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    parent_ = testsupport::MakeTestWindow({kParentClass, ParentProc}, "buttons", 40, 40, 380, 200);
    ASSERT_NE(parent_, nullptr);
    g_commands.clear();
    g_destroyOnClick = false;
  }
  void TearDown() override {
    // The parent goes first and takes its child controls with it, so they are gone when the kit's
    // reset releases the language module.
    DestroyWindow(parent_);
    KitTest::TearDown();
  }
  // The text is set after creation, through the ordinary window text call. A control that could
  // not be made comes back as null for the test to check.
  HWND Make(kit::SkinKind kind, const char* text, int id, RECT rect, DWORD style = WS_VISIBLE) {
    HWND control = kit::CreateSkinControl(kind, style, rect, parent_, id, nullptr);
    if (control) SetWindowTextA(control, text);
    return control;
  }
  HWND parent_ = nullptr;
};

TEST_F(SkinButtonsTest, ClicksNotifyAsThePlainButtonsDo) {
  HWND push = Make(kit::SkinKind::ImageButton, "Start", 3101, {10, 10, 110, 34});
  HWND check = Make(kit::SkinKind::Check, "Mix tracks", 3102, {10, 50, 160, 68});
  // WS_GROUP opens the group, and the second radio button, made without it, belongs to the same
  // one. That is what lets a click on one clear the other.
  HWND radioA = Make(kit::SkinKind::Radio, "MPEG", 3103, {10, 80, 160, 98}, WS_VISIBLE | WS_GROUP);
  HWND radioB = Make(kit::SkinKind::Radio, "AC-3", 3104, {10, 100, 160, 118}, WS_VISIBLE);
  for (HWND h : {push, check, radioA, radioB}) ASSERT_NE(h, nullptr);
  char name[16];
  GetClassNameA(push, name, sizeof name);
  EXPECT_STREQ(name, "Button");

  SendMessageA(push, BM_CLICK, 0, 0);
  SendMessageA(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(push, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(push, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));  // released off it: no click
  // Three attempts give two commands: the BM_CLICK and the press released inside. The third is let
  // go at x = 300 on a button 100 wide.
  const std::vector<std::pair<int, int>> clicks = {{3101, BN_CLICKED}, {3101, BN_CLICKED}};
  EXPECT_EQ(g_commands, clicks);

  g_commands.clear();
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Setting the check by message changes the state without telling the parent, so the list below
  // holds just one command from 3102.
  SendMessageA(check, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(radioB, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(radioB, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(radioA, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(radioA, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(radioB, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "auto radios of a group";
  const std::vector<std::pair<int, int>> expected = {{3102, BN_CLICKED}, {3104, BN_CLICKED}, {3103, BN_CLICKED}};
  EXPECT_EQ(g_commands, expected);

  // A parent that destroys the button in its click handler.
  g_destroyOnClick = true;
  HWND doomed = Make(kit::SkinKind::ImageButton, "Remove", 3105, {120, 10, 220, 34});
  SendMessageA(doomed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The release sends BN_CLICKED to the parent, which destroys the button before the call returns.
  // The control must come back from that without using what it has already freed.
  SendMessageA(doomed, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsWindow(doomed));
}

// Compares painted pixels with the same pixels of the image cell that belongs to the state, so it
// holds for any artwork in the language module.
TEST_F(SkinButtonsTest, StatesAreDrawnFromTheirCells) {
  HWND push = Make(kit::SkinKind::ImageButton, "", 3101, {10, 10, 110, 34});
  HWND check = Make(kit::SkinKind::Check, "", 3102, {10, 50, 160, 68});
  ASSERT_NE(push, nullptr);
  ASSERT_NE(check, nullptr);
  testsupport::DibCanvas canvas(100, 24);
  struct Case {
    const char* what;
    // The column is the cell's place in the image, while the list order is the order in which the
    // states are reached. Each state builds on the one before: the button is still hot when it is
    // pressed, and pressed has to win.
    int column;
  } cases[] = {{"normal", 0}, {"hot", 2}, {"pressed", 1}, {"disabled", 3}};
  for (const Case& c : cases) {
    if (c.column == 2) SendMessageA(push, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    if (c.column == 1) SendMessageA(push, BM_SETSTATE, TRUE, 0);
    if (c.column == 3) {
      // The pressed state is taken back first, so that the disabled cell is tested by itself.
      SendMessageA(push, BM_SETSTATE, FALSE, 0);
      EnableWindow(push, FALSE);
    }
    ASSERT_TRUE(kit::PaintSkinControl(push, canvas.Dc()));
    // The framed draw keeps the 6-pixel corners as they are.
    EXPECT_EQ(canvas.Pixel(2, 2), ImageCellPixel(127, 4, 1, c.column, 0, 2, 2)) << c.what;
    // x = 97 and y = 21 lie in the last 6 columns and rows of the 100 x 24 button, so this corner
    // is compared with the lower right corner of the cell, whatever the middle is stretched to.
    EXPECT_EQ(canvas.Pixel(97, 21), ImageCellPixel(127, 4, 1, c.column, 0, 51, 21)) << c.what;
  }
  // The check box: unchecked row, then checked row (13 x 13 cells, centred in 18).
  testsupport::DibCanvas box(150, 18);
  ASSERT_TRUE(kit::PaintSkinControl(check, box.Dc()));
  // A cell 13 high in a control 18 high starts at (18 - 13) / 2 = 2, so the middle pixel (6, 6) of
  // the cell lands at (6, 8).
  EXPECT_EQ(box.Pixel(6, 2 + 6), ImageCellPixel(102, 4, 3, 0, 0, 6, 6));
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_TRUE(kit::PaintSkinControl(check, box.Dc()));
  EXPECT_EQ(box.Pixel(6, 2 + 6), ImageCellPixel(102, 4, 3, 0, 1, 6, 6));
}

TEST_F(SkinButtonsTest, ImageColoursAndTooltip) {
  HWND push = Make(kit::SkinKind::ImageButton, "Close", 3101, {10, 10, 61, 34});
  ASSERT_NE(push, nullptr);
  EXPECT_TRUE(kit::SetSkinButtonImage(push, 170, nullptr));
  // An image that does not exist is refused and the one set before stays in use, as the pixel
  // check below shows.
  EXPECT_FALSE(kit::SetSkinButtonImage(push, 99999, nullptr));
  EXPECT_TRUE(kit::SetSkinButtonColours(push, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)));
  testsupport::DibCanvas canvas(51, 24);
  ASSERT_TRUE(kit::PaintSkinControl(push, canvas.Dc()));
  EXPECT_EQ(canvas.Pixel(2, 2), ImageCellPixel(170, 4, 1, 0, 0, 2, 2));
  // Text in the normal colour.
  bool inked = false;
  // Looks for one pixel of exactly the first of the three colours and stops at the first hit, so
  // the shape and place of the letters do not matter.
  for (int y = 0; y < 24 && !inked; ++y)
    for (int x = 0; x < 51 && !inked; ++x) inked = canvas.Pixel(x, y) == RGB(1, 2, 3);
  EXPECT_TRUE(inked);
  HWND check = Make(kit::SkinKind::Check, "x", 3102, {10, 50, 160, 68});
  EXPECT_FALSE(kit::SetSkinButtonImage(check, 170, nullptr)) << "only image buttons take an image";

  // There is no tooltip window until a text is set.
  EXPECT_EQ(kit::SkinTooltipWindow(push), nullptr);
  ASSERT_TRUE(kit::SetSkinTooltip(push, "Closes the window"));
  HWND tip = kit::SkinTooltipWindow(push);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  char text[64] = "";
  TOOLINFOA tool = {};
  // The shorter first form of the structure is accepted by older and newer common controls alike;
  // the full size can be refused by the older ones.
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  // The tool is looked up by its parent window and the control's handle as its id, so both must
  // match what the kit registered.
  tool.hwnd = parent_;
  tool.uId = reinterpret_cast<UINT_PTR>(push);
  tool.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, "Closes the window");
  DestroyWindow(push);
  EXPECT_FALSE(IsWindow(tip)) << "the tooltip goes with its control";
}

TEST_F(SkinButtonsTest, ProgressBarAnswersPbmAndDrawsItsShareAndText) {
  HWND bar = Make(kit::SkinKind::Progress, "", 3201, {10, 150, 310, 166});
  ASSERT_NE(bar, nullptr);
  char name[32];
  GetClassNameA(bar, name, sizeof name);
  EXPECT_STREQ(name, PROGRESS_CLASSA);
  SendMessageA(bar, PBM_SETRANGE32, 0, 10000);
  // PBM_SETPOS returns the position before the change, hence 0.
  EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 2500, 0), 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 2500);
  // FALSE asks for the upper limit of the range.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 10000);
  testsupport::DibCanvas canvas(300, 16);
  ASSERT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
  // The colours of the middle column of each row of image 3004 (it is stretched down).
  std::vector<COLORREF> filled, trough;
  for (int y = 2; y < 12; ++y) {
    filled.push_back(ImageCellPixel(3004, 1, 2, 0, 1, 12, y));
    trough.push_back(ImageCellPixel(3004, 1, 2, 0, 0, 12, y));
  }
  auto isIn = [](const std::vector<COLORREF>& set, COLORREF c) {
    return std::find(set.begin(), set.end(), c) != set.end();
  };
  // The two sets must not share a colour, or finding a pixel in one of them would prove nothing
  // about which part was drawn.
  for (COLORREF c : filled) ASSERT_FALSE(isIn(trough, c));
  // 2500 of 10000 over 300 pixels fills 75, so x = 40 lies in the filled part and x = 200 in the
  // trough.
  EXPECT_TRUE(isIn(filled, canvas.Pixel(40, 7)));    // a quarter of 300 is filled
  EXPECT_TRUE(isIn(trough, canvas.Pixel(200, 7)));
  SendMessageA(bar, PBM_SETPOS, 10000, 0);
  ASSERT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
  EXPECT_TRUE(isIn(filled, canvas.Pixel(200, 7)));
  // A paint leaves nothing to paint (its own questions do not ask for another).
  UpdateWindow(bar);
  EXPECT_FALSE(GetUpdateRect(bar, nullptr, FALSE));
  SetWindowTextA(bar, "100%");
  ASSERT_TRUE(kit::PaintSkinControl(bar, canvas.Dc()));
  int light = 0;
  // Searches the 40 columns around the middle at x = 150, where the centred text falls, for pixels
  // of exactly the text colour.
  for (int x = 130; x < 170; ++x)
    for (int y = 2; y < 14; ++y) light += canvas.Pixel(x, y) == RGB(240, 244, 248);
  EXPECT_GT(light, 0) << "the text is drawn";
}

// Saves a picture with the states side by side, then checks that making and destroying controls
// leaves no GDI or user objects behind.
TEST_F(SkinButtonsTest, ScreenshotAndObjectCounts) {
  HWND normal = Make(kit::SkinKind::ImageButton, "Normal", 1, {10, 10, 100, 34});
  HWND hot = Make(kit::SkinKind::ImageButton, "Hot", 2, {110, 10, 200, 34});
  HWND pressed = Make(kit::SkinKind::ImageButton, "Pressed", 3, {210, 10, 300, 34});
  HWND disabled = Make(kit::SkinKind::ImageButton, "Disabled", 4, {10, 44, 100, 68});
  HWND check = Make(kit::SkinKind::Check, "Check", 5, {110, 44, 200, 62});
  HWND checked = Make(kit::SkinKind::Check, "Checked", 6, {210, 44, 300, 62});
  HWND radio = Make(kit::SkinKind::Radio, "Radio", 7, {110, 70, 200, 88}, WS_VISIBLE | WS_GROUP);
  // Each radio button opens a group of its own, so checking this one cannot affect its neighbour.
  HWND radioOn = Make(kit::SkinKind::Radio, "Radio on", 8, {210, 70, 300, 88}, WS_VISIBLE | WS_GROUP);
  HWND progress = Make(kit::SkinKind::Progress, "60%", 9, {10, 100, 300, 116});
  SendMessageA(hot, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(pressed, BM_SETSTATE, TRUE, 0);
  EnableWindow(disabled, FALSE);
  SendMessageA(checked, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(radioOn, BM_SETCHECK, BST_CHECKED, 0);
  // The range is not set here, so the control's standard 0 to 100 applies and 60 fills the share
  // its text names.
  SendMessageA(progress, PBM_SETPOS, 60, 0);
  (void)normal, (void)check, (void)radio;
  UpdateWindow(parent_);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_, "kit-buttons-states"));

  // One round takes the controls through the steps that may create objects: a tooltip, the hot
  // state, a checked box and a paint. It reports false if a control could not be made.
  auto cycle = [&] {
    HWND b = Make(kit::SkinKind::ImageButton, "x", 10, {10, 130, 100, 154});
    HWND c = Make(kit::SkinKind::Check, "x", 11, {110, 130, 200, 148});
    HWND p = Make(kit::SkinKind::Progress, "x", 12, {210, 130, 300, 146});
    if (!b || !c || !p) return false;
    kit::SetSkinTooltip(b, "tip");
    SendMessageA(b, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageA(c, BM_CLICK, 0, 0);
    UpdateWindow(parent_);
    DestroyWindow(b);
    DestroyWindow(c);
    DestroyWindow(p);
    return true;
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  // The counts must match exactly: an object lost in each round would add up over the 100 rounds.
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
