// The title list pane under Wine, driven by messages and owner operations, with a
// recording owner window.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PaneFixture.h"
#include "discwright/controls/KeyedTextFile.h"
#include "discwright/host/LanguageIds.h"
#include "discwright/profile/AuthoringConfig.h"
#include "testing/support/Screenshot_win.h"

namespace panetest {
namespace {

using Codes = std::vector<int>;
using NameList = std::vector<std::string>;

// Checks the freshly made pane by asking its windows directly. TB_BUTTONCOUNT also counts
// separators, so the 14 toolbar items and the 12 registered tips are separate numbers, and each
// needs updating when the toolbar changes.
TEST_F(PaneTest, CreationBuildsToolbarTipsListAndColumns) {
  MakePane();
  HWND toolbar = pane_->Toolbar();
  ASSERT_NE(nullptr, toolbar);
  EXPECT_EQ(titles::kToolbarId, GetDlgCtrlID(toolbar));
  EXPECT_EQ(14, SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(12, SendMessageA(pane_->Tooltip(), TTM_GETTOOLCOUNT, 0, 0));
  RECT tb, pane;
  GetWindowRect(toolbar, &tb);
  GetWindowRect(pane_->Hwnd(), &pane);
  EXPECT_EQ(290, tb.right - tb.left);
  EXPECT_EQ(pane.right, tb.right);  // right-aligned
  EXPECT_EQ(2, tb.top - pane.top);

  HWND list = pane_->List();
  EXPECT_EQ(titles::kListId, GetDlgCtrlID(list));
  LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
  EXPECT_EQ(LVS_REPORT, style & LVS_TYPEMASK);
  EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  // The list must not carry scroll bars of its own: the bars are separate windows, reached through
  // ListView().VerticalBar() and HorizontalBar().
  EXPECT_EQ(0, style & (WS_VSCROLL | WS_HSCROLL));
  // Masking with 0x25 requires these extended style bits and tolerates others being set.
  EXPECT_EQ(0x25, SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & 0x25);
  EXPECT_EQ(static_cast<LRESULT>(RGB(59, 81, 101)), SendMessageA(list, LVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(static_cast<LRESULT>(RGB(109, 113, 138)), SendMessageA(list, LVM_GETTEXTBKCOLOR, 0, 0));
  EXPECT_EQ(titles::kDefaultNameWidth, SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
  EXPECT_EQ(titles::kDefaultOutputWidth, SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0));
  char head[64] = {};
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT;
  column.pszText = head;
  column.cchTextMax = sizeof head;
  SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ("Output file", head);
  // The skinned list's bar thickness and header height come from the skin images.
  EXPECT_EQ(18, pane_->ListView().BarThickness());
  EXPECT_EQ(18, pane_->ListView().HeaderHeight());
  // The header is the skinned one, with the header image.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)),
            pane_->ListView().Header().Hwnd());
  EXPECT_TRUE(pane_->ListView().Header().HasImage());

  // Every text the pane shows is in the language module.
  for (int id : text::kTitleListTextIds) {
    char buf[128];
    EXPECT_TRUE(kit::Text(id, buf, sizeof buf)) << id;
  }
}

TEST_F(PaneTest, TheLayoutFileKeepsTheColumnWidths) {
  MakePane();
  SendMessageA(pane_->List(), LVM_SETCOLUMNWIDTH, 0, 250);
  SendMessageA(pane_->List(), LVM_SETCOLUMNWIDTH, 1, 120);
  // The file is read only after the pane is gone, so the widths must have been written by the end
  // of destruction.
  DestroyPane();
  // The pane held no rows, yet its clearing on destruction still sends one removal code. An owner
  // must expect the code from an empty pane too.
  EXPECT_EQ((Codes{titles::kCodeRemoved}), owner_.TakeCodes());  // rows cleared on destruction
  KeyedTextFile file;
  ASSERT_TRUE(file.OpenForRead(titles::TitleListPane::LayoutFilePath().c_str()));
  ASSERT_TRUE(file.FindSection("TitlePane"));
  int64_t width = 0;
  EXPECT_TRUE(file.FindInt("NameWidth", 0, 4096, &width));
  EXPECT_EQ(250, width);
  MakePane();
  EXPECT_EQ(250, SendMessageA(pane_->List(), LVM_GETCOLUMNWIDTH, 0, 0));
  EXPECT_EQ(120, SendMessageA(pane_->List(), LVM_GETCOLUMNWIDTH, 1, 0));
  // A damaged file gives the defaults.
  DestroyPane();
  // Two kinds of damage are tried at once: a word where a number belongs, and a number far too
  // large for a column. Each column has to fall back to its own default.
  ASSERT_TRUE(testsupport::WriteFileBytes(titles::TitleListPane::LayoutFilePath(),
                                          "[TitlePane]\r\n\tNameWidth: wide\r\n\tOutputWidth: 99999\r\n"));
  MakePane();
  EXPECT_EQ(titles::kDefaultNameWidth, SendMessageA(pane_->List(), LVM_GETCOLUMNWIDTH, 0, 0));
  EXPECT_EQ(titles::kDefaultOutputWidth, SendMessageA(pane_->List(), LVM_GETCOLUMNWIDTH, 1, 0));
}

// Builds the order step by step: title0, then title1 after it, then title2 at position 0, then
// title3 with position 99, which is past the end and so lands last. The result is 2, 0, 1, 3, and
// the later row checks rely on that order.
TEST_F(PaneTest, InsertingGivesRowsTextsChecksAndNotifications) {
  MakePane();
  EXPECT_EQ(0, pane_->InsertEntry(Entry(0)));
  EXPECT_EQ(1, pane_->InsertEntry(Entry(1, false, true)));
  TitleEntry at0 = Entry(2, true);
  at0.position = 0;
  EXPECT_EQ(0, pane_->InsertEntry(at0));
  TitleEntry past = Entry(3);
  past.position = 99;
  EXPECT_EQ(3, pane_->InsertEntry(past));
  EXPECT_EQ((Codes{7, 7, 7, 7}), owner_.TakeCodes());
  EXPECT_EQ((NameList{"title2.rsp", "title0.rsp", "title1.rsp", "title3.rsp"}), Names());
  EXPECT_EQ((std::vector<int>{0}), Selected());  // the marked row
  // The row inserted as marked shows image 2 and an ordinary row image 0. Image 1 belongs to the
  // current row, as the move test checks.
  EXPECT_EQ(2, Image(0));
  EXPECT_EQ(0, Image(1));
  EXPECT_TRUE(pane_->GetCheck(2));
  EXPECT_EQ(1, pane_->GetCheckedCount());
  // The search starts after the given row, so -1 begins at the top. Row 2 is the only checked one,
  // so continuing from it gives -1, which ends a loop over the checked rows.
  EXPECT_EQ(2, pane_->NextChecked(-1));
  EXPECT_EQ(-1, pane_->NextChecked(2));
  // The path differs from the stored one in letter case only and must still be found.
  EXPECT_EQ(2, pane_->FindRowByPath("z:\\OUT\\title1.mpg"));
  EXPECT_EQ(3, pane_->FindRowByName("Z:\\titles\\title3.rsp"));
  EXPECT_EQ(-1, pane_->FindRowByName(nullptr));
  // Row 2 holds title1, whose owner value is 101. The value has to stay with its title when title2
  // is inserted above it.
  EXPECT_EQ(101, pane_->GetEntry(2)->ownerValue);
  EXPECT_EQ(nullptr, pane_->GetEntry(4));
  EXPECT_EQ(nullptr, pane_->GetEntry(-1));

  // The current row follows its title when a row is inserted above it.
  pane_->SetCurrentRow(2);
  // Row 2 is title1. The insertion at position 0 pushes it to row 3, and the current row must
  // become 3 so that it still means the same title.
  TitleEntry top = Entry(4);
  top.position = 0;
  pane_->InsertEntry(top);
  EXPECT_EQ(3, pane_->GetCurrentRow());
  EXPECT_EQ("Z:\\titles\\title1.rsp", pane_->GetEntry(pane_->GetCurrentRow())->name);
}

// Each case gets a new pane with title0 to title4. A single row or an unbroken block moves by one
// place, while a block already at the edge, or a selection with a gap such as rows 1 and 3, stays
// put. The current row follows its title even when that title is not selected: with rows 1 and 2
// moved up past current row 0, title0 ends in row 2 and so does the current row.
TEST_F(PaneTest, MovesFollowTheTableOfBlocksAndTheCurrentRow) {
  struct Case {
    std::vector<int> selected;
    bool up;
    int current;
    NameList after;
    int currentAfter;
    std::vector<int> selectedAfter;
  } const kCases[] = {
      {{2}, true, -1, {"title0.rsp", "title2.rsp", "title1.rsp", "title3.rsp", "title4.rsp"}, -1, {1}},
      {{2}, false, -1, {"title0.rsp", "title1.rsp", "title3.rsp", "title2.rsp", "title4.rsp"}, -1, {3}},
      {{1, 2, 3}, true, 2, {"title1.rsp", "title2.rsp", "title3.rsp", "title0.rsp", "title4.rsp"}, 1, {0, 1, 2}},
      {{1, 2, 3}, false, 3, {"title0.rsp", "title4.rsp", "title1.rsp", "title2.rsp", "title3.rsp"}, 4, {2, 3, 4}},
      {{1, 2}, true, 0, {"title1.rsp", "title2.rsp", "title0.rsp", "title3.rsp", "title4.rsp"}, 2, {0, 1}},
      {{0, 1}, true, 0, {"title0.rsp", "title1.rsp", "title2.rsp", "title3.rsp", "title4.rsp"}, 0, {0, 1}},
      {{3, 4}, false, 1, {"title0.rsp", "title1.rsp", "title2.rsp", "title3.rsp", "title4.rsp"}, 1, {3, 4}},
      {{1, 3}, true, 3, {"title0.rsp", "title1.rsp", "title2.rsp", "title3.rsp", "title4.rsp"}, 3, {1, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "up " << c.up << ", " << c.selected.size() << " selected from "
                                      << c.selected[0] << ", current " << c.current);
    MakePane(520, 320, 5);
    Select(c.selected);
    pane_->SetCurrentRow(c.current);
    // The toolbar's move states agree with what the move does.
    pane_->UpdateCommandStates();
    int button = c.up ? titles::kCmdMoveUp : titles::kCmdMoveDown;
    // Whether a move is expected is derived from the wanted order, so the button state, the order
    // and the notification are all tested against one table entry.
    bool moves = c.after != NameList{"title0.rsp", "title1.rsp", "title2.rsp", "title3.rsp", "title4.rsp"};
    EXPECT_EQ(moves, SendMessageA(pane_->Toolbar(), TB_ISBUTTONENABLED, button, 0) != 0);
    owner_.Clear();
    // The command is sent straight to the pane, which a disabled button would not do. In the cases
    // without a move, the command handler itself therefore has to leave the rows alone.
    SendMessageA(pane_->Hwnd(), WM_COMMAND, button, 0);  // the toolbar button
    EXPECT_EQ(c.after, Names());
    EXPECT_EQ(c.currentAfter, pane_->GetCurrentRow());
    EXPECT_EQ(c.selectedAfter, Selected());
    // A move sends one code for the whole block, not one for each row, and a refused move sends
    // none.
    EXPECT_EQ(moves ? Codes{titles::kCodeInserted} : Codes{}, owner_.TakeCodes());
    // Only the current row may show image 1. When the current row is -1 the comparison never
    // matches, so all five images must be 0.
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(row == c.currentAfter ? 1 : 0, Image(row)) << "row image " << row;
  }
}

TEST_F(PaneTest, RemovingChoosesTheNextRowAndNotifiesEachRemoval) {
  MakePane(520, 320, 5);
  pane_->SetCurrentRow(3);
  Select({1, 3});
  // Titles 1 and 3 go, one code for each. The row after the last removed one is title4, which has
  // moved up from row 4 to row 2, and it becomes both the selected and the current row.
  pane_->RemoveSelected();
  EXPECT_EQ((Codes{6, 6}), owner_.TakeCodes());
  EXPECT_EQ((NameList{"title0.rsp", "title2.rsp", "title4.rsp"}), Names());
  EXPECT_EQ((std::vector<int>{2}), Selected());
  EXPECT_EQ(2, pane_->GetCurrentRow());

  Select({1, 2});  // the last rows: row 0 next
  // No row follows the removed ones here, so the choice falls back to row 0, not to the row just
  // above the gap by rule.
  pane_->RemoveSelected();
  EXPECT_EQ((NameList{"title0.rsp"}), Names());
  EXPECT_EQ((std::vector<int>{0}), Selected());
  EXPECT_EQ(0, pane_->GetCurrentRow());
  owner_.Clear();

  Key(VK_DELETE);  // the Delete key removes too
  EXPECT_EQ((Codes{6}), owner_.TakeCodes());
  EXPECT_EQ(0, pane_->GetRowCount());
  EXPECT_EQ(0, pane_->GetCurrentRow());  // every row gone: row 0 stays current

  for (int i = 0; i < 4; ++i) pane_->InsertEntry(Entry(i));
  pane_->SetCurrentRow(2);
  owner_.Clear();
  // RemoveAll differs from removing selected rows in two ways: four rows give a single code 6, and
  // the current row becomes -1, where deleting the last selected row left it at 0.
  pane_->RemoveAll();
  EXPECT_EQ((Codes{6}), owner_.TakeCodes());
  EXPECT_EQ(0, pane_->GetRowCount());
  EXPECT_EQ(-1, pane_->GetCurrentRow());
}

// Runs a table of user actions and compares what reaches the owner window. Several routes must end
// in the same message: Ctrl+V and menu item 5006 both give code 9, and Ctrl+W and menu items 5001
// and 5007 all give code 10. An empty list of wanted messages means that the action is refused or
// is handled inside the pane.
TEST_F(PaneTest, KeysMenuAndToolbarReachTheSameCommands) {
  MakePane(520, 320, 5);
  pane_->SetCurrentRow(2);
  pane_->SetPendingChanges(true);
  pane_->SetMultiCommandAllowed(true);
  struct Case {
    const char* what;
    std::vector<int> selected;
    std::function<void()> act;
    std::vector<std::pair<UINT, WPARAM>> want;  // owner messages: (message, wParam)
  };
  const UINT N = titles::kPaneNotify;
  const std::vector<Case> kCases = {
      {"Enter, one row", {2}, [&] { Key(VK_RETURN); }, {{N, 2}}},
      {"Enter, two rows", {1, 2}, [&] { Key(VK_RETURN); }, {}},
      {"double-click", {}, [&] {
         NMITEMACTIVATE a = {};
         a.hdr = {pane_->List(), static_cast<UINT_PTR>(titles::kListId), static_cast<UINT>(NM_DBLCLK)};
         // The notification names row 4 while no row is selected for this case, and the owner must
         // still get the same code 2 as for Enter.
         a.iItem = 4;
         SendMessageA(pane_->Hwnd(), WM_NOTIFY, titles::kListId, reinterpret_cast<LPARAM>(&a));
       }, {{N, 2}}},
      {"Ctrl+V", {2}, [&] { Key('V', true); }, {{N, 9}}},
      {"menu 5006", {2}, [&] { pickers_.menuChoice = 5006; SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0); }, {{N, 9}}},
      {"Ctrl+V, not the current row", {1}, [&] { Key('V', true); }, {}},
      {"Ctrl+W", {1, 2}, [&] { Key('W', true); }, {{N, 10}}},
      {"menu 5001", {1, 2}, [&] { pickers_.menuChoice = 5001; SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0); }, {{N, 10}}},
      {"menu 5007", {1, 2}, [&] { pickers_.menuChoice = 5007; SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0); }, {{N, 10}}},
      {"write now", {3, 4}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdWriteNow, 0); }, {{N, 4}}},
      {"Shift+F11", {}, [&] { Key(VK_F11, false, true); }, {{WM_COMMAND, titles::kCmdShiftF11}}},
      {"add", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdAdd, 0); }, {{WM_COMMAND, 2001}}},
      {"remove all", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdRemoveAll, 0); }, {{WM_COMMAND, 2006}}},
      {"save", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdSaveList, 0); }, {{WM_COMMAND, 2007}}},
      {"convert", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdConvertChecked, 0); }, {{WM_COMMAND, 2009}}},
      {"open", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdOpenList, 0); }, {{WM_COMMAND, 2010}}},
      {"apply", {}, [&] { SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdApplyPending, 0); }, {{WM_COMMAND, 2013}}},
      {"Ctrl+A", {1}, [&] { Key('A', true); }, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Select(c.selected);
    // Cleared after the selection is set, so that only messages caused by the action itself are
    // compared.
    owner_.Clear();
    c.act();
    std::vector<std::pair<UINT, WPARAM>> got;
    // The high word of a WM_COMMAND wParam holds the notification code, so only the low word, the
    // command id, is compared. The pane's own notification uses the whole wParam.
    for (const Received& r : owner_.log) got.push_back({r.message, r.message == WM_COMMAND ? LOWORD(r.wParam) : r.wParam});
    EXPECT_EQ(c.want, got);
  }
  // The arguments: Ctrl+W sends 3, the menu's several-rows item 1, its multi item 2.
  Select({1, 2});
  owner_.Clear();
  Key('W', true);
  pickers_.menuChoice = 5001;
  SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0);
  pickers_.menuChoice = 5007;
  SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0);
  ASSERT_EQ(3u, owner_.log.size());
  EXPECT_EQ(3, owner_.log[0].lParam);
  EXPECT_EQ(1, owner_.log[1].lParam);
  EXPECT_EQ(2, owner_.log[2].lParam);
  // The two lists run in parallel, one entry for each menu item. Only 5006 is disabled: rows 1 and
  // 2 are selected, and the same command by Ctrl+V is refused in the table when the selection is
  // not the current row.
  EXPECT_EQ((std::vector<int>{5001, 0, 5006, 5007, 0, 5008}), pickers_.menuIds);
  EXPECT_EQ((std::vector<bool>{true, true, false, true, true, true}), pickers_.menuEnabled);
  // Ctrl+A sends nothing to the owner, so its effect can only be seen in the selection.
  Key('A', true);
  EXPECT_EQ(5u, Selected().size());

  // While busy: keys do nothing, the menu does not open, the buttons are off.
  pane_->SetBusy(true);
  Select({2});
  // The count of menus shown so far is kept, because earlier cases have already opened some. Only
  // an increase would mean that the busy pane opened one.
  int menus = pickers_.menusShown;
  owner_.Clear();
  Key(VK_RETURN);
  Key(VK_DELETE);
  Key('W', true);
  SendMessageA(pane_->Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane_->List()), 0);
  EXPECT_TRUE(owner_.log.empty());
  EXPECT_EQ(menus, pickers_.menusShown);
  EXPECT_EQ(5, pane_->GetRowCount());
  EXPECT_FALSE(SendMessageA(pane_->Toolbar(), TB_ISBUTTONENABLED, titles::kCmdRemove, 0));
  // Ending the busy state has to refresh the buttons by itself, since UpdateCommandStates is not
  // called here. Apply comes back enabled with the pending changes set at the start.
  pane_->SetBusy(false);
  EXPECT_TRUE(SendMessageA(pane_->Toolbar(), TB_ISBUTTONENABLED, titles::kCmdApplyPending, 0));
  EXPECT_TRUE(SendMessageA(pane_->Toolbar(), TB_ISBUTTONENABLED, titles::kCmdRemove, 0));

  // F1: the pane's help topic.
  int helps = KitTest_HelpCount();
  Key(VK_F1);
  EXPECT_EQ(helps + 1, KitTest_HelpCount());
}

TEST_F(PaneTest, OutputFileAndFolderThroughThePickers) {
  MakePane(520, 320, 4);
  pane_->SetCurrentRow(1);
  Select({1});
  pickers_.file = "Z:\\chosen\\one.mpg";
  Key('U', true);
  EXPECT_EQ(1, pickers_.modalDepthSeen);  // the picker ran inside the modal bracket
  EXPECT_EQ("Z:\\out\\title1.mpg", pickers_.initialPath);
  // The filter contains null characters, so the length is given explicitly: 12 + 6 + 10 + 4 for
  // the four strings with their terminators, plus 1 for the closing null, makes 33.
  EXPECT_EQ(std::string("*.mpg files\0*.mpg\0All files\0*.*\0\0", 33), pickers_.filter);
  EXPECT_EQ("Z:\\chosen\\one.mpg", pane_->GetEntry(1)->outputPath);
  // The path is held twice, in the entry and in its profile, and a change has to reach both.
  EXPECT_STREQ("Z:\\chosen\\one.mpg", pane_->GetEntry(1)->profile.outputPath);
  ASSERT_EQ(1u, owner_.log.size());
  EXPECT_EQ(static_cast<WPARAM>(titles::kCodeOutputChanged), owner_.log[0].wParam);
  EXPECT_EQ("Z:\\chosen\\one.mpg", owner_.log[0].text);
  owner_.Clear();
  pickers_.fileChosen = false;  // cancelled: nothing changes
  Key('U', true);
  EXPECT_EQ("Z:\\chosen\\one.mpg", pane_->GetEntry(1)->outputPath);
  EXPECT_TRUE(owner_.log.empty());

  // Several rows, two of them with the same file name, into a new folder.
  pane_->SetRowOutputPath(3, "Z:\\elsewhere\\title0.mpg");
  std::strcpy(TheAuthoringConfig().outputFolder, "Z:\\configured");
  pickers_.folder = "Z:\\disc";
  Select({0, 1, 3});
  Key('U', true);
  EXPECT_EQ("Z:\\disc\\title0.mpg", pane_->GetEntry(0)->outputPath);
  EXPECT_EQ("Z:\\disc\\one.mpg", pane_->GetEntry(1)->outputPath);
  // Rows are handled from the top: row 0 takes title0.mpg, and row 3, finding that name used, gets
  // the suffix _2.
  EXPECT_EQ("Z:\\disc\\title0_2.mpg", pane_->GetEntry(3)->outputPath);
  EXPECT_EQ("Z:\\out\\title2.mpg", pane_->GetEntry(2)->outputPath);  // not selected
  Codes codes;
  std::string folder;
  for (const Received& r : owner_.log) {
    codes.push_back(static_cast<int>(r.wParam));
    if (r.wParam == titles::kCodeOutputFolder) folder = r.text;
  }
  // Three paths changed, but only the current row 1 reports its new path. The log was last known
  // empty before SetRowOutputPath, so that call on row 3, which is not current, sent nothing
  // either.
  EXPECT_EQ((Codes{8, 11}), codes);  // the current row's new path, then the folder
  EXPECT_EQ("Z:\\disc", folder);
  // The configured folder sends no code 11.
  std::strcpy(TheAuthoringConfig().outputFolder, "Z:\\disc\\");
  owner_.Clear();
  Key('U', true);
  for (const Received& r : owner_.log) EXPECT_NE(static_cast<WPARAM>(titles::kCodeOutputFolder), r.wParam);
  // The configuration is shared beyond this test, so the folder is emptied again for the tests
  // that follow.
  TheAuthoringConfig().outputFolder[0] = 0;
}

// ApplyProfile works on the whole list whatever is selected: only row 2 is selected before the
// call, and afterwards all five rows have the profile and are selected. The output-format command,
// by contrast, changes the selected rows only.
TEST_F(PaneTest, ApplyingAProfileChangesEveryRow) {
  MakePane(520, 320, 5);
  pane_->SetCurrentRow(4);
  Select({2});
  MediaProfile profile;
  profile.video.setSize(720, 576);
  profile.video.setFrameRate(25);
  profile.setStreamMode(9);  // AC-3 only: outputs become .ac3
  profile.useAc3Audio();
  profile.audio.streamId = 0x83;
  pane_->ApplyProfile(profile);
  EXPECT_EQ(5u, Selected().size());
  for (int row = 0; row < 5; ++row) {
    const TitleEntry* e = pane_->GetEntry(row);
    EXPECT_EQ(576, e->profile.video.height);
    EXPECT_EQ(9, e->profile.streamMode);
    // The mask drops the low three bits, so any id from 0x80 to 0x87 passes. The applied 0x83 need
    // not be kept exactly in every row.
    EXPECT_EQ(0x80, e->profile.audio.streamId & 0xF8);
    EXPECT_EQ(1, e->profileChanged);
    EXPECT_EQ(1, e->profileReady);
    EXPECT_EQ("Z:\\out\\title" + std::to_string(row) + ".ac3", e->outputPath);
  }
  // All five output paths got a new extension, but the owner hears only about the current row 4.
  ASSERT_EQ(1u, owner_.log.size());  // the current row's path
  EXPECT_EQ("Z:\\out\\title4.ac3", owner_.log[0].text);

  // The output-format command goes to the selected rows only, through the owner's dialog.
  Select({0, 1});
  // The audio is switched only if the stream mode was accepted; the comma expression then yields
  // true, which stands for a confirmed dialog.
  pickers_.format = [](MediaProfile* p) { return p->setStreamMode(10) && (p->useLpcmAudio(), true); };
  SendMessageA(pane_->Hwnd(), WM_COMMAND, titles::kCmdSetOutputFormat, 0);
  EXPECT_EQ(1, pickers_.modalDepthSeen);
  EXPECT_EQ(10, pane_->GetEntry(0)->profile.streamMode);
  EXPECT_EQ(10, pane_->GetEntry(1)->profile.streamMode);
  EXPECT_EQ(9, pane_->GetEntry(2)->profile.streamMode);
  EXPECT_EQ("Z:\\out\\title0.wav", pane_->GetEntry(0)->outputPath);
}

// A data object holding a CF_HDROP list of files.
class FileDrop : public IDataObject {
public:
  explicit FileDrop(const std::vector<std::string>& files) : files_(files) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // Release only counts and never deletes, because the test keeps the object on its stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    // The block holds the header, each name with its terminator, and one more null to end the
    // list. The three names used below need 12 + 12 + 14 + 1 = 39 bytes after the header.
    size_t size = sizeof(DROPFILES) + 1;
    for (const std::string& s : files_) size += s.size() + 1;
    // GHND zero-fills the memory. That supplies the closing null of the list and leaves fWide at
    // 0, which marks the names as ANSI text.
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    char* at = reinterpret_cast<char*>(drop + 1);
    for (const std::string& s : files_) {
      std::memcpy(at, s.c_str(), s.size() + 1);
      at += s.size() + 1;
    }
    GlobalUnlock(memory);
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = memory;
    // With no release object, the receiver owns the memory and frees it through ReleaseStgMedium.
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
    // tymed is a set of flags, so a request that allows other media besides global memory is still
    // accepted. A null request is turned down.
    return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  std::vector<std::string> files_;
  ULONG refs_ = 1;
};

TEST_F(PaneTest, ADropOfThreeFilesArrivesAsOneRecord) {
  MakePane(520, 320, 2);
  FileDrop data({"Z:\\in\\a.mpg", "Z:\\in\\b.rsp", "Z:\\in\\c d.wav"});
  IDropTarget* target = pane_->DropTarget();
  RECT pane;
  GetWindowRect(pane_->Hwnd(), &pane);
  // OLE passes screen coordinates. The point lies 40 and 60 pixels from the pane's corner, and the
  // record must carry those pane-relative values.
  POINTL at = {pane.left + 40, pane.top + 60};
  // The source offers copy and move, and the target has to narrow this to copy alone.
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, at, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
  // The effect is both input and output, so it is set again before each call.
  effect = DROPEFFECT_COPY;
  ASSERT_EQ(S_OK, target->Drop(&data, MK_LBUTTON, at, &effect));
  ASSERT_EQ(1u, owner_.log.size());
  const Received& r = owner_.log[0];
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), r.message);
  EXPECT_EQ(titles::kCmdDrop, LOWORD(r.wParam));
  EXPECT_EQ(static_cast<IDataObject*>(&data), r.drop.data);
  EXPECT_EQ(static_cast<uint32_t>(DROPEFFECT_COPY), r.drop.effect);
  EXPECT_EQ(40, r.drop.x);
  EXPECT_EQ(60, r.drop.y);
  EXPECT_EQ(0, r.drop.reserved0 | r.drop.reserved1 | r.drop.reserved2);
  EXPECT_EQ((std::vector<std::string>{"Z:\\in\\a.mpg", "Z:\\in\\b.rsp", "Z:\\in\\c d.wav"}), r.files);

  // Nothing is taken while the owner is busy.
  owner_.Clear();
  pane_->SetBusy(true);
  effect = DROPEFFECT_COPY;
  target->DragEnter(&data, MK_LBUTTON, at, &effect);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  target->Drop(&data, MK_LBUTTON, at, &effect);
  EXPECT_TRUE(owner_.log.empty());
  pane_->SetBusy(false);
}

// The skin bars appear, move and disappear with the rows and columns.
TEST_F(PaneTest, ScrollBarsFollowListAndPaneSizes) {
  struct Case {
    int rows, width, height, nameWidth;
    bool vertical, horizontal;
  } const kCases[] = {
      {3, 520, 320, 215, false, false},
      {40, 520, 320, 215, true, false},
      {3, 300, 320, 215, false, true},
      {40, 300, 320, 215, true, true},
      {40, 520, 1000, 215, false, false},
      {3, 520, 320, 600, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows in " << c.width << "x" << c.height
                                      << ", column 0 " << c.nameWidth);
    MakePane(c.width, c.height, c.rows);
    SendMessageA(pane_->List(), LVM_SETCOLUMNWIDTH, 0, c.nameWidth);
    // The bars are laid out explicitly after the column width changes, so the checks below see the
    // final positions.
    pane_->ListView().LayoutBars(true);
    dw::SkinnedListView& view = pane_->ListView();
    HWND v = view.VerticalBar(), h = view.HorizontalBar(), corner = view.Corner();
    EXPECT_EQ(c.vertical, v && IsWindowVisible(v));
    EXPECT_EQ(c.horizontal, h && IsWindowVisible(h));
    EXPECT_EQ(c.vertical && c.horizontal, corner && IsWindowVisible(corner));
    RECT client;
    GetClientRect(pane_->List(), &client);
    int w = view.BarThickness();
    if (c.vertical) {
      RECT r;
      GetWindowRect(v, &r);
      // A RECT is converted as two points, from screen to list coordinates, to be comparable with
      // the client rectangle.
      MapWindowPoints(nullptr, pane_->List(), reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(client.right - w, r.left);
      EXPECT_EQ(view.HeaderHeight() + 1, r.top);
      // When both bars show, each stops one bar thickness short and leaves a square for the corner
      // window.
      EXPECT_EQ(client.bottom - (c.horizontal ? w : 0), r.bottom);
    }
    if (c.horizontal) {
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(nullptr, pane_->List(), reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(0, r.left);
      EXPECT_EQ(client.right - (c.vertical ? w : 0), r.right);
      EXPECT_EQ(client.bottom - w, r.top);
    }
    if (c.vertical) {
      // The kit's skin scroll bar, which paints itself from the bar images.
      HDC dc = GetDC(v);
      EXPECT_TRUE(kit::PaintSkinControl(v, dc));
      ReleaseDC(v, dc);
    }
    if (!c.vertical) continue;
    // The bar moves with the list: a line down, then the thumb dragged to the end shows
    // the last row.
    SendMessageA(pane_->List(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(v));
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(v, SB_CTL, &si);
    EXPECT_EQ(1, si.nPos);
    EXPECT_EQ(1, SendMessageA(pane_->List(), LVM_GETTOPINDEX, 0, 0));
    // The highest position the thumb can reach is nMax less the page, plus one: an nMax of 39 with
    // a page of 10 would give 30.
    int end = si.nMax - static_cast<int>(si.nPage) + 1;
    SendMessageA(pane_->List(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, end), 0);
    int top = static_cast<int>(SendMessageA(pane_->List(), LVM_GETTOPINDEX, 0, 0));
    int perPage = static_cast<int>(SendMessageA(pane_->List(), LVM_GETCOUNTPERPAGE, 0, 0));
    // The first visible row plus the rows on a page must reach the row count, otherwise the last
    // title could not be scrolled into view.
    EXPECT_GE(top + perPage, c.rows);
    GetScrollInfo(v, SB_CTL, &si);
    EXPECT_EQ(end, si.nPos);
    // Emptied, the bars go.
    pane_->RemoveAll();
    EXPECT_FALSE(IsWindowVisible(v));
  }
}

TEST_F(PaneTest, ScreenshotsOfThreeAndFortyTitles) {
  for (int rows : {3, 40}) {
    MakePane(520, 320, rows);
    pane_->SetCurrentRow(1);
    Select({1});
    LVITEMA check = {};
    check.stateMask = LVIS_STATEIMAGEMASK;
    // State image 2 is the ticked box of a list with check boxes and 1 the empty one; the mask
    // leaves selection and focus untouched.
    check.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageA(pane_->List(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&check));
    // Pending painting is done at once, so that the picture shows the state just set.
    UpdateWindow(owner_.Hwnd());
    EXPECT_TRUE(testsupport::SaveWindowScreenshot(owner_.Hwnd(), "title-list-" + std::to_string(rows)));
    EXPECT_EQ(rows > 10, pane_->ListView().VerticalBar() && IsWindowVisible(pane_->ListView().VerticalBar()));
  }
}

}  // namespace
}  // namespace panetest

namespace panetest {
namespace {

// The pane's rows through the title list file and back into another pane.
TEST_F(PaneTest, RowsGoThroughTheTitleListFile) {
  MakePane(520, 320, 0);
  for (int i = 0; i < 40; ++i) pane_->InsertEntry(Entry(i, false, i % 3 == 0));
  // Row 7 alone gets another mode, so the check at the end shows that the file keeps profiles per
  // row. Writing to the profile directly leaves the output path as it was.
  pane_->GetEntry(7)->profile.setStreamMode(9);
  pane_->GetEntry(7)->profile.useAc3Audio();
  Select({2, 5});
  std::string path = settings_ / "list.titles";
  ASSERT_TRUE(titles::SaveTitleListFile(path.c_str(), pane_->RowsForSaving()));
  std::vector<TitleEntry> loaded;
  ASSERT_TRUE(titles::LoadTitleListFile(path.c_str(), &loaded));
  // The new pane starts with two rows of its own; ending with 40 and not 42 shows that ReplaceRows
  // drops them.
  MakePane(520, 320, 2);
  pane_->ReplaceRows(loaded);
  ASSERT_EQ(40, pane_->GetRowCount());
  for (int i = 0; i < 40; ++i) {
    const TitleEntry* e = pane_->GetEntry(i);
    EXPECT_EQ(Entry(i).name, e->name);
    EXPECT_EQ(Entry(i).outputPath, e->outputPath);
    EXPECT_EQ(i % 3 == 0, pane_->GetCheck(i)) << i;
  }
  // Rows 2 and 5 were selected when saving, but the loaded rows come up unselected.
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(9, pane_->GetEntry(7)->profile.audioFormatCode());
}

}  // namespace
}  // namespace panetest
