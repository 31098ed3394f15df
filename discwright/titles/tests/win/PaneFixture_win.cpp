/*
 * Runs a title list pane in a real window and records what it tells its owner. The pane's messages
 * arrive at the owner's window procedure, which copies the notifications and commands into a log
 * that tests read later. Pickers and menus are answered from values set beforehand, so no test
 * waits for a user. A test calls MakePane before any helper that reads rows, selects or presses
 * keys, since those use the pane directly.
 */
#include "PaneFixture.h"

#include <cstring>

namespace panetest {

namespace {

constexpr const char* kOwnerClass = "TitlesTest.RecordingOwner";

// Returns an empty list when there is no data object or it offers no file list in global memory.
std::vector<std::string> DroppedFiles(IDataObject* data) {
  std::vector<std::string> files;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (!data || data->GetData(&format, &medium) != S_OK) return files;
  HDROP drop = static_cast<HDROP>(medium.hGlobal);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char name[MAX_PATH] = {};
    DragQueryFileA(drop, i, name, MAX_PATH);
    files.push_back(name);
  }
  // The medium belongs to the caller after GetData, so it is released here once the names are
  // copied.
  ReleaseStgMedium(&medium);
  return files;
}

}  // namespace

RecordingOwner::RecordingOwner() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &RecordingOwner::Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kOwnerClass;
  // The class stays registered for the whole process. For later owners this call fails and the
  // window uses the class already there, so the result is not checked.
  RegisterClassA(&wc);
  hwnd_ = CreateWindowExA(0, kOwnerClass, "title list", WS_OVERLAPPEDWINDOW | WS_VISIBLE |
                          WS_CLIPCHILDREN, 20, 20, 560, 380, nullptr, nullptr,
                          GetModuleHandleA(nullptr), this);
}

RecordingOwner::~RecordingOwner() {
  if (hwnd_) DestroyWindow(hwnd_);
}

std::vector<int> RecordingOwner::TakeCodes() {
  std::vector<int> codes;
  // Commands in the log are not returned, but the clear below drops them too.
  for (const Received& r : log)
    if (r.message == titles::kPaneNotify) codes.push_back(static_cast<int>(r.wParam));
  log.clear();
  return codes;
}

LRESULT CALLBACK RecordingOwner::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // Ties the window to its object. Messages that come before this one find no object and go to
    // the default procedure.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<RecordingOwner*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self && (message == titles::kPaneNotify || message == WM_COMMAND)) {
    Received r{message, wParam, lParam, {}, {}, {}};
    if (message == titles::kPaneNotify &&
        (wParam == titles::kCodeOutputChanged || wParam == titles::kCodeOutputFolder) && lParam)
      r.text = reinterpret_cast<const char*>(lParam);
    if (message == WM_COMMAND && LOWORD(wParam) == titles::kCmdDrop && lParam) {
      // The file names are read while the message is being handled, so a test can look at them
      // after the drop is over.
      r.drop = *reinterpret_cast<const titles::DropRecord*>(lParam);
      r.files = DroppedFiles(r.drop.data);
    }
    self->log.push_back(r);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Shows nothing: it notes each item's id and state and at once returns the scripted choice.
// Separators are noted as id 0.
int ScriptedPickers::TrackMenu(HWND, HMENU menu, POINT) {
  ++menusShown;
  menuIds.clear();
  menuEnabled.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
    GetMenuItemInfoA(menu, i, TRUE, &info);
    menuIds.push_back((info.fType & MFT_SEPARATOR) ? 0 : static_cast<int>(info.wID));
    // A separator's state means nothing (some systems grey them).
    menuEnabled.push_back((info.fType & MFT_SEPARATOR) || !(info.fState & MFS_GRAYED));
  }
  return menuChoice;
}

void PaneTest::SetUp() {
  KitTest_Reset();
  // Done before a pane exists, so the pane works with the scratch settings from its creation on.
  KitTest_SetSettingsFolder(settings_.Path().c_str());
  ASSERT_NE(nullptr, owner_.Hwnd());
}

void PaneTest::TearDown() {
  // The pane goes first, while its owner window and the kit are still there; the owner is a member
  // and is destroyed after this.
  DestroyPane();
  EXPECT_EQ(0, KitTest_ModalDepth()) << "a modal bracket was left open";
  KitTest_Reset();
}

void PaneTest::MakePane(int width, int height, int rows) {
  DestroyPane();
  pane_ = new titles::TitleListPane(&pickers_);
  pane_->SetAppearance(kit::LanguageModule(), RGB(59, 81, 101));
  RECT r = {4, 4, 4 + width, 4 + height};
  // A failed ASSERT leaves only MakePane, not the test that called it. TearDown still deletes the
  // pane.
  ASSERT_TRUE(pane_->Create("Titles", WS_VISIBLE, r, owner_.Hwnd(), 1500));
  ASSERT_NE(nullptr, pane_->List());
  for (int i = 0; i < rows; ++i) ASSERT_EQ(i, pane_->InsertEntry(Entry(i)));
  // Forgets what creation and the inserts sent, so a test sees only the messages it causes.
  owner_.Clear();
}

void PaneTest::DestroyPane() {
  delete pane_;
  // Cleared so that TearDown can call this again after a test has already destroyed the pane.
  pane_ = nullptr;
}

TitleEntry PaneTest::Entry(int i, bool marked, bool checked) const {
  TitleEntry e;
  e.name = "Z:\\titles\\title" + std::to_string(i) + ".rsp";
  e.outputPath = "Z:\\out\\title" + std::to_string(i) + ".mpg";
  e.marked = marked ? 1 : 0;
  e.checkState = checked ? 1 : 0;
  // Differs for each i, so an entry can still be recognised after its row has moved.
  e.ownerValue = 100 + i;
  return e;
}

std::vector<std::string> PaneTest::Names() const {
  std::vector<std::string> names;
  for (int row = 0; row < pane_->GetRowCount(); ++row) {
    TitleEntry* e = pane_->GetEntry(row);
    names.push_back(e ? e->name.substr(e->name.rfind('\\') + 1) : "?");
  }
  return names;
}

std::vector<int> PaneTest::Selected() const {
  std::vector<int> rows;
  for (int row = 0; row < pane_->GetRowCount(); ++row)
    if (pane_->IsRowSelected(row)) rows.push_back(row);
  return rows;
}

void PaneTest::Select(const std::vector<int>& rows) {
  pane_->SelectOnly(-1);
  for (int row : rows) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Only the selected bit is in the mask, so the focused row is left as it is.
    SendMessageA(pane_->List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
}

int PaneTest::Image(int row) const {
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageA(pane_->List(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

void PaneTest::Key(UINT vk, bool ctrl, bool shift) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // The high bit, 0x80, marks a key as held down.
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  // Sent, not posted, so the key is handled while Ctrl and Shift are still set; both are released
  // before the posted messages are run.
  SendMessageA(pane_->List(), WM_KEYDOWN, vk, 1);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  // Posted commands (Shift+F11) arrive before the test looks.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace panetest
