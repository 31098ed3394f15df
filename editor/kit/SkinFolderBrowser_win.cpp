// The folder browser: a "Static" window subclassed as the parent of a flat toolbar (Up,
// New folder) and a tree view of the drives and their folders, filled as branches open.
// Its window text is the chosen folder: WM_SETTEXT opens the tree down to a folder and
// selects it (FALSE when there is no such folder), WM_GETTEXT reads the selected one.
// A new selection reaches the parent as the tree view's TVN_SELCHANGED, from the browser.
// BrowseForFolder shows one in a modal dialog with OK and Cancel.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "discwright/host/UiKit.h"
#include "editor/kit/SkinControl_win.h"
#include "editor/kit/SkinFolderBrowser_win.h"

namespace rskit {
namespace {

constexpr COLORREF kTextColour = RGB(226, 232, 238);
constexpr COLORREF kDimColour = RGB(120, 134, 148);
constexpr COLORREF kLineColour = RGB(104, 120, 136);
constexpr int kToolbarHeight = 26;
constexpr LPARAM kFilled = 1;  // a tree item's lParam once its folders are listed

bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The folder's parts: "C:\a\b" gives "C:", "a", "b". Both separators; empty parts go.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      // Leading, doubled and trailing separators add no part: "C:\a\\b/" also gives "C:", "a",
      // "b".
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no separator after it, so it is added here.
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The tree is the only record of the chosen folder: no path is stored, PathOf rebuilds it from the
// item texts. Branches are read from disk by Fill when first needed, and each item's lParam tells
// whether that has happened.
class FolderBrowser final : public SkinControl {
public:
  // Runs before Attach, so Hwnd() is still null and the parameter is used. Notifications the
  // children send now do not reach OnMessage either, which is why AddDrives sets the buttons
  // itself.
  explicit FolderBrowser(HWND hwnd) {
    // Dialog keys reach the toolbar and the tree.
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    RECT client;
    GetClientRect(hwnd, &client);
    // The CCS_ styles stop the toolbar from sizing and placing itself; WM_SIZE does that instead.
    toolbar_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TRANSPARENT |
                                   CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                               0, 0, client.right, kToolbarHeight, hwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kit::kFolderToolbarId)),
                               GetModuleHandleA(nullptr), nullptr);
    // TVS_SHOWSELALWAYS keeps the chosen folder marked while the focus is elsewhere. A window
    // lower than the toolbar gives the tree height 0, not a negative one.
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                TVS_NOHSCROLL | TVS_SHOWSELALWAYS,
                            0, kToolbarHeight, client.right, std::max(0L, client.bottom - kToolbarHeight), hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kit::kFolderTreeId)),
                            GetModuleHandleA(nullptr), nullptr);
    // Ready() reports this to NewFolderBrowser, which then gives up the object.
    if (!toolbar_ || !tree_) return;
    // The toolbar must know the structure's size before any button is added.
    SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[2] = {};
    const char* names[2] = {"Up", "New folder"};
    const int ids[2] = {kit::kFolderUpCommand, kit::kFolderNewCommand};
    for (int i = 0; i < 2; ++i) {
      buttons[i].iBitmap = I_IMAGENONE;
      buttons[i].idCommand = ids[i];
      // Both buttons start disabled; UpdateButtons enables them according to the selection.
      buttons[i].fsState = 0;
      buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
      buttons[i].iString = reinterpret_cast<INT_PTR>(names[i]);
    }
    SendMessageA(toolbar_, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons));
    TreeView_SetBkColor(tree_, kPageColour);
    TreeView_SetTextColor(tree_, kTextColour);
    TreeView_SetLineColor(tree_, kLineColour);
    AddDrives();
  }

  bool Ready() const { return toolbar_ && tree_; }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(Hwnd(), &client);
    FillWithPage(dc, client);
  }

  // The selected folder's path ("" when none).
  std::string Selected() const {
    // The text is read from the tree on each call, so it follows the selection without any
    // bookkeeping.
    HTREEITEM item = TreeView_GetSelection(tree_);
    return item ? PathOf(item) : std::string();
  }

  // Walks down one part at a time. For "C:\a\b" it finds the drive "C:", lists it, finds "a",
  // lists that and finds "b". If a part is missing the selection stays as it was, though the
  // branches listed on the way remain listed.
  bool Select(const std::string& path) {
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) return false;
    HTREEITEM item = Child(TVI_ROOT, parts[0]);
    for (size_t i = 1; item && i < parts.size(); ++i) {
      // Child sees only items already in the tree, so the branch has to be listed first.
      Fill(item);
      item = Child(item, parts[i]);
    }
    if (!item) return false;
    // A change of selection made here also raises TVN_SELCHANGED, so the parent hears of it as of
    // a click.
    TreeView_SelectItem(tree_, item);
    TreeView_EnsureVisible(tree_, item);
    return true;
  }

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_SETTEXT:
        // The message is not passed on, so the Static never holds a text of its own.
        result = lParam && Select(reinterpret_cast<const char*>(lParam)) ? TRUE : FALSE;
        return true;
      case WM_GETTEXTLENGTH:
        result = static_cast<LRESULT>(Selected().size());
        return true;
      case WM_GETTEXT: {
        const std::string path = Selected();
        char* buf = reinterpret_cast<char*>(lParam);
        // Also keeps the subtraction below from wrapping round when wParam is 0.
        if (!buf || wParam == 0) {
          result = 0;
          return true;
        }
        // wParam counts the terminating null. With "C:\Users" and room for 5, four characters and
        // the null are copied and the answer is 4.
        const size_t n = std::min(path.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buf, path.data(), n);
        buf[n] = '\0';
        result = static_cast<LRESULT>(n);
        return true;
      }
      case WM_SIZE: {
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        MoveWindow(toolbar_, 0, 0, width, kToolbarHeight, TRUE);
        MoveWindow(tree_, 0, kToolbarHeight, width, std::max(0, height - kToolbarHeight), TRUE);
        result = 0;
        return true;
      }
      case WM_SETFOCUS:
        // The browser keeps no focus itself; the keyboard belongs to the tree.
        SetFocus(tree_);
        result = 0;
        return true;
      case WM_ENABLE:
        EnableWindow(tree_, static_cast<BOOL>(wParam));
        EnableWindow(toolbar_, static_cast<BOOL>(wParam));
        // False lets the control's class handle the change as well.
        return false;
      case WM_ERASEBKGND: {  // the transparent toolbar's background, and ours
        RECT box;
        // Only the part being repainted is filled, whether the dc is ours or the toolbar's.
        GetClipBox(reinterpret_cast<HDC>(wParam), &box);
        FillWithPage(reinterpret_cast<HDC>(wParam), box);
        result = 1;
        return true;
      }
      case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == toolbar_) {
          if (LOWORD(wParam) == kit::kFolderUpCommand) Up();
          if (LOWORD(wParam) == kit::kFolderNewCommand) NewFolder();
          result = 0;
          return true;
        }
        return false;
      case WM_NOTIFY:
        return OnNotify(reinterpret_cast<NMHDR*>(lParam), result);
      default:
        return false;
    }
  }

private:
  // Handles three notifications: a branch about to open, a new selection, and the toolbar's custom
  // drawing. The rest go on to the control's class.
  bool OnNotify(NMHDR* header, LRESULT& result) {
    if (!header) return false;
    if (header->hwndFrom == tree_ && header->code == TVN_ITEMEXPANDINGA) {
      auto* change = reinterpret_cast<NMTREEVIEWA*>(header);
      // This comes before the branch opens, so its folders are in place in time. Closing a branch
      // lists nothing, and the FALSE below lets the tree carry on.
      if (change->action & TVE_EXPAND) Fill(change->itemNew.hItem);
      result = FALSE;
      return true;
    }
    if (header->hwndFrom == tree_ && header->code == TVN_SELCHANGEDA) {
      UpdateButtons();
      // Told to our parent as the tree tells us, from the browser.
      NMTREEVIEWA told = *reinterpret_cast<NMTREEVIEWA*>(header);
      // Only the copy's header changes: the parent sees the browser's handle and control id, while
      // the item data stays the tree's.
      told.hdr.hwndFrom = Hwnd();
      told.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Hwnd()));
      HWND parent = GetParent(Hwnd());
      if (parent) SendMessageA(parent, WM_NOTIFY, told.hdr.idFrom, reinterpret_cast<LPARAM>(&told));
      result = 0;
      return true;
    }
    if (header->hwndFrom == toolbar_ && header->code == NM_CUSTOMDRAW) {
      auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the toolbar would not send the per-button stage where the text
        // colour is set.
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // For a toolbar, dwItemSpec is the button's command id.
        const bool enabled = SendMessageA(toolbar_, TB_ISBUTTONENABLED, draw->nmcd.dwItemSpec, 0) != 0;
        draw->clrText = enabled ? kTextColour : kDimColour;
        result = CDRF_DODEFAULT;
      } else {
        result = CDRF_DODEFAULT;
      }
      return true;
    }
    return false;
  }

  void AddDrives() {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      // Bit 0 stands for A:, so a mask of 0x0C lists C: and D:.
      if (!(drives & (1u << i))) continue;
      const char root[4] = {static_cast<char>('A' + i), ':', '\\', '\0'};
      const UINT type = GetDriveTypeA(root);
      if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) continue;
      // GetDriveTypeA wants "C:\", but the item is named "C:", the form SplitPath yields, so that
      // Select can match it. PathOf puts the backslash back.
      const std::string name(root, 2);
      Insert(TVI_ROOT, name);
    }
    UpdateButtons();
  }

  HTREEITEM Insert(HTREEITEM parent, const std::string& name) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    // Items stay in the order of the calls, so Fill sorts the names beforehand.
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(name.c_str());
    // Shows the expand button without reading the disk; Fill corrects it when it finds no folders.
    insert.item.cChildren = 1;  // until it is opened
    insert.item.lParam = 0;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  std::string TextOf(HTREEITEM item) const {
    char text[MAX_PATH] = "";
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
  }

  LPARAM ParamOf(HTREEITEM item) const {
    TVITEMA tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.lParam;
  }

  // "C:\" for a drive, "C:\a\b" below it.
  std::string PathOf(HTREEITEM item) const {
    std::vector<std::string> parts;
    // Collected from the item upwards, so "b", "a", "C:" are joined in reverse below.
    for (HTREEITEM at = item; at; at = TreeView_GetParent(tree_, at)) parts.push_back(TextOf(at));
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      if (!path.empty() && path.back() != '\\') path += '\\';
      path += *it;
      // The drive gets its backslash at once, since "C:" alone would mean the current folder of
      // that drive. The test above then adds no second one before "a".
      if (it == parts.rbegin()) path += '\\';
    }
    return path;
  }

  HTREEITEM Child(HTREEITEM parent, const std::string& name) const {
    for (HTREEITEM at = parent == TVI_ROOT ? TreeView_GetRoot(tree_) : TreeView_GetChild(tree_, parent); at;
         at = TreeView_GetNextSibling(tree_, at))
      if (SameName(TextOf(at), name)) return at;
    return nullptr;
  }

  // Lists the folders of an item once; an item without any loses its button.
  void Fill(HTREEITEM item) {
    // The mark makes repeated calls cheap and prevents duplicate items; Refill clears it to force
    // a new reading.
    if (!item || ParamOf(item) == kFilled) return;
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const std::string folder = PathOf(item);
    HANDLE find = FindFirstFileA((folder + (folder.back() == '\\' ? "*" : "\\*")).c_str(), &found);
    // A folder that cannot be read counts as one without folders: it is marked as listed and loses
    // its button.
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // These entries would make every branch contain itself and its parent without end.
        if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
        names.push_back(found.cFileName);
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
    for (const std::string& name : names) Insert(item, name);
    TVITEMA tv = {};
    tv.mask = TVIF_PARAM | TVIF_CHILDREN;
    tv.hItem = item;
    tv.lParam = kFilled;
    tv.cChildren = names.empty() ? 0 : 1;
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  }

  // Lists an item's folders again (after one was made).
  void Refill(HTREEITEM item) {
    while (HTREEITEM child = TreeView_GetChild(tree_, item)) TreeView_DeleteItem(tree_, child);
    // Fill would return at once if the mark were left. The deleted items lose their own branches
    // too, which are read again when next opened.
    TVITEMA tv = {};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = 0;
    SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    Fill(item);
  }

  void UpdateButtons() {
    HTREEITEM item = TreeView_GetSelection(tree_);
    // Up needs a parent item, so it is off for a drive; New folder needs only a selection.
    SendMessageA(toolbar_, TB_ENABLEBUTTON, kit::kFolderUpCommand,
                 MAKELPARAM(item && TreeView_GetParent(tree_, item) ? TRUE : FALSE, 0));
    SendMessageA(toolbar_, TB_ENABLEBUTTON, kit::kFolderNewCommand, MAKELPARAM(item ? TRUE : FALSE, 0));
  }

  void Up() {
    HTREEITEM item = TreeView_GetSelection(tree_);
    HTREEITEM parent = item ? TreeView_GetParent(tree_, item) : nullptr;
    // The resulting TVN_SELCHANGED updates the buttons and tells the parent.
    if (parent) TreeView_SelectItem(tree_, parent);
  }

  // "New folder", or "New folder (2)" and on, in the selected folder; selected.
  void NewFolder() {
    HTREEITEM item = TreeView_GetSelection(tree_);
    if (!item) return;
    std::string base = PathOf(item);
    if (base.back() != '\\') base += '\\';
    for (int n = 1; n < 1000; ++n) {
      const std::string name = n == 1 ? "New folder" : "New folder (" + std::to_string(n) + ")";
      // A file of that name blocks it as well as a folder. With "New folder" and "New folder (2)"
      // present, the third round makes "New folder (3)".
      if (GetFileAttributesA((base + name).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      // On failure the tree and the selection stay as they were.
      if (!CreateDirectoryA((base + name).c_str(), nullptr)) return;
      // The new folder must be in the tree before Child can find it to select it.
      Refill(item);
      TreeView_Expand(tree_, item, TVE_EXPAND);
      if (HTREEITEM made = Child(item, name)) TreeView_SelectItem(tree_, made);
      return;
    }
  }

  // Both are child windows of the browser and are destroyed with it, so there is no destructor for
  // them.
  HWND toolbar_ = nullptr;
  HWND tree_ = nullptr;
};

}  // namespace

SkinControl* NewFolderBrowser(HWND hwnd, HMODULE) {
  auto* browser = new FolderBrowser(hwnd);
  if (!browser->Ready()) {
    delete browser;
    return nullptr;
  }
  return browser;
}

}  // namespace rskit

// ---------------------------------------------------------------------------------------
// The modal folder dialog.
namespace {

constexpr int kBrowserId = 100;
constexpr int kDialogWidth = 320, kDialogHeight = 330;

// Lives on BrowseForFolder's stack while the dialog runs; the dialog reaches it through DWLP_USER.
// The two strings are the caller's.
struct BrowseState {
  const char* title;
  const char* initial;
  std::string chosen;
  HBRUSH page = nullptr;  // the dialog's background
  intptr_t cookie = 0;
  // True between ModalBegin and ModalEnd, so that the two stay paired.
  bool bracketed = false;
};

void PlaceControls(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  // In a client area of 300 by 290 the browser ends at y 248 and the buttons start at 256; OK
  // spans x 178 to 232 and Cancel 238 to 292.
  MoveWindow(GetDlgItem(dialog, kBrowserId), 8, 8, client.right - 16, client.bottom - 50, TRUE);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), client.right - 62, client.bottom - 34, 54, 24, TRUE);
  MoveWindow(GetDlgItem(dialog, IDOK), client.right - 122, client.bottom - 34, 54, 24, TRUE);
}

INT_PTR CALLBACK BrowseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, hence the tests below.
  auto* state = reinterpret_cast<BrowseState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<BrowseState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, state->title ? state->title : "Choose a folder");
      SetWindowPos(dialog, nullptr, 0, 0, kDialogWidth, kDialogHeight, SWP_NOMOVE | SWP_NOZORDER);
      // A placeholder size; PlaceControls gives the real one once all three controls exist.
      const RECT none = {0, 0, 10, 10};
      HWND browser = kit::CreateSkinControl(kit::SkinKind::FolderBrowser, WS_VISIBLE | WS_TABSTOP, none, dialog,
                                            kBrowserId, nullptr);
      HWND ok = kit::CreateSkinControl(kit::SkinKind::ImageButton, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none,
                                       dialog, IDOK, nullptr);
      HWND cancel = kit::CreateSkinControl(kit::SkinKind::ImageButton, WS_VISIBLE | WS_TABSTOP, none, dialog,
                                           IDCANCEL, nullptr);
      if (!browser || !ok || !cancel) {
        // Any answer but IDOK counts as no choice, and as ModalBegin has not run, WM_DESTROY skips
        // ModalEnd.
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetWindowTextA(ok, "OK");
      SetWindowTextA(cancel, "Cancel");
      // Goes through WM_SETTEXT to Select; when the folder is not found the dialog still opens.
      if (state->initial && state->initial[0]) SetWindowTextA(browser, state->initial);
      PlaceControls(dialog);
      state->cookie = kit::ModalBegin(dialog);
      state->bracketed = true;
      SetFocus(browser);
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose it.
      return FALSE;
    }
    case WM_SIZE:
      PlaceControls(dialog);
      return TRUE;
    case WM_CTLCOLORDLG:
      // This message takes the brush as the direct return value. The brush still belongs to
      // BrowseForFolder.
      return state ? reinterpret_cast<INT_PTR>(state->page) : FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && state) {
        char path[MAX_PATH] = "";
        GetWindowTextA(GetDlgItem(dialog, kBrowserId), path, sizeof path);
        if (!path[0]) return TRUE;  // nothing chosen yet
        state->chosen = path;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Esc and the caption's close button arrive here too.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state && state->bracketed) {
        state->bracketed = false;
        kit::ModalEnd(dialog, state->cookie);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

namespace kit {

bool BrowseForFolder(HWND owner, const char* title, const char* initial, char* buf, size_t cap) {
  // Emptied first, so that every later failure leaves an empty string.
  if (buf && cap) buf[0] = '\0';
  if (!buf || cap == 0) return false;
  // An empty in-memory template: the controls are made in WM_INITDIALOG.
  struct {
    DLGTEMPLATE dialog;
    // These three words must follow the template; zeros mean no menu, the standard dialog class
    // and no caption.
    WORD menu, windowClass, caption;
  } blank = {};
  blank.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;
  BrowseState state{title, initial, {}};
  state.page = CreateSolidBrush(rskit::kPageColour);
  const INT_PTR answer = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &blank.dialog, owner, BrowseProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // Only now, since the dialog paints with the brush until the call above returns.
  if (state.page) DeleteObject(state.page);
  // A path too long for the buffer is refused rather than cut, as a cut one could name another
  // folder. "C:\Users" has 8 characters and needs a cap of at least 9.
  if (answer != IDOK || state.chosen.empty() || state.chosen.size() >= cap) return false;
  std::memcpy(buf, state.chosen.c_str(), state.chosen.size() + 1);
  return true;
}

}  // namespace kit
