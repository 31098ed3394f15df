// The folder browser: its window text is the chosen folder, the tree opens as needed and
// lists folders only, sorted; the toolbar goes up and makes new folders; selections reach
// the parent as the tree view tells them; the modal dialog answers OK and Cancel.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discwright/host/UiKit.h"
#include "editor/kit/kit_test.h"
#include "testing/support/GuiObjects_win.h"
#include "testing/support/ScratchFolder_win.h"
#include "testing/support/Screenshot_win.h"
#include "testing/support/TestWindow_win.h"

namespace {

// Works the folder browser against real folders on disk, mostly through its window text: setting
// the text chooses a folder and reading it gives the choice. Each test gets a fresh parent and the
// same small tree, and the parent's procedure logs selection changes for the tests to check. The
// modal dialog blocks its caller, so a timer callback reads its orders from a global script, works
// the open dialog and writes back what it saw.
constexpr char kParentClass[] = "RsKitFolderParent";
constexpr int kBrowserId = 3401;
std::vector<std::pair<HWND, UINT_PTR>> g_selections;  // hwndFrom, idFrom of TVN_SELCHANGED

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == TVN_SELCHANGEDA) g_selections.push_back({header->hwndFrom, header->idFrom});
    // Zero also lets a change go ahead for those tree notifications that ask first, such as
    // TVN_SELCHANGING.
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::string TextOf(HWND window) {
  char text[MAX_PATH] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Ignores letter case, as Windows does for file names, but not slashes: "a/b" and "a\b" differ
// here.
bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

class FolderBrowserTest : public testing::Test {
protected:
  void SetUp() override {
    KitTest_Reset();
    KitTest_SetSettingsFolder(settings_.Path().c_str());
    parent_ = testsupport::MakeTestWindow({kParentClass, ParentProc}, "folders", 40, 40, 360, 320);
    ASSERT_NE(parent_, nullptr);
    // Only the folders above the last name are made, so "x" itself does not exist and a\d stays
    // empty, which the test of opening branches needs.
    for (const char* folder : {"a\\b\\c", "a\\d", "e"})
      ASSERT_TRUE(testsupport::MakeFoldersAbove(folders_ / (std::string(folder) + "\\x")));
    ASSERT_TRUE(testsupport::WriteFileBytes(folders_ / "a\\file.txt", "not a folder"));
    g_selections.clear();
  }
  void TearDown() override {
    // The windows go before the kit is reset, while both scratch folders still exist.
    DestroyWindow(parent_);
    EXPECT_EQ(KitTest_ModalDepth(), 0);
    KitTest_Reset();
  }
  HWND Make(int id = kBrowserId) {
    return kit::CreateSkinControl(kit::SkinKind::FolderBrowser, WS_VISIBLE, {10, 10, 350, 310}, parent_, id, nullptr);
  }
  // An empty name stands for the scratch folder itself.
  std::string Under(const std::string& relative) const { return relative.empty() ? folders_.Path() : folders_ / relative; }
  // The names of the tree item's children, in their order.
  static std::vector<std::string> ChildNames(HWND tree, HTREEITEM item) {
    std::vector<std::string> names;
    // Sees only items already in the tree, so a branch has to be opened before its folders can be
    // found here.
    for (HTREEITEM at = TreeView_GetChild(tree, item); at; at = TreeView_GetNextSibling(tree, at)) {
      // A fresh buffer for each item: if a read failed, the name would be empty and not that of
      // the item before.
      char text[MAX_PATH] = "";
      TVITEMA tv = {};
      tv.mask = TVIF_TEXT;
      tv.hItem = at;
      tv.pszText = text;
      tv.cchTextMax = sizeof text;
      TreeView_GetItem(tree, &tv);
      names.push_back(text);
    }
    return names;
  }
  static void ClickToolbarButton(HWND toolbar, int command) {
    RECT r = {};
    // Takes a command id, not an index, and gives the button's rectangle in the toolbar's own
    // coordinates, as the mouse messages below expect.
    SendMessageA(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(toolbar, WM_MOUSEMOVE, 0, at);
    SendMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // A toolbar button gives its command on release over the same button, so press and release are
    // both sent to its centre.
    SendMessageA(toolbar, WM_LBUTTONUP, 0, at);
  }

  // Separate from the listed folders, so nothing stored there can turn up in the tree.
  testsupport::ScratchFolder settings_;
  testsupport::ScratchFolder folders_;
  HWND parent_ = nullptr;
};

TEST_F(FolderBrowserTest, WindowTextIsTheChosenFolder) {
  HWND browser = Make();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(TextOf(browser), "") << "nothing chosen yet";
  struct Case {
    const char* what;
    std::string path;
    // Whether setting the text must succeed. A refused path leaves the earlier choice alone, which
    // is why the three failing rows all expect "e", the folder chosen before them.
    bool found;
    std::string expected;  // the text afterwards
  } cases[] = {
      {"a folder three down", Under("a\\b\\c"), true, Under("a\\b\\c")},
      {"a sibling branch", Under("a\\d"), true, Under("a\\d")},
      {"forward slashes and a trailing one", Under("a") + "/b/", true, Under("a\\b")},
      {"other letter case", Under("E"), true, Under("e")},
      {"a folder that is not there", Under("a\\zz"), false, Under("e")},
      {"a file is not a folder", Under("a\\file.txt"), false, Under("e")},
      {"empty", "", false, Under("e")},
      {"the drive", Under("").substr(0, 3), true, Under("").substr(0, 3)},
  };
  size_t told = 0;
  for (const Case& c : cases) {
    // The result is the control's own answer to WM_SETTEXT, so it tells whether the folder was
    // found.
    EXPECT_EQ(SetWindowTextA(browser, c.path.c_str()) != FALSE, c.found) << c.what;
    EXPECT_TRUE(SamePath(TextOf(browser), c.expected)) << c.what << ": " << TextOf(browser);
    // Letter case cannot change the length, but a trailing slash left in the text would, as in the
    // "a/b/" row.
    EXPECT_EQ(GetWindowTextLengthA(browser), static_cast<int>(c.expected.size())) << c.what;
    // Each new selection is told once, from the browser.
    if (c.found) ++told;
    EXPECT_EQ(g_selections.size(), told) << c.what;
  }
  for (const auto& heard : g_selections) {
    // The sender must be the browser the parent created, not the tree view inside it.
    EXPECT_EQ(heard.first, browser);
    EXPECT_EQ(heard.second, static_cast<UINT_PTR>(kBrowserId));
  }
  // A short buffer gets what fits, terminated.
  char shortBuf[4] = "xxx";
  EXPECT_EQ(GetWindowTextA(browser, shortBuf, sizeof shortBuf), 3);
  EXPECT_EQ(std::string(shortBuf), Under("").substr(0, 3));
}

TEST_F(FolderBrowserTest, TreeListsFoldersOnlySortedAsBranchesOpen) {
  HWND browser = Make();
  ASSERT_NE(browser, nullptr);
  HWND tree = GetDlgItem(browser, kit::kFolderTreeId);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(SetWindowTextA(browser, Under("a").c_str()));
  HTREEITEM a = TreeView_GetSelection(tree);
  ASSERT_NE(a, nullptr);
  TreeView_Expand(tree, a, TVE_EXPAND);
  EXPECT_EQ(ChildNames(tree, a), (std::vector<std::string>{"b", "d"})) << "no file, sorted";
  HTREEITEM b = TreeView_GetChild(tree, a);
  HTREEITEM d = TreeView_GetNextSibling(tree, b);
  TreeView_Expand(tree, d, TVE_EXPAND);  // opening a branch with nothing in it
  TVITEMA tv = {};
  // For a tree item this value decides whether an expand button is drawn; it is a flag, not a
  // number of children.
  tv.mask = TVIF_CHILDREN;
  tv.hItem = d;
  TreeView_GetItem(tree, &tv);
  EXPECT_EQ(tv.cChildren, 0) << "a folder without folders loses its button";
  tv.hItem = b;
  TreeView_GetItem(tree, &tv);
  // This branch has not been opened by the test yet, and it keeps its button because it holds "c".
  EXPECT_EQ(tv.cChildren, 1);
  TreeView_Expand(tree, b, TVE_EXPAND);
  TreeView_Expand(tree, b, TVE_COLLAPSE);
  TreeView_Expand(tree, b, TVE_EXPAND);
  EXPECT_EQ(ChildNames(tree, b), (std::vector<std::string>{"c"})) << "listed once however often it opens";
}

TEST_F(FolderBrowserTest, ToolbarGoesUpAndMakesFolders) {
  HWND browser = Make();
  ASSERT_NE(browser, nullptr);
  HWND toolbar = GetDlgItem(browser, kit::kFolderToolbarId);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kit::kFolderUpCommand, 0)) << "nothing chosen";
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kit::kFolderNewCommand, 0));
  ASSERT_TRUE(SetWindowTextA(browser, Under("a\\b\\c").c_str()));
  // Each row starts at the folder the row before selected. A new folder is selected at once, so
  // going up returns to its parent; the second one is named with " (2)" because the first name is
  // taken by then.
  struct Case {
    const char* what;
    int command;
    std::string selected;
  } cases[] = {
      {"a new folder", kit::kFolderNewCommand, Under("a\\b\\c\\New folder")},
      {"up", kit::kFolderUpCommand, Under("a\\b\\c")},
      {"a second new folder", kit::kFolderNewCommand, Under("a\\b\\c\\New folder (2)")},
      {"up again", kit::kFolderUpCommand, Under("a\\b\\c")},
      {"and again", kit::kFolderUpCommand, Under("a\\b")},
  };
  for (const Case& c : cases) {
    // Checked first because a click on a disabled button does nothing, and the failure would then
    // look like a wrong folder.
    ASSERT_TRUE(SendMessageA(toolbar, TB_ISBUTTONENABLED, c.command, 0)) << c.what;
    ClickToolbarButton(toolbar, c.command);
    EXPECT_TRUE(SamePath(TextOf(browser), c.selected)) << c.what << ": " << TextOf(browser);
  }
  EXPECT_TRUE(testsupport::FolderIsThere(Under("a\\b\\c\\New folder")));
  EXPECT_TRUE(testsupport::FolderIsThere(Under("a\\b\\c\\New folder (2)")));
  ASSERT_TRUE(SetWindowTextA(browser, Under("").substr(0, 3).c_str()));
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kit::kFolderUpCommand, 0)) << "a drive has no parent";
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONENABLED, kit::kFolderNewCommand, 0));
}

// The modal dialog, driven from a timer of its own thread while it runs.
struct DialogScript {
  std::string choose;  // the folder to set; "" leaves the initial one
  bool ok;
  // Filled in by `DriveDialog`, like the depth below; a depth still at -1 means the callback never
  // reached the dialog.
  std::string shownAtStart;
  int depthWhileOpen = -1;
  bool screenshot = false;
};
// A timer callback has no argument for data of its own, so the script is reached through this
// pointer, which is set only around the modal call.
DialogScript* g_script = nullptr;

// The timer belongs to no window, so the message loop of the modal dialog dispatches it, and this
// runs while `BrowseForFolder` has not yet returned.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA(nullptr, "Pick a folder");
  // Until the dialog is visible this does nothing and leaves the timer running for another try.
  if (!dialog || !IsWindowVisible(dialog)) return;
  // Stopped before any work, so the script is played once and no tick comes later, when `g_script`
  // is null.
  KillTimer(nullptr, timer);
  HWND browser = GetDlgItem(dialog, 100);
  g_script->shownAtStart = TextOf(browser);
  g_script->depthWhileOpen = KitTest_ModalDepth();
  if (g_script->screenshot) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testsupport::SaveWindowScreenshot(dialog, "kit-folder-browser");
  }
  if (!g_script->choose.empty()) SetWindowTextA(browser, g_script->choose.c_str());
  // Sends what a click on the button would send, which ends the dialog and lets the blocked call
  // return.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(g_script->ok ? IDOK : IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, g_script->ok ? IDOK : IDCANCEL)));
}

TEST_F(FolderBrowserTest, ModalDialogAnswersOkAndCancel) {
  struct Case {
    const char* what;
    DialogScript script;
    // The size the dialog is told, not that of the real buffer. With 4 the path does not fit, and
    // the answer must be false with an empty result even though OK was pressed.
    size_t cap;
    bool answer;
    std::string result;
  } cases[] = {
      {"OK on another folder", {Under("a\\d"), true, "", -1, true}, MAX_PATH, true, Under("a\\d")},
      {"OK on the initial folder", {"", true, "", -1, false}, MAX_PATH, true, Under("a\\b")},
      {"Cancel", {Under("e"), false, "", -1, false}, MAX_PATH, false, ""},
      {"a buffer too small", {"", true, "", -1, false}, 4, false, ""},
  };
  // By reference, because the callback writes its findings into the script that is checked
  // afterwards.
  for (Case& c : cases) {
    g_script = &c.script;
    ASSERT_NE(SetTimer(nullptr, 0, 50, DriveDialog), 0u);
    // Filled beforehand, so the rows that expect an empty result show that a refusal clears the
    // buffer.
    char buf[MAX_PATH] = "left over";
    const bool answer = kit::BrowseForFolder(parent_, "Pick a folder", Under("a\\b").c_str(), buf, c.cap);
    g_script = nullptr;
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_TRUE(SamePath(buf, c.result)) << c.what << ": " << buf;
    EXPECT_TRUE(SamePath(c.script.shownAtStart, Under("a\\b"))) << c.what << ": opened at the initial folder";
    EXPECT_EQ(c.script.depthWhileOpen, 1) << c.what << ": bracketed";
    EXPECT_EQ(KitTest_ModalDepth(), 0) << c.what;
  }
}

TEST_F(FolderBrowserTest, ScreenshotAndObjectCounts) {
  HWND browser = Make();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(SetWindowTextA(browser, Under("a\\b").c_str()));
  UpdateWindow(parent_);
  EXPECT_TRUE(testsupport::SaveWindowScreenshot(parent_, "kit-folder-browser-control"));
  // Removed first, so that only the controls made in the cycles can affect the counts.
  DestroyWindow(browser);
  auto cycle = [&] {
    HWND made = Make(kBrowserId + 1);
    if (!made || !SetWindowTextA(made, Under("a\\b\\c").c_str())) return false;
    ClickToolbarButton(GetDlgItem(made, kit::kFolderToolbarId), kit::kFolderUpCommand);
    UpdateWindow(parent_);
    DestroyWindow(made);
    return !IsWindow(made);
  };
  testsupport::GuiObjectCounts before, after;
  ASSERT_TRUE(testsupport::CountAroundCycles(cycle, 100, &before, &after));
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
