// The skinned window frame as a real dialog on the test display: its hit-test table, the
// caption buttons driven by non-client mouse messages, the hover timer, the style rewrite,
// position reports, the modal bracket, its pixels and its objects.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "discwright/controls/SkinnedFrameDialog.h"
#include "discwright/framework/DialogTemplate.h"
#include "editor/kit/kit_test.h"
#include "testing/support/DibCanvas_win.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Screenshot_win.h"

namespace {

using dw::frame::ButtonStates;
using testsupport::DibCanvas;

constexpr DWORD kFullStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kCloseOnlyStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The template size is in dialog units, which scale with the font. Open therefore sets the window
// to a fixed pixel size afterwards, while the modal test runs with the template's own size.
dw::DialogTemplate FrameTemplate(DWORD style) {
  dw::DialogTemplate t("Frame", style, 0, 0, 200, 120);
  t.AddItem(dw::DialogTemplate::Button, "OK", IDOK, WS_VISIBLE | WS_CHILD, 10, 10, 50, 14);
  return t;
}

// The dialogs are locals of the test bodies, so they are destroyed before TearDown looks at the
// modal counters and before the owner window goes.
class FrameTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    // The settings come from a scratch folder, so WriteSettings can create and replace the
    // settings file without touching that of a real installation.
    KitTest_SetSettingsFolder(settings_.Path().c_str());
    ASSERT_NE(owner_.Hwnd(), nullptr);
  }
  void TearDown() override {
    // Both counters are read before the reset. As this runs after each test of the fixture, a
    // bracket left open anywhere is reported by the test that left it.
    EXPECT_EQ(KitTest_ModalDepth(), 0);
    EXPECT_EQ(KitTest_ModalErrors(), 0);
    KitTest_Reset();
  }

  // A modeless frame owned by the recording window, at (100, 100), 400 x 300, skinned.
  bool Open(dw::SkinnedFrameDialog& dialog, DWORD style, bool owned = true) {
    const dw::DialogTemplate t = FrameTemplate(style);
    if (!dialog.Create(t, owned ? owner_.Hwnd() : nullptr)) return false;
    if (!dialog.LoadFrameImage(209, kit::LanguageModule())) return false;
    // The pixel positions in the tests count on this size: 397 is a column of the right sizing
    // edge just because the window is 400 wide.
    SetWindowPos(dialog.Hwnd(), nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown without being activated, so the frame is drawn in its inactive look. The pixel test
    // compares the logo with the inactive column and depends on this.
    ShowWindow(dialog.Hwnd(), SW_SHOWNA);
    return true;
  }
  // Turns a point relative to the window's top left corner into the screen coordinates that
  // non-client messages carry. With the window at (100, 100), the point (2, 150) becomes (102,
  // 250).
  static LPARAM Screen(HWND window, int x, int y) {
    RECT r;
    GetWindowRect(window, &r);
    return MAKELPARAM(r.left + x, r.top + y);
  }
  static int Hit(HWND window, int x, int y) {
    return static_cast<int>(SendMessageA(window, WM_NCHITTEST, 0, Screen(window, x, y)));
  }
  // The layout's rectangles are relative to the window, not to its client area, so the result can
  // go straight into Screen or Hit.
  static POINT Centre(const dw::geo::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Replaces the whole file, so a setting not named in the text is gone afterwards. A failed
  // assertion here leaves just this helper and not the calling test.
  void WriteSettings(const char* text) {
    const std::string path = settings_.Path() + "\\EditorSettings.ini";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
  }

  testsupport::ScratchFolder settings_;
  controlstest::RecordingParent owner_{200, 100};
};

TEST_F(FrameTest, HitTestTable) {
  dw::SkinnedFrameDialog dialog;
  ASSERT_TRUE(Open(dialog, kFullStyle));
  HWND w = dialog.Hwnd();
  // This is a copy of the layout in the normal window state; it does not follow the window when it
  // is maximised further down.
  const dw::frame::FrameLayout layout = dialog.Layout();
  const POINT icon = Centre(layout.icon), caption = Centre(layout.dragArea);
  // The two answers differ in a single row, the band below the client: it drags the window while
  // setting 308 is off and is a plain border while it is on. The caption buttons answer as border
  // too, not with the system's button codes, so the dialog handles presses on them itself.
  struct Case {
    const char* what;
    int x, y;
    int off, on;  // answers with setting 308 off and on
  } cases[] = {
      {"client", 200, 150, HTCLIENT, HTCLIENT},
      {"band below the client", 100, 292, HTCAPTION, HTBORDER},
      {"icon (code 5)", icon.x, icon.y, dw::frame::kHitIcon, dw::frame::kHitIcon},
      {"caption", caption.x, caption.y, HTCAPTION, HTCAPTION},
      {"top left", 2, 2, HTTOPLEFT, HTTOPLEFT},
      {"top", 200, 1, HTTOP, HTTOP},
      {"top right", 397, 2, HTTOPRIGHT, HTTOPRIGHT},
      {"left", 2, 150, HTLEFT, HTLEFT},
      {"right", 397, 150, HTRIGHT, HTRIGHT},
      {"bottom left", 2, 297, HTBOTTOMLEFT, HTBOTTOMLEFT},
      {"bottom", 200, 298, HTBOTTOM, HTBOTTOM},
      {"bottom right", 397, 297, HTBOTTOMRIGHT, HTBOTTOMRIGHT},
      {"caption buttons", Centre(layout.buttons[2]).x, Centre(layout.buttons[2]).y, HTBORDER, HTBORDER},
  };
  // The first pass runs before any settings file has been written, so it also checks that a
  // missing setting 308 counts as off.
  for (const Case& c : cases) EXPECT_EQ(Hit(w, c.x, c.y), c.off) << c.what << ", setting 308 off";
  // The file changes while the dialog is open. The new answers must show without creating the
  // window again, so the setting may not be read just once at creation.
  WriteSettings("[Settings]\r\n308=1\r\n");
  // Makes sure the new value can be read at all, so that a failure in the next loop points to the
  // hit test and not to the settings file.
  ASSERT_EQ(kit::Setting(308), 1);
  for (const Case& c : cases) EXPECT_EQ(Hit(w, c.x, c.y), c.on) << c.what << ", setting 308 on";

  // Maximised: the caption is a border (nothing drags it), the sizing edges are gone.
  WriteSettings("[Settings]\r\n308=0\r\n");
  // Setting 308 has been put back to 0 first, so the border answers that follow come from the
  // maximised state and not from the setting.
  ShowWindow(w, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(w));
  // The layout is fetched again because the caption of the maximised window has another width and
  // therefore another centre.
  const POINT maxCaption = Centre(dialog.Layout().dragArea);
  EXPECT_EQ(Hit(w, maxCaption.x, maxCaption.y), HTBORDER);
  // The same point answered HTLEFT in the table above.
  EXPECT_EQ(Hit(w, 2, 150), HTBORDER);
  // A press on the caption of a maximised window is swallowed.
  EXPECT_EQ(SendMessageA(w, WM_NCLBUTTONDOWN, HTCAPTION, Screen(w, maxCaption.x, maxCaption.y)), 0);
  ShowWindow(w, SW_RESTORE);
}

TEST_F(FrameTest, StyleRewriteKeepsTheWindowResizableWithItsButtons) {
  dw::SkinnedFrameDialog dialog;
  ASSERT_TRUE(Open(dialog, kFullStyle));
  const LONG_PTR style = GetWindowLongPtrA(dialog.Hwnd(), GWL_STYLE);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, and this requires both to be gone.
  // With them the system would add its own frame. What the template asked for lives on in
  // FrameFlags, which is checked next.
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_POPUP);
  const unsigned flags = dialog.FrameFlags();
  EXPECT_TRUE(flags & dw::frame::kResizable);
  EXPECT_TRUE(flags & dw::frame::kMinimiseButton);
  EXPECT_TRUE(flags & dw::frame::kMaximiseButton);
  // The sizing edge still answers although WS_THICKFRAME is gone, so resizing depends on the kept
  // flags and not on the window style.
  EXPECT_EQ(Hit(dialog.Hwnd(), 397, 150), HTRIGHT);
  // The client area is the frame's: caption band above, borders around.
  RECT client;
  GetClientRect(dialog.Hwnd(), &client);
  EXPECT_EQ(client.right, 400 - dw::frame::kClientInsetLeft - dw::frame::kClientInsetRight);
  EXPECT_EQ(client.bottom, 300 - dw::frame::kClientInsetTop - dw::frame::kClientInsetBottom);
}

// Press and release on each button posts its command; a close-only window posts nothing
// where the other two would be; press, move off and release posts nothing.
TEST_F(FrameTest, CaptionButtonsPostTheirCommands) {
  struct Case {
    const char* what;
    DWORD style;
    int button;        // where the press goes: a button's place in the full frame
    bool moveOff;
    UINT command;      // 0: nothing posted
  } cases[] = {
      {"minimise", kFullStyle, 0, false, SC_MINIMIZE},
      {"maximise", kFullStyle, 1, false, SC_MAXIMIZE},
      {"close", kFullStyle, 2, false, SC_CLOSE},
      {"close, moved off before the release", kFullStyle, 2, true, 0},
      {"close-only: where minimise would be", kCloseOnlyStyle, 0, false, 0},
      {"close-only: where maximise would be", kCloseOnlyStyle, 1, false, 0},
      {"close-only: close", kCloseOnlyStyle, 2, false, SC_CLOSE},
  };
  // The button places are taken from a full frame because a close-only window has to be pressed
  // exactly where its missing buttons would be. The inner block destroys that dialog before the
  // cases open their own.
  dw::geo::Rect full[3];
  {
    dw::SkinnedFrameDialog dialog;
    ASSERT_TRUE(Open(dialog, kFullStyle));
    for (int i = 0; i < 3; ++i) full[i] = dialog.Layout().buttons[i];
  }
  for (const Case& c : cases) {
    dw::SkinnedFrameDialog dialog;
    ASSERT_TRUE(Open(dialog, c.style));
    HWND w = dialog.Hwnd();
    // Empties the queue, so that the count after the release concerns this press alone.
    controlstest::TakePosted(w, WM_SYSCOMMAND);
    const POINT at = Centre(full[c.button]);
    // The press carries HTBORDER because that is what the hit test answers over a button. The
    // resulting command is posted, and the test takes it from the queue before it is dispatched,
    // so the window is not really closed or minimised.
    SendMessageA(w, WM_NCLBUTTONDOWN, HTBORDER, Screen(w, at.x, at.y));
    if (c.moveOff) {
      POINT client = {200, 150};
      // During the press the window holds the mouse capture, and captured mouse input arrives as
      // client messages in client coordinates. Hence WM_MOUSEMOVE here and not WM_NCMOUSEMOVE.
      SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
      EXPECT_EQ(dialog.LastDrawnButtons()[2], dw::frame::kNormal) << c.what;
      // Back on the button it shows pressed again.
      POINT back = {at.x, at.y};
      ClientToScreen(w, &client);
      RECT r;
      GetWindowRect(w, &r);
      // The button's centre is relative to the window and has to go through screen coordinates to
      // become relative to the client. The caption lies above the client, so y comes out negative;
      // MAKELPARAM keeps it as a signed 16-bit value.
      POINT screenBack = {r.left + back.x, r.top + back.y};
      ScreenToClient(w, &screenBack);
      SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(screenBack.x, screenBack.y));
      EXPECT_EQ(dialog.LastDrawnButtons()[2], dw::frame::kPressed) << c.what;
      SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));
      // The release comes while the cursor is off the button, which cancels the press: nothing is
      // posted although the button was pressed twice in between.
      SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
    } else {
      SendMessageA(w, WM_NCLBUTTONUP, HTBORDER, Screen(w, at.x, at.y));
    }
    const std::vector<MSG> posted = controlstest::TakePosted(w, WM_SYSCOMMAND);
    if (c.command) {
      ASSERT_EQ(posted.size(), 1u) << c.what;
      EXPECT_EQ(posted[0].wParam, c.command) << c.what;
    } else {
      EXPECT_TRUE(posted.empty()) << c.what;
    }
    // However the press ended, no button may stay pressed and the capture must be given back.
    // Otherwise later mouse input would still go to this window.
    EXPECT_EQ(dialog.PressedButton(), 0) << c.what;
    EXPECT_NE(GetCapture(), w) << c.what;
  }
}

// The owner takes buttons away (the authoring sheet keeps the close button or none): an
// absent button is not drawn (the border is), its place belongs to the caption, and a
// press there posts nothing.
TEST_F(FrameTest, AbsentCaptionButtonsAreNeitherDrawnNorPressed) {
  // The test loads the frame image itself and draws the button strip from it, so the expected
  // pixels do not come from the dialog being tested.
  kit::Image* caption = kit::Image::FromId(209, kit::LanguageModule());
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->DeriveFrameImages());
  DibCanvas strip(caption->Buttons()->Width(), caption->Buttons()->Height());
  caption->Buttons()->Draw(strip.Dc(), 0, 0);
  // The strip has been copied into the canvas by now, so the image is no longer needed.
  caption->Release();
  constexpr COLORREF kFill = RGB(255, 0, 255);

  // The mask has one bit for each button in the order of the layout: bit i stands for buttons[i],
  // and 0 means no buttons.
  struct Case {
    const char* what;
    unsigned present;
  } cases[] = {
      {"close only", dw::frame::kCloseButton},
      {"none", 0},
      {"all three again", dw::frame::kMinimiseButton | dw::frame::kMaximiseButton | dw::frame::kCloseButton},
  };
  const UINT commands[3] = {SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dw::SkinnedFrameDialog dialog;
    ASSERT_TRUE(Open(dialog, kFullStyle));
    HWND w = dialog.Hwnd();
    dw::geo::Rect places[3];
    // The places are saved while all three buttons are there, because they are needed for drawing
    // and pressing checks after some have been taken away.
    for (int i = 0; i < 3; ++i) places[i] = dialog.Layout().buttons[i];
    dialog.SetCaptionButtons(c.present);
    EXPECT_EQ(dialog.FrameFlags() & 7u, c.present);
    EXPECT_TRUE(dialog.FrameFlags() & dw::frame::kResizable) << "the rest of the frame stays";
    const dw::frame::FrameLayout layout = dialog.Layout();

    // The canvas starts in a colour that marks pixels nobody has painted; the loop below counts
    // how many of them are left in each button's place.
    DibCanvas canvas(400, 300, kFill);
    dialog.PaintFrameTo(canvas.Dc());
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const bool present = (c.present & (1u << i)) != 0;
      EXPECT_EQ(layout.shown[i], present);
      // Pixels of the button in its normal look (column 0 of the strip) against the frame's.
      int same = 0, unpainted = 0, total = 0;
      const int width = places[i].Width(), height = places[i].Height();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++total) {
          const COLORREF pixel = canvas.Pixel(places[i].left + x, places[i].top + y);
          // The normal looks of the three buttons lie side by side at the left of the strip, so
          // button 2 starts at 2 x width.
          same += pixel == strip.Pixel(i * width + x, y);
          unpainted += pixel == kFill;
        }
      }
      EXPECT_EQ(unpainted, 0) << "the border covers an absent button's place";
      if (present) {
        EXPECT_EQ(same, total);
      } else {
        // Some border pixels may happen to have the button's colour, so an absent button just has
        // to differ somewhere.
        EXPECT_LT(same, total);
      }

      // The hit test never reports a button; an absent one's place is caption.
      const POINT at = Centre(places[i]);
      EXPECT_EQ(Hit(w, at.x, at.y), present ? HTBORDER : HTCAPTION);
      controlstest::TakePosted(w, WM_SYSCOMMAND);
      // The press is sent as HTBORDER even where the button is absent and the hit test says
      // caption. The dialog therefore has to know from the position that there is nothing to
      // press.
      SendMessageA(w, WM_NCLBUTTONDOWN, HTBORDER, Screen(w, at.x, at.y));
      SendMessageA(w, WM_NCLBUTTONUP, HTBORDER, Screen(w, at.x, at.y));
      const std::vector<MSG> posted = controlstest::TakePosted(w, WM_SYSCOMMAND);
      if (present) {
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].wParam, commands[i]);
      } else {
        EXPECT_TRUE(posted.empty());
      }
      EXPECT_EQ(dialog.PressedButton(), 0);
    }
  }
}

TEST_F(FrameTest, HoverIsClearedByItsTimer) {
  dw::SkinnedFrameDialog dialog;
  ASSERT_TRUE(Open(dialog, kFullStyle));
  HWND w = dialog.Hwnd();
  // The message below claims a position over the close button while the real cursor is elsewhere.
  SetCursorPos(2, 2);  // far from the window: the timer finds the cursor gone
  const POINT close = Centre(dialog.Layout().buttons[2]);
  SendMessageA(w, WM_NCMOUSEMOVE, HTBORDER, Screen(w, close.x, close.y));
  EXPECT_EQ(dialog.LastDrawnButtons()[2], dw::frame::kHot);
  EXPECT_TRUE(dialog.FrameFlags() & dw::frame::kHoverTimer);
  // WM_TIMER is delivered through the message queue, so the hover cannot be cleared before this
  // call and the two checks above do not race with the timer.
  controlstest::Pump(150);
  EXPECT_EQ(dialog.LastDrawnButtons()[2], dw::frame::kNormal);
  // The flag must go together with the hot look, or the timer would count as running with no hover
  // left to watch.
  EXPECT_FALSE(dialog.FrameFlags() & dw::frame::kHoverTimer);
}

TEST_F(FrameTest, PositionChangesInsideTheMoveLoopGoToTheReceiver) {
  {
    dw::SkinnedFrameDialog dialog;
    ASSERT_TRUE(Open(dialog, kFullStyle));
    HWND w = dialog.Hwnd();
    // Open has already moved and sized the window, so whatever the owner received until now is
    // dropped.
    owner_.Messages().clear();
    SetWindowPos(w, nullptr, 120, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(owner_.Take(2031).empty()) << "outside the loop nothing is reported";
    // Sent by hand in place of a real drag. From here until WM_EXITSIZEMOVE a change of position
    // counts as part of the move loop.
    SendMessageA(w, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(w, nullptr, 140, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto reported = owner_.Take(2031);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].wParam, WPARAM(HTBORDER));
    EXPECT_NE(reported[0].lParam, 0);
    SendMessageA(w, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(dialog.FrameFlags() & dw::frame::kInMoveSize);
  }
  // With no receiver the window's own tracking runs: it moves.
  dw::SkinnedFrameDialog alone;
  // Opened without an owner, so there is nobody to report to. The new position is checked in this
  // half alone; with a receiver the test looks at the report.
  ASSERT_TRUE(Open(alone, kFullStyle, false));
  SendMessageA(alone.Hwnd(), WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(alone.Hwnd(), nullptr, 150, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(alone.Hwnd(), &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 160);
  SendMessageA(alone.Hwnd(), WM_EXITSIZEMOVE, 0, 0);
}

// A modal frame begins its bracket once and ends it once.
class ModalFrame : public dw::SkinnedFrameDialog {
public:
  // Stays at -1 if the posted message never arrives, which tells that case apart from a depth of
  // 0.
  int depthInside = -1;

protected:
  bool OnInitDialog() override {
    dw::SkinnedFrameDialog::OnInitDialog();
    // Posted and not handled on the spot, so that the depth is read from inside the running modal
    // loop, after the initialisation has finished.
    PostMessageA(Hwnd(), WM_APP + 7, 0, 0);
    return true;
  }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_APP + 7) {
      // The depth is read before EndModal, while the dialog is still modal.
      depthInside = KitTest_ModalDepth();
      EndModal(IDOK);
      return true;
    }
    // Other messages must reach the base class, or the frame would lose its own handling of them.
    return dw::SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
  }
};

TEST_F(FrameTest, ModalBracketIsBegunAndEndedOnce) {
  // Repeated because an unbalanced bracket would carry over: if the first run did not end its own,
  // the second would find a depth of 2 inside.
  for (int run = 0; run < 3; ++run) {
    ModalFrame dialog;
    EXPECT_EQ(dialog.DoModal(FrameTemplate(kFullStyle), owner_.Hwnd()), IDOK);
    EXPECT_EQ(dialog.depthInside, 1);
    EXPECT_EQ(KitTest_ModalDepth(), 0);
    EXPECT_EQ(KitTest_ModalErrors(), 0);
  }
}

TEST_F(FrameTest, FramePixelsComeFromTheImagesAndTheClientIsLeftAlone) {
  dw::SkinnedFrameDialog dialog;
  ASSERT_TRUE(Open(dialog, kFullStyle));
  kit::Image* caption = kit::Image::FromId(209, kit::LanguageModule());
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->DeriveFrameImages());
  DibCanvas buttons(caption->Buttons()->Width(), caption->Buttons()->Height());
  caption->Buttons()->Draw(buttons.Dc(), 0, 0);
  DibCanvas logo(caption->Width(), caption->Height());
  caption->Draw(logo.Dc(), 0, 0);
  caption->Release();

  constexpr COLORREF kFill = RGB(255, 0, 255);
  DibCanvas canvas(400, 300, kFill);
  dialog.PaintFrameTo(canvas.Dc());
  const dw::frame::FrameLayout layout = dialog.Layout();
  // The close button in its normal state: column 0 of the strip, third button.
  const int buttonWidth = layout.buttons[2].Width();
  // Two rows are compared, so a button drawn at the wrong height is more likely to be noticed than
  // with one.
  for (int dy : {2, 7}) {
    EXPECT_EQ(canvas.Pixel(layout.buttons[2].left + 5, layout.buttons[2].top + dy),
              buttons.Pixel(2 * buttonWidth + 5, dy));
  }
  // The logo from the inactive column (the window is not active).
  EXPECT_EQ(canvas.Pixel(4, 10), logo.Pixel(4, 10));
  // The border everywhere around; the client untouched.
  for (POINT p : {POINT{1, 150}, POINT{398, 150}, POINT{200, 297}, POINT{200, 1}})
    EXPECT_NE(canvas.Pixel(p.x, p.y), kFill) << p.x << "," << p.y;
  // The fill colour survives in the middle of the client, so PaintFrameTo must leave that area
  // out.
  EXPECT_EQ(canvas.Pixel(200, 150), kFill);

  dialog.SetCaptionText("Skinned frame");
  // Switches the frame to its active look without activating the window, so the screenshot shows
  // the other state than the pixel checks above.
  SendMessageA(dialog.Hwnd(), WM_NCACTIVATE, TRUE, 0);
  // RDW_FRAME is needed for the non-client area and works only together with RDW_INVALIDATE.
  // RDW_UPDATENOW has the painting done before the screenshot is taken.
  RedrawWindow(dialog.Hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(dialog.Hwnd(), "frame-dialog"));
}

TEST_F(FrameTest, CreatingAndDestroyingLeavesNoObjects) {
  auto cycle = [&] {
    auto* dialog = new dw::SkinnedFrameDialog;
    if (!Open(*dialog, kFullStyle)) return false;
    dialog->SetCaptionText("cycle");
    RedrawWindow(dialog->Hwnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const POINT close = Centre(dialog->Layout().buttons[2]);
    // Starts the hover timer, so the dialog is deleted while the timer is still running and has to
    // clean it up as well.
    SendMessageA(dialog->Hwnd(), WM_NCMOUSEMOVE, HTBORDER, Screen(dialog->Hwnd(), close.x, close.y));
    delete dialog;
    // Handles what the destruction left in the queue before the next cycle starts.
    controlstest::Pump(0);
    return true;
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
