// Every skinned piece together in one skinned frame, for one picture of the look
// (build/screenshots/skinned-controls.png): the frame, a page with its background and
// labels, the kit's buttons, check boxes, radios, fields (drop-down list, combo, edit,
// time-code edit), progress bar and scroll bars, the list header and the proportion bars.
// The assertions only check that each piece is there.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "discwright/controls/ProportionBar.h"
#include "discwright/controls/SkinnedFrameDialog.h"
#include "discwright/controls/SkinnedHeader.h"
#include "discwright/controls/SkinnedLabel.h"
#include "discwright/framework/DialogTemplate.h"
#include "discwright/pages/SkinObjects.h"
#include "editor/kit/kit_test.h"
#include "testing/support/Screenshot_win.h"

namespace {

TEST(AllControls, OnePictureOfTheLook) {
  KitTest_Reset();
  // The frame is given this record's address, so the record is declared first and outlives it.
  dw::AppearanceRecord look(kit::LanguageModule());
  dw::SkinnedFrameDialog frame(nullptr, &look);
  // There is no WS_VISIBLE here: the children are made visible, but appear only once the frame is
  // shown at the end.
  dw::DialogTemplate t("Skinned controls", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                               WS_MAXIMIZEBOX | WS_CLIPCHILDREN,
                       0, 0, 300, 200);
  ASSERT_TRUE(frame.Create(t, nullptr));
  ASSERT_TRUE(frame.LoadFrameImage(206, kit::LanguageModule()));
  frame.SetCaptionText("DiscWright - the skinned look");
  // This is the outer size, frame included. The children reach x = 740 and y = 288 in client
  // coordinates, so what the frame leaves over must hold them.
  SetWindowPos(frame.Hwnd(), nullptr, 60, 60, 760, 330, SWP_NOZORDER);
  HWND w = frame.Hwnd();

  dw::SkinnedLabel caption;
  ASSERT_TRUE(caption.Create("Output file", SS_CENTER | WS_VISIBLE, {10, 10, 170, 32}, w, 1501));
  caption.SetBackgroundImage(kit::Image::FromId(206, kit::LanguageModule()));
  caption.SetTextColour(RGB(235, 240, 245));
  dw::SkinnedLabel plain;
  ASSERT_TRUE(plain.Create("C:\\Videos\\Holidays\\Summer by the lake\\final cut.mpg", WS_VISIBLE,
                           {180, 12, 480, 30}, w, 1502));
  plain.SetBackColour(look.backColour);
  plain.SetTextColour(RGB(220, 228, 236));

  // Creates a control as a child of the frame and sets its text. A failure comes back as null, so
  // a handle must be asserted where the picture depends on it.
  auto make = [&](kit::SkinKind kind, const char* text, RECT r, DWORD style = WS_VISIBLE) {
    HWND h = kit::CreateSkinControl(kind, style, r, w, 0, nullptr);
    if (h) SetWindowTextA(h, text);
    return h;
  };
  HWND start = make(kit::SkinKind::ImageButton, "Start", {10, 44, 100, 68});
  HWND hot = make(kit::SkinKind::ImageButton, "Hot", {108, 44, 198, 68});
  HWND pressed = make(kit::SkinKind::ImageButton, "Pressed", {206, 44, 296, 68});
  HWND off = make(kit::SkinKind::ImageButton, "Disabled", {304, 44, 394, 68});
  // Sent straight to the button, so the hot look does not depend on where the real cursor is; the
  // point is relative to the button.
  SendMessageA(hot, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  // Sets the pushed look without a click, so the button stays down for the picture.
  SendMessageA(pressed, BM_SETSTATE, TRUE, 0);
  EnableWindow(off, FALSE);
  HWND check = make(kit::SkinKind::Check, "Mix the tracks", {10, 78, 150, 96});
  HWND checked = make(kit::SkinKind::Check, "Keep the range", {160, 78, 300, 96});
  SendMessageA(checked, BM_SETCHECK, BST_CHECKED, 0);
  // WS_GROUP opens the group here; the second radio has no such style and so belongs to the same
  // group.
  HWND radio = make(kit::SkinKind::Radio, "MPEG audio", {10, 100, 150, 118}, WS_VISIBLE | WS_GROUP);
  HWND radioOn = make(kit::SkinKind::Radio, "AC-3", {160, 100, 300, 118}, WS_VISIBLE);
  SendMessageA(radioOn, BM_SETCHECK, BST_CHECKED, 0);
  HWND progress = make(kit::SkinKind::Progress, "Writing: 62%", {10, 126, 390, 144});
  // Position and text are set separately, so the 62 here has to match the "62%" in the text.
  SendMessageA(progress, PBM_SETPOS, 62, 0);
  // The kit's fields: drop-down list, combo, edit and time-code edit.
  HWND dropDown = make(kit::SkinKind::DropDownList, "", {310, 78, 388, 160}, WS_VISIBLE | WS_VSCROLL);
  HWND combo = make(kit::SkinKind::Combo, "29.97", {392, 78, 470, 160}, WS_VISIBLE | WS_VSCROLL);
  HWND edit = make(kit::SkinKind::Edit, "Summer", {310, 102, 388, 122});
  HWND timeCode = make(kit::SkinKind::TimeCodeEdit, "", {392, 102, 470, 122});
  for (HWND h : {dropDown, combo, edit, timeCode}) {
    ASSERT_NE(h, nullptr);
    // A stock font needs no deleting, so all the fields can share it.
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  }
  for (const char* item : {"DVD", "VCD", "SVCD"}) SendMessageA(dropDown, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // An index can be selected only once its item exists, so this follows the added strings.
  SendMessageA(dropDown, CB_SETCURSEL, 0, 0);
  for (const char* item : {"25", "29.97"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // The format is set before the value it is to show. At 25 frames per second, 65.48 seconds is 1
  // minute, 5 seconds and 12 frames (0.48 × 25).
  EXPECT_TRUE(kit::SetSkinTimeCodeFormat(timeCode, 25, 0));
  EXPECT_TRUE(kit::SetSkinTimeCodeSeconds(timeCode, 65.48));
  HWND vertical = make(kit::SkinKind::ScrollBar, "", {480, 44, 498, 250}, WS_VISIBLE | SBS_VERT);
  HWND horizontal = make(kit::SkinKind::ScrollBar, "", {10, 270, 470, 288}, WS_VISIBLE | SBS_HORZ);
  for (HWND h : {start, check, radio, vertical, horizontal}) ASSERT_NE(h, nullptr);
  // The tab row of the sheet (the audio tab switched off) and a folder browser.
  HWND tabs = make(kit::SkinKind::Tab, "", {510, 10, 740, 36});
  HWND folders = make(kit::SkinKind::FolderBrowser, "", {510, 44, 740, 288});
  for (HWND h : {tabs, folders}) ASSERT_NE(h, nullptr);
  SendMessageA(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  const char* tabNames[] = {"Disc", "Video", "Audio", "Output"};
  for (int i = 0; i < 4; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // The structure wants a non-const pointer even though inserting only reads the text.
    item.pszText = const_cast<char*>(tabNames[i]);
    SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
  // Index 2 is "Audio" while "Video" at index 1 is selected, so the picture has a selected, a
  // plain and a disabled tab.
  EXPECT_TRUE(kit::SetSkinTabEnabled(tabs, 2, false));
  EXPECT_TRUE(SendMessageA(folders, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\")));
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // nMin stays 0 from the initialiser. With a page of 20 the highest position is 100 - 20 + 1 =
  // 81, so 30 is kept as it is and both thumbs stand part of the way along.
  si.nMax = 100;
  si.nPage = 20;
  si.nPos = 30;
  SetScrollInfo(vertical, SB_CTL, &si, TRUE);
  SetScrollInfo(horizontal, SB_CTL, &si, TRUE);

  // The numbers are x, y, width and height, unlike the rectangles above. LVS_REPORT is needed
  // because only that view shows the header that is skinned below.
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 152, 460, 70, w,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageA(list, LVM_SETBKCOLOR, 0, RGB(46, 63, 79));
  const char* titles[] = {"Title", "Format", "Length"};
  // The widths add up to 430 in a list 460 wide, so the header also shows its empty stretch after
  // the last column.
  const int widths[] = {220, 120, 90};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // Only the middle column is centred, so both alignments are drawn; a list view keeps its first
    // column left-aligned in any case.
    column.fmt = i == 1 ? LVCFMT_CENTER : LVCFMT_LEFT;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(titles[i]);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  dw::SkinnedHeader header;
  ASSERT_TRUE(header.Attach(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0))));
  ASSERT_TRUE(header.setImage(3016, kit::LanguageModule()));

  dw::ProportionBar video, audio;
  ASSERT_TRUE(video.Create({10, 230, 230, 244}, w, 1601));
  ASSERT_TRUE(audio.Create({250, 230, 470, 244}, w, 1602));
  // The shares of each list add up to 1. The counts passed below must match the array lengths.
  const Segment videoList[] = {{0.15, 0}, {0.6, 1}, {0.25, 0}};
  const Segment audioList[] = {{0.5, 0}, {0.5, 1}};
  video.SetSegments(videoList, 3, 0.1, 0.85);
  audio.SetSegments(audioList, 2, 0, 0);

  ShowWindow(w, SW_SHOW);
  // Draws the caption as active even when the test window did not get the foreground.
  SendMessageA(w, WM_NCACTIVATE, TRUE, 0);
  // Paints the frame and all children at once; the pump after it lets posted messages finish
  // before the picture is taken.
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  controlstest::Pump(100);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(w, "skinned-controls"));
  ReleaseCapture();
  // The windows go before the shared skin objects and the kit's state, so none is left to paint
  // with what has been released.
  frame.Destroy();
  dw::ReleaseSkinObjects();
  KitTest_Reset();
}

}  // namespace
