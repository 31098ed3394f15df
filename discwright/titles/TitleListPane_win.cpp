/*
 * Builds the toolbar, tooltips and skinned list when the pane's window is created, then turns
 * clicks, keys, menu choices and file drops into row edits or messages to the parent. The item
 * data of a row points to a heap TitleEntry the pane owns, so InsertEntry, GetEntry and
 * ReleaseEntry keep list and entries in step. Toolbar and menu commands meet in RunCommand while
 * keys go through OnKey, and the Plan functions work out removals, moves and enabled states from
 * row numbers before anything changes. currentRow_ follows insertions and deletions through the
 * list's notifications. SetAppearance must come before Create, and OnDestroy frees the entries
 * while the list window still exists.
 */
#include "discwright/titles/TitleListPane.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "discwright/controls/KeyedTextFile.h"
#include "discwright/controls/SettingsFile.h"
#include "discwright/host/UiKit.h"
#include "discwright/profile/AuthoringConfig.h"

namespace titles {
namespace {

constexpr const char* kPaneClass = "DiscWright.TitleListPane";
constexpr const char* kLayoutFile = "TitlePane.cfg";
constexpr const char* kLayoutSection = "TitlePane";
constexpr const char* kHelpTopic = "title_list";
constexpr COLORREF kToolbarMask = RGB(59, 81, 101);
// Background behind the row texts; the area of the list without text takes listBackground_
// instead.
constexpr COLORREF kRowTextBack = RGB(109, 113, 138);

// Images of the language module.
constexpr int kToolbarBitmap = 108, kToolbarHotBitmap = 109, kToolbarDisabledBitmap = 3018;
constexpr int kRowImagesBitmap = 110, kRowStatesBitmap = 111;
constexpr int kBarHorizontal = 3011, kBarVertical = 3012, kHeaderImage = 3016, kCornerImage = 1086;

// Texts of the language module.
constexpr int kTextNameColumn = 43369, kTextOutputColumn = 43370;
constexpr int kTextFontFace = 46002, kTextFontHeight = 46003;

// The toolbar: {command, image, style, tooltip text}; a separator has no command.
struct ToolbarRow {
  int command, image;
  BYTE style;
  int tip;
};
// The image numbers index all three toolbar bitmaps, so a new button needs its picture at the same
// place in each. The size 14 is repeated in CreateToolbar, in the button array, its loop and the
// TB_ADDBUTTONSA count, and has to change with this table.
const ToolbarRow kToolbar[14] = {
    {kCmdAdd, 0, BTNS_BUTTON, 46010},
    {kCmdOpenList, 1, BTNS_BUTTON, 46011},
    {kCmdSaveList, 2, BTNS_BUTTON, 46012},
    {0, 0, BTNS_SEP, 0},
    {kCmdRemove, 3, BTNS_BUTTON, 46013},
    {kCmdMoveUp, 4, BTNS_BUTTON, 46014},
    {kCmdMoveDown, 5, BTNS_BUTTON, 46015},
    {0, 0, BTNS_SEP, 0},
    {kCmdOutputFile, 6, BTNS_BUTTON, 46016},
    {kCmdSetOutputFormat, 7, BTNS_BUTTON, 46017},
    {kCmdWriteNow, 8, BTNS_BUTTON, 46018},
    {kCmdConvertChecked, 9, BTNS_BUTTON, 46019},
    {kCmdApplyPending, 10, BTNS_BUTTON, 46020},
    {kCmdRemoveAll, 11, BTNS_BUTTON, 46021},
};
// Two spacers and twelve buttons take 2 * 12 + 12 * 22 = 288 pixels, which leaves 2 of the
// toolbar's 290. A further button needs a wider toolbar here, in CreateList and in OnSize.
constexpr int kSpacerWidth = 12;
constexpr int kToolbarButtonWidth = 22, kToolbarButtonHeight = 22;

// The shared font: made by the first pane, released with the last.
HFONT g_font = nullptr;
// Counts the holders of g_font. There is no lock, so panes have to be created and destroyed on one
// thread.
int g_panes = 0;

// Adds a holder even when the font cannot be made; the result is then null and the callers fall
// back to the control's own font. Face and height come from the language texts, so they are read
// only when the first holder arrives.
HFONT AcquireFont() {
  if (g_panes++ == 0 && !g_font) {
    char face[LF_FACESIZE] = {}, height[16] = {};
    kit::Text(kTextFontFace, face, sizeof face);
    kit::Text(kTextFontHeight, height, sizeof height);
    LOGFONTA lf = {};
    // A negative height asks GDI for the character height rather than the cell height. A text of
    // "13" gives -13; an empty or non-numeric text gives 0, which the next line turns into -11.
    lf.lfHeight = -std::atoi(height);
    if (lf.lfHeight == 0) lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face[0] ? face : "Tahoma", LF_FACESIZE);
    g_font = CreateFontIndirectA(&lf);
  }
  return g_font;
}

void ReleaseFont() {
  if (g_panes > 0 && --g_panes == 0 && g_font) {
    DeleteObject(g_font);
    g_font = nullptr;
  }
}

// Returns null only when the image list itself cannot be made. A missing module or bitmap gives an
// empty list, so the caller still has a handle to attach and later destroy. Pixels in the mask
// colour become transparent.
HIMAGELIST ImagesFromBitmap(HMODULE module, int bitmapId, int cx, int cy, UINT flags,
                            int initial, COLORREF mask) {
  HIMAGELIST list = ImageList_Create(cx, cy, flags, initial, 1);
  if (!list) return nullptr;
  HBITMAP bitmap = module ? LoadBitmapA(module, MAKEINTRESOURCEA(bitmapId)) : nullptr;
  if (bitmap) {
    ImageList_AddMasked(list, bitmap, mask);
    // The image list keeps its own copy of the pixels, so the bitmap is finished with here.
    DeleteObject(bitmap);
  }
  return list;
}

// cap counts the terminating null, so a cap of 64 yields at most 63 characters. The string is
// filled with nulls first and then shortened to the first one, which gives an empty result when
// nothing was written.
std::string TextOf(int id, size_t cap) {
  std::string text(cap, '\0');
  kit::Text(id, &text[0], cap);
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

// ---- pickers: the system's dialogs

bool PanePickers::ChooseOutputFile(HWND owner, const std::string& initialPath,
                                   const std::string& initialFolder, const std::string& filter,
                                   const std::string& extension, std::string* chosen) {
  // The dialog reads its starting name from this buffer and writes the choice back into it. A
  // longer initial path is cut to 259 characters and still terminated.
  char file[MAX_PATH] = {};
  lstrcpynA(file, initialPath.c_str(), MAX_PATH);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // The filter is a run of null-separated pairs, so the string must carry its embedded nulls;
  // c_str() adds the last one.
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = 0x1006;  // overwrite prompt, hide read-only, file must exist
  // Cancelling and a dialog error look the same to the caller, and *chosen is left as it was.
  if (!GetSaveFileNameA(&ofn)) return false;
  *chosen = file;
  return true;
}

bool PanePickers::ChooseFolder(HWND owner, std::string* folder) {
  char path[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = path;
  // The new dialog style needs COM initialised on this thread as a single-threaded apartment,
  // which OleInitialize does.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (!chosen) return false;
  // Fails for an item that has no file system path; the folder then counts as not chosen. The item
  // list belongs to the caller and is freed either way.
  bool ok = SHGetPathFromIDListA(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (ok) *folder = path;
  return ok;
}

// With TPM_RETURNCMD the choice is the return value and no WM_COMMAND is sent, so OpenContextMenu
// can check it before running it. A dismissed menu gives 0.
int PanePickers::TrackMenu(HWND owner, HMENU menu, POINT screen) {
  return static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         screen.x, screen.y, 0, owner, nullptr));
}

// ---- the drop target

class TitleListPane::DropTargetImpl : public IDropTarget {
public:
  explicit DropTargetImpl(TitleListPane* pane) : pane_(pane) {}
  virtual ~DropTargetImpl() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The pane owns the object; OLE's references only keep the count.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The first reference stands for the pane, so the count never drops below 1 and the object never
  // deletes itself. With one OLE reference it goes 2, then 1, and a further Release still answers
  // 1.
  ULONG STDMETHODCALLTYPE Release() override { return refs_ > 1 ? --refs_ : 1; }

  // The answer about the data is kept in accept_ because DragOver is given no data object.
  // Effect() looks at the busy flag anew on each call, so a job that starts during the drag turns
  // the cursor to "no drop".
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    accept_ = data && HoldsFiles(data);
    if (effect) *effect = Effect();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    if (effect) *effect = Effect();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    accept_ = false;
    return S_OK;
  }
  // Asks the data again instead of relying on DragEnter, so the method also works when called
  // alone. The effect is reported before the parent is told, and the record holds a copy, so a
  // parent that changes record.effect does not change what the drag source sees.
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    accept_ = data && HoldsFiles(data);
    DWORD result = Effect();
    if (effect) *effect = result;
    if (result == DROPEFFECT_NONE || !pane_->Hwnd()) return S_OK;
    POINT client = {point.x, point.y};
    // OLE gives screen coordinates, while the record carries coordinates of the pane's client
    // area.
    ScreenToClient(pane_->Hwnd(), &client);
    // The record lives on the stack and data is borrowed from OLE. A receiver that needs either
    // after its WM_COMMAND handler returns must copy it or add a reference.
    DropRecord record;
    record.data = data;
    record.effect = result;
    record.x = client.x;
    record.y = client.y;
    HWND parent = GetParent(pane_->Hwnd());
    if (parent)
      SendMessageA(parent, WM_COMMAND, MAKEWPARAM(kCmdDrop, 0), reinterpret_cast<LPARAM>(&record));
    accept_ = false;
    return S_OK;
  }

private:
  static bool HoldsFiles(IDataObject* data) {
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Compared with S_OK exactly, because SUCCEEDED would also take S_FALSE for a yes.
    return data->QueryGetData(&format) == S_OK;
  }
  // Files are copied in; nothing is taken while the owner is busy (a job runs).
  DWORD Effect() const { return accept_ && !pane_->Busy() ? DROPEFFECT_COPY : DROPEFFECT_NONE; }

  TitleListPane* pane_;
  ULONG refs_ = 1;
  bool accept_ = false;
};

// ---- the pane

TitleListPane::TitleListPane(PanePickers* pickers)
    : pickers_(pickers ? pickers : &ownPickers_), drop_(new DropTargetImpl(this)) {}

// The window goes first: OnDestroy revokes the drop target, and deleting drop_ before that would
// leave OLE with a dangling pointer. Doing it here, and not in the base destructor, also lets the
// call still reach this class's OnDestroy.
TitleListPane::~TitleListPane() {
  if (Hwnd()) Destroy();
  delete drop_;
}

IDropTarget* TitleListPane::DropTarget() { return drop_; }

// Only stores the values. They are used while the child windows are built, so a later call does
// not change a pane that already exists.
void TitleListPane::SetAppearance(HMODULE resourceModule, COLORREF listBackground) {
  resourceModule_ = resourceModule;
  listBackground_ = listBackground;
  appearanceSet_ = true;
}

bool TitleListPane::Create(const char* text, DWORD style, const RECT& rect, HWND parent, int id) {
  if (!dw::RegisterWindowClass(kPaneClass, 0, LoadCursor(nullptr, IDC_ARROW))) return false;
  // WS_CLIPCHILDREN keeps the background fill in OnPaint from drawing over the toolbar and the
  // list.
  return dw::Window::Create(kPaneClass, text, style | WS_CHILD | WS_CLIPCHILDREN, 0, rect, parent,
                            static_cast<UINT_PTR>(id));
}

std::string TitleListPane::LayoutFilePath() {
  char path[MAX_PATH] = {};
  return kit::SettingsFilePath(kLayoutFile, path, sizeof path) ? std::string(path) : std::string();
}

// The font is taken before CreateList, which hands g_font to the list, and the toolbar comes first
// because CreateList also places it. A toolbar, list or drop registration that fails does not stop
// the creation; the other methods therefore test toolbar_ and List() before use.
bool TitleListPane::OnCreate(const CREATESTRUCTA&) {
  if (!appearanceSet_) return false;
  CreateToolbar();
  AcquireFont();
  CreateList();
  list_.SetKeyHook([this](UINT vk) { return OnKey(vk); });
  // Registration needs OleInitialize on this thread. The result is kept so that OnDestroy revokes
  // only what was registered.
  dropRegistered_ = SUCCEEDED(RegisterDragDrop(Hwnd(), drop_));
  UpdateCommandStates();
  return true;
}

void TitleListPane::CreateToolbar() {
  HWND pane = Hwnd();
  // The CCS flags stop the control from sizing and docking itself to the parent; its place is set
  // by CreateList and OnSize alone.
  toolbar_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", 0x50000002 | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                             CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN, 0, 0, 290, 23,
                             pane, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbarId)),
                             dw::FrameworkModule(), nullptr);
  if (!toolbar_) return;
  // The control has to know the structure's size before any button is added.
  SendMessageA(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const int bitmaps[3] = {kToolbarBitmap, kToolbarHotBitmap, kToolbarDisabledBitmap};
  for (int i = 0; i < 3; ++i)
    toolbarImages_[i] = ImagesFromBitmap(resourceModule_, bitmaps[i], 16, 15, 0xFF, 12, kToolbarMask);
  // The toolbar does not take ownership of the three image lists; OnDestroy destroys them.
  SendMessageA(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages_[0]));
  SendMessageA(toolbar_, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages_[1]));
  SendMessageA(toolbar_, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(toolbarImages_[2]));
  // Twelve buttons and two spacers must fit the toolbar's 290 pixels: 22 pixels a button
  // (the 16-pixel image with 3 on each side), not the control's default 23.
  SendMessageA(toolbar_, TB_SETPADDING, 0, MAKELPARAM(kToolbarButtonWidth - 16, kToolbarButtonHeight - 15));
  SendMessageA(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(kToolbarButtonWidth, kToolbarButtonHeight));

  tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                             toolbar_, nullptr, dw::FrameworkModule(), nullptr);
  if (tooltip_) SendMessageA(tooltip_, TTM_ACTIVATE, TRUE, 0);

  TBBUTTON buttons[14] = {};
  for (int i = 0; i < 14; ++i) {
    const ToolbarRow& row = kToolbar[i];
    // For a separator this field is the width in pixels, not an image number.
    buttons[i].iBitmap = row.style == BTNS_SEP ? kSpacerWidth : row.image;
    buttons[i].idCommand = row.command;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = row.style;
  }
  SendMessageA(toolbar_, TB_ADDBUTTONSA, 14, reinterpret_cast<LPARAM>(buttons));
  // Runs after the buttons are added, because the rectangles are asked of the finished toolbar.
  // They are relative to the toolbar, whose width stays 290, so moving it in OnSize does not make
  // them stale.
  for (const ToolbarRow& row : kToolbar) {
    if (!row.command || !row.tip || !tooltip_) continue;
    int index = static_cast<int>(SendMessageA(toolbar_, TB_COMMANDTOINDEX, row.command, 0));
    RECT r = {};
    SendMessageA(toolbar_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    std::string tip = TextOf(row.tip, 64);  // cut to 63 characters
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    // The tooltip subclasses the toolbar to see its mouse messages, so nothing has to be relayed
    // by hand.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = toolbar_;
    tool.uId = static_cast<UINT_PTR>(row.command);
    tool.rect = r;
    tool.lpszText = const_cast<char*>(tip.c_str());
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (tooltip_) SendMessageA(toolbar_, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip_), 0);
}

// Sets up the control through its raw handle and gives it to the wrapper only at the end, with
// columns and images in place. The skin images, font and resource module are passed to the wrapper
// before that.
void TitleListPane::CreateList() {
  RECT c;
  GetClientRect(Hwnd(), &c);
  if (toolbar_)
    SetWindowPos(toolbar_, nullptr, c.right - 290, 2, 290, 23, SWP_NOZORDER | SWP_NOACTIVATE);
  list_.SetResourceModule(resourceModule_);
  list_.SetSkinImages(kBarHorizontal, kBarVertical, kHeaderImage, kCornerImage);
  list_.SetFont(g_font);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", 0x50808009, 0, 25, c.right,
                              c.bottom > 25 ? c.bottom - 25 : 0, Hwnd(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                              dw::FrameworkModule(), nullptr);
  if (!list) return;
  // Has to come before the state images are set: turning on check boxes makes the control install
  // its own state list, which would otherwise displace rowStates_.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x25, 0x25);
  SendMessageA(list, LVM_SETBKCOLOR, 0, listBackground_);
  SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, kRowTextBack);
  if (g_font) SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);

  int widths[2];
  // A saved width wins over the default, so it is read before the columns are inserted.
  ReadLayout(&widths[0], &widths[1]);
  const int heads[2] = {kTextNameColumn, kTextOutputColumn};
  for (int i = 0; i < 2; ++i) {
    std::string head = TextOf(heads[i], 128);
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = widths[i];
    column.pszText = const_cast<char*>(head.c_str());
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  // The image height of 20 also sets the height of the rows. Image 0 is an ordinary row, 1 the
  // current row and 2 a row inserted as marked.
  rowImages_ = ImagesFromBitmap(resourceModule_, kRowImagesBitmap, 16, 20, ILC_COLOR24 | ILC_MASK,
                                5, RGB(255, 255, 255));
  // State images are counted from 1: the first picture is the unchecked box, the second the
  // checked one, as GetCheck and InsertEntry expect.
  rowStates_ = ImagesFromBitmap(resourceModule_, kRowStatesBitmap, 20, 20, ILC_COLOR24 | ILC_MASK,
                                2, RGB(255, 255, 255));
  // The list (made without LVS_SHAREIMAGELISTS) owns both lists from here on and destroys
  // them with itself. Its check boxes came with a state list of its own: the one replaced
  // is handed back, and is ours to destroy.
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowImages_));
  auto replaced = reinterpret_cast<HIMAGELIST>(
      SendMessageA(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(rowStates_)));
  if (replaced && replaced != rowStates_) ImageList_Destroy(replaced);
  list_.Wrap(list);
}

void TitleListPane::ReadLayout(int* nameWidth, int* outputWidth) const {
  *nameWidth = kDefaultNameWidth;
  *outputWidth = kDefaultOutputWidth;
  std::string path = LayoutFilePath();
  KeyedTextFile file;
  if (path.empty() || !file.OpenForRead(path.c_str())) return;
  file.FindSection(kLayoutSection);
  int64_t v = 0;
  // Each width falls back by itself. A NameWidth of 5000 is out of range and keeps 215, while a
  // valid OutputWidth in the same file is still used.
  if (file.FindInt("NameWidth", 0, 4096, &v)) *nameWidth = static_cast<int>(v);
  if (file.FindInt("OutputWidth", 0, 4096, &v)) *outputWidth = static_cast<int>(v);
}

// Asks the live list for its column widths, so it must run before the list window is destroyed. A
// failed write is not reported.
void TitleListPane::WriteLayout() {
  std::string path = LayoutFilePath();
  if (path.empty() || !List()) return;
  KeyedTextFile file;
  if (!file.OpenForWrite(path.c_str())) return;
  file.WriteSection(kLayoutSection);
  file.WriteInt("NameWidth", SendMessageA(List(), LVM_GETCOLUMNWIDTH, 0, 0));
  file.WriteInt("OutputWidth", SendMessageA(List(), LVM_GETCOLUMNWIDTH, 1, 0));
  file.Close();
}

// Drops are cut off first, so none can arrive at a half-dismantled pane. The layout is saved while
// the columns exist, the entries are freed before the items that point to them, and the key hook
// is removed before the list window goes.
void TitleListPane::OnDestroy() {
  if (dropRegistered_) RevokeDragDrop(Hwnd());
  dropRegistered_ = false;
  if (List()) {
    WriteLayout();
    for (int row = GetRowCount() - 1; row >= 0; --row) ReleaseEntry(row);
    list_.DeleteAllItems();
    Notify(kCodeRemoved, 0);
    list_.SetKeyHook(nullptr);
    DestroyWindow(List());
  }
  for (HIMAGELIST& images : toolbarImages_) {
    if (images) ImageList_Destroy(images);
    images = nullptr;
  }
  // The row images went with the list that owned them.
  rowImages_ = rowStates_ = nullptr;
  if (tooltip_) DestroyWindow(tooltip_);
  if (toolbar_) DestroyWindow(toolbar_);
  tooltip_ = toolbar_ = nullptr;
  ReleaseFont();
}

// ---- notifications and commands

void TitleListPane::Notify(int32_t code, LPARAM argument) {
  // The message is sent, not posted, so the parent has handled it when this returns. Text
  // arguments point to strings of the caller, and the parent must copy them if it keeps them.
  // Without a parent the notice is dropped.
  HWND parent = Hwnd() ? GetParent(Hwnd()) : nullptr;
  if (parent) SendMessageA(parent, kPaneNotify, static_cast<WPARAM>(code), argument);
}

void TitleListPane::Forward(int id) {
  HWND parent = Hwnd() ? GetParent(Hwnd()) : nullptr;
  if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Every command counts as handled, whatever its notification code, and an unknown id does nothing.
// The command that OnKey posts for Shift+F11 also arrives here.
bool TitleListPane::OnCommand(int id, int code, HWND control) {
  RunCommand(id);
  return true;
}

void TitleListPane::RunCommand(int id) {
  std::vector<int32_t> selected = SelectedRows();
  switch (id) {
    case kCmdAdd:
    case kCmdRemoveAll:
    case kCmdSaveList:
    case kCmdConvertChecked:
    case kCmdOpenList:
    case kCmdApplyPending:
    case kCmdShiftF11:
      Forward(id);
      break;
    case kCmdWriteNow:
      // With several rows selected only the topmost is reported, since SelectedRows lists them in
      // ascending order.
      if (!selected.empty()) Notify(kCodeWriteNow, selected.front());
      break;
    case kCmdRemove: RemoveSelected(); break;
    case kCmdMoveUp: MoveSelection(true); break;
    case kCmdMoveDown: MoveSelection(false); break;
    case kCmdOutputFile:
      // From the toolbar or menu this works on exactly one row; the folder choice for several rows
      // is reached through OnKey.
      if (selected.size() == 1) ChooseOutputForSelection();
      break;
    case kCmdSetOutputFormat: SetOutputFormatOfSelection(); break;
    // Menu ids 5000, 5001 and 5007 become the arguments 0, 1 and 2; argument 3 is sent from OnKey.
    case 5000: Notify(kCodeApplyToSelected, 0); break;
    case 5001: Notify(kCodeApplyToSelected, 1); break;
    case 5006:
      // Tested again here, because the id can arrive as a plain WM_COMMAND without the menu having
      // been built.
      if (CanApplyPending(State())) Notify(kCodeApplyPending, 0);
      break;
    case 5007: Notify(kCodeApplyToSelected, 2); break;
    case 5008: SelectAll(); break;
    default: break;
  }
}

bool TitleListPane::OnNotify(int id, NMHDR* header, LRESULT& result) {
  if (id == kListId && header->hwndFrom == List()) {
    // Passed to the list wrapper first. The pane's own reactions are in OnMessage, under the
    // wrapper's notification message.
    list_.Reflect(header);
    return false;
  }
  if (id == kToolbarId && header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
    // Paints the pane's colour under the flat buttons before they are drawn; the default result
    // then lets the control draw them as usual.
    if (draw->dwDrawStage == CDDS_PREPAINT) {
      HBRUSH brush = CreateSolidBrush(backColour_);
      FillRect(draw->hdc, &draw->rc, brush);
      DeleteObject(brush);
    }
    result = CDRF_DODEFAULT;
    return true;
  }
  return false;
}

bool TitleListPane::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The wParam carries the list id in its low word and 100 in its high word: 2000 + 100 * 65536 =
  // 6555600.
  if (message == dw::SkinnedListView::NotifyMessage() &&
      wParam == (static_cast<WPARAM>(kListId) | (static_cast<WPARAM>(100) << 16))) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
      case LVN_DELETEITEM: {
        int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
        // Keeps the number on the same title. With current row 5, deleting row 2 makes it 4,
        // deleting row 5 makes it -1, and deleting row 7 leaves it alone.
        if (row == currentRow_) currentRow_ = -1;
        else if (row >= 0 && row < currentRow_) --currentRow_;  // the title moves up with its row
        break;
      }
      case LVN_INSERTITEM: {
        int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
        // A row inserted at or above the current one pushes it down: with current row 3, inserting
        // at 3 gives 4, while inserting at 4 changes nothing.
        if (currentRow_ >= 0 && row >= 0 && row <= currentRow_) ++currentRow_;
        break;
      }
      // Sent for selection and check box changes alike, including those the pane makes itself, so
      // the buttons follow without extra calls.
      case LVN_ITEMCHANGED: UpdateCommandStates(); break;
      case NM_DBLCLK: {
        int row = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
        // The row is -1 when the double-click missed the items.
        if (row >= 0 && !busy_) Notify(kCodeOpen, row);
        break;
      }
      case NM_RCLICK: {
        POINT at;
        GetCursorPos(&at);
        OpenContextMenu(at);
        break;
      }
      default: break;
    }
    result = 0;
    return true;
  }
  if (message == WM_HELP) {
    kit::ShowHelp(kHelpTopic);
    result = TRUE;
    return true;
  }
  if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) == List()) {
    // The coordinates are signed: on a monitor left of the main one, a low word of 0xFFF6 means
    // -10, not 65526.
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    OpenContextMenu(at);
    result = 0;
    return true;
  }
  return false;
}

// The toolbar stays at the right edge, at x = 510 for a width of 800, and the list fills
// everything below y = 25. A pane lower than 25 pixels gives the list height 0 instead of a
// negative one. The numbers match those in CreateList.
bool TitleListPane::OnSize(UINT, int cx, int cy) {
  if (toolbar_) SetWindowPos(toolbar_, nullptr, cx - 290, 2, 290, 23, SWP_NOZORDER | SWP_NOACTIVATE);
  if (List())
    SetWindowPos(List(), nullptr, 0, 25, cx, cy > 25 ? cy - 25 : 0, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool TitleListPane::OnPaint(HDC dc, const PAINTSTRUCT&) {
  RECT c;
  GetClientRect(Hwnd(), &c);
  HBRUSH brush = CreateSolidBrush(backColour_);
  FillRect(dc, &c, brush);
  DeleteObject(brush);
  char text[128] = {};
  GetWindowTextA(Hwnd(), text, sizeof text);
  if (text[0]) {
    // The caption gets only 56 pixels, and a longer text ends in an ellipsis. The device context's
    // old font, colour and mode are put back afterwards.
    RECT caption = {4, 3, 60, 22};
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = SetTextColor(dc, textColour_);
    HGDIOBJ font = g_font ? SelectObject(dc, g_font) : nullptr;
    DrawTextA(dc, text, -1, &caption, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (font) SelectObject(dc, font);
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
  }
  return true;
}

// ---- keys and the context menu

PaneState TitleListPane::State() const {
  PaneState s;
  s.busy = busy_;
  s.pendingChanges = pendingChanges_;
  s.multiCommandAllowed = multiCommandAllowed_;
  s.rowCount = GetRowCount();
  std::vector<int32_t> selected = SelectedRows();
  s.selectedCount = static_cast<int32_t>(selected.size());
  // Holds a row number only when exactly one row is selected, otherwise -1, so a plan must test it
  // before use.
  s.singleSelected = selected.size() == 1 ? selected[0] : -1;
  s.currentRow = currentRow_;
  return s;
}

// True means the key is used up, false lets the list handle it as well. F1 is answered here unless
// the pane is busy; everything else is decided by PlanKey from one snapshot of the state.
bool TitleListPane::OnKey(UINT vk) {
  if (vk == VK_F1 && !busy_) {
    kit::ShowHelp(kHelpTopic);
    return true;
  }
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  PaneState s = State();
  switch (PlanKey(s, vk, ctrl, shift)) {
    case KeyAction::None: return false;
    case KeyAction::Swallow: return true;
    case KeyAction::Open: Notify(kCodeOpen, s.singleSelected); return true;
    // Returns false although the rows are gone, so the list still gets the key.
    case KeyAction::RemoveSelected: RemoveSelected(); return false;
    case KeyAction::SelectAll: SelectAll(); return true;
    case KeyAction::ChooseOutputFile:
    case KeyAction::ChooseOutputFolder: ChooseOutputForSelection(); return true;
    case KeyAction::ApplyPending: Notify(kCodeApplyPending, 0); return true;
    case KeyAction::ApplyToSelected: Notify(kCodeApplyToSelected, 3); return true;
    // Posted, so the command runs after the key handling has returned.
    case KeyAction::PostCommand3019: PostMessageA(Hwnd(), WM_COMMAND, kCmdShiftF11, 0); return true;
  }
  return false;
}

void TitleListPane::OpenContextMenu(POINT screen) {
  std::vector<MenuItem> items = PlanContextMenu(State());
  // An empty plan means that no menu opens in this state.
  if (items.empty()) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const MenuItem& item : items) {
    if (!item.id) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::string text = TextOf(item.textId, 128);
    AppendMenuA(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED),
                static_cast<UINT_PTR>(item.id), text.c_str());
  }
  int chosen = pickers_->TrackMenu(Hwnd(), menu, screen);
  // Destroyed before the command runs, because a command may open a dialog of its own.
  DestroyMenu(menu);
  for (const MenuItem& item : items) {
    // The answer is checked against the plan, so 0, an unknown id or a greyed item returned by a
    // replaced picker runs nothing.
    if (item.id && item.id == chosen && item.enabled) RunCommand(chosen);
  }
}

// ---- rows

int TitleListPane::GetRowCount() const {
  return List() ? static_cast<int>(SendMessageA(List(), LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Gives a borrowed pointer, valid until the row is released. Null for a row outside the list and
// for one whose entry was already released. A row that MoveSelection reinserts gets a new entry,
// so pointers should not be kept across a move.
TitleEntry* TitleListPane::GetEntry(int row) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(List(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TitleEntry*>(item.lParam);
}

void TitleListPane::ReleaseEntry(int row) {
  TitleEntry* entry = GetEntry(row);
  if (!entry) return;
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = 0;
  // The item data is cleared before the entry is deleted, so a notification raised while the row
  // is still there cannot find a freed entry. A second call for the same row then does nothing.
  SendMessageA(List(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  delete entry;
}

bool TitleListPane::IsRowSelected(int row) const {
  if (row < 0 || row >= GetRowCount()) return false;
  return SendMessageA(List(), LVM_GETITEMSTATE, row, LVIS_SELECTED) != 0;
}

bool TitleListPane::GetCheck(int row) const {
  if (row < 0 || row >= GetRowCount()) return false;
  LRESULT state = SendMessageA(List(), LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK);
  // Bits 12 to 15 hold the state image number: 0x2000 >> 12 = 2 is the checked box, 1 the
  // unchecked one.
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

int TitleListPane::GetCheckedCount() const {
  int count = 0;
  for (int row = 0; row < GetRowCount(); ++row) count += GetCheck(row) ? 1 : 0;
  return count;
}

int TitleListPane::NextChecked(int after) const {
  // Starting from -1 walks through the whole list: with rows 1 and 4 checked the answers are
  // NextChecked(-1) = 1, NextChecked(1) = 4 and NextChecked(4) = -1.
  for (int row = after < -1 ? 0 : after + 1; row < GetRowCount(); ++row)
    if (GetCheck(row)) return row;
  return -1;
}

std::vector<int32_t> TitleListPane::SelectedRows() const {
  std::vector<int32_t> rows;
  if (!List()) return rows;
  for (int row = -1;;) {
    row = static_cast<int>(SendMessageA(List(), LVM_GETNEXTITEM, row, LVNI_SELECTED));
    // Ends at the last selected row, and also if the control should answer with a row that does
    // not lie further down, which would otherwise loop for ever. The result is ascending and goes
    // stale as soon as a row is inserted or deleted.
    if (row < 0 || (!rows.empty() && row <= rows.back())) break;
    rows.push_back(row);
  }
  return rows;
}

// Reads what the list shows, cut to 259 characters. A row that does not exist gives an empty text.
std::string TitleListPane::ColumnText(int row, int column) const {
  char text[MAX_PATH] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  SendMessageA(List(), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

int TitleListPane::FindRowByName(const char* text) const {
  if (!text || !List()) return -1;
  for (int row = 0; row < GetRowCount(); ++row)
    if (SamePath(ColumnText(row, 0), text)) return row;
  return -1;
}

int TitleListPane::FindRowByPath(const char* text) const {
  if (!text || !List()) return -1;
  for (int row = 0; row < GetRowCount(); ++row)
    if (SamePath(ColumnText(row, 1), text)) return row;
  return -1;
}

void TitleListPane::SetRowImage(int row, int image) {
  // Ignoring rows outside the list lets SetCurrentRow pass -1 for "no row".
  if (row < 0 || row >= GetRowCount()) return;
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  SendMessageA(List(), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

int TitleListPane::InsertEntry(const TitleEntry& entry) {
  if (!List()) return -1;
  int count = GetRowCount();
  // With 3 rows, a position of -1 or 7 becomes 3, which appends; 0 to 3 are taken as they are.
  int position = entry.position < 0 || entry.position > count ? count : entry.position;
  // The unique pointer keeps the copy until the list has accepted the row. After release() the
  // item data is the only owner, and ReleaseEntry is what frees it.
  auto copy = std::make_unique<TitleEntry>(entry);
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
  item.iItem = position;
  item.pszText = const_cast<char*>(copy->name.c_str());
  item.iImage = entry.marked ? 2 : 0;
  item.state = entry.marked ? LVIS_SELECTED : 0;
  item.stateMask = LVIS_SELECTED;
  item.lParam = reinterpret_cast<LPARAM>(copy.get());
  // LVN_INSERTITEM arrives during this call, so currentRow_ may already have moved when it
  // returns. The row number returned by the list is used from here on.
  int row = static_cast<int>(SendMessageA(List(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return row;  // the copy goes with the unique pointer
  TitleEntry* inserted = copy.release();
  LVITEMA sub = {};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>(inserted->outputPath.c_str());
  SendMessageA(List(), LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
  // Set in a call of its own, because a check-box list gives a new item the unchecked state
  // whatever the insertion asked for.
  LVITEMA check = {};
  check.stateMask = LVIS_STATEIMAGEMASK;
  check.state = INDEXTOSTATEIMAGEMASK(entry.checkState ? 2 : 1);
  SendMessageA(List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&check));
  Notify(kCodeInserted, 0);
  return row;
}

void TitleListPane::SetRowOutputPath(int row, const char* path) {
  TitleEntry* entry = GetEntry(row);
  // A path of kPathCapacity characters or more is refused silently and the old one stays in all
  // three places: column 1, the entry and its profile.
  if (!entry || !path || std::strlen(path) >= media::kPathCapacity) return;
  LVITEMA sub = {};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>(path);
  SendMessageA(List(), LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
  // The path should not point into the entry, since this line and the next overwrite texts there.
  // Callers that start from the entry's own path pass a local copy.
  entry->outputPath = path;
  entry->profile.setOutputPath(path, nullptr);
}

void TitleListPane::SetRowProfile(int row, const MediaProfile& profile) {
  TitleEntry* entry = GetEntry(row);
  if (!entry) return;
  entry->profile = profile;
  entry->profileChanged = 1;
  // A profile without an output path leaves column 1 and the entry's outputPath as they were.
  if (profile.outputPath[0]) SetRowOutputPath(row, profile.outputPath);
}

void TitleListPane::FixOutputExtension(int row) {
  TitleEntry* entry = GetEntry(row);
  std::string fixed;
  if (entry && FixedOutputPath(entry->outputPath, entry->profile.defaultExtension(),
                               entry->profile.outputFixed() != 0, &fixed))
    SetRowOutputPath(row, fixed.c_str());
}

void TitleListPane::ApplyStreamMode(int32_t mode) {
  // This and the next two methods change the entries of the selected rows only; they do not set
  // profileChanged, rewrite column 1 or notify the parent.
  for (int32_t row : SelectedRows())
    if (TitleEntry* e = GetEntry(row)) e->profile.setStreamMode(mode);
}

void TitleListPane::ApplyVideoFormat(const VideoFormat& format) {
  for (int32_t row : SelectedRows())
    if (TitleEntry* e = GetEntry(row)) CopyVideoFormat(&e->profile.video, format);
}

void TitleListPane::ApplyAudioFormat(const AudioFormat& format) {
  for (int32_t row : SelectedRows())
    if (TitleEntry* e = GetEntry(row)) CopyAudioFormat(&e->profile.audio, format);
}

void TitleListPane::ApplyProfile(const MediaProfile& profile) {
  // The profile always goes to every row.
  if (static_cast<int>(SelectedRows().size()) < GetRowCount()) SelectAll();
  for (int32_t row : SelectedRows()) {
    TitleEntry* e = GetEntry(row);
    if (!e || !ApplyProfileToEntry(e, profile)) continue;
    // A copy, because SetRowOutputPath writes to e->outputPath, and because the parent receives
    // the text's address and might change the row while handling it.
    std::string path = e->outputPath;
    SetRowOutputPath(row, path.c_str());
    if (row == currentRow_) Notify(kCodeOutputChanged, reinterpret_cast<LPARAM>(path.c_str()));
  }
}

void TitleListPane::SelectOnly(int row) {
  // A row outside the list, such as -1, simply clears the selection. The mask leaves the check
  // boxes alone, and currentRow_ is not changed.
  for (int i = 0; i < GetRowCount(); ++i) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = i == row ? LVIS_SELECTED : 0;
    SendMessageA(List(), LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
  }
}

void TitleListPane::SelectAll() {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  // Item number -1 applies the state to all rows in one call.
  if (List()) SendMessageA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

// Moves the current-row image from the old row to the new one. Nothing happens when the number is
// unchanged, so a row that was inserted anew under the same number needs currentRow_ reset first,
// as MoveSelection does.
void TitleListPane::SetCurrentRow(int row) {
  if (row == currentRow_) return;
  SetRowImage(currentRow_, 0);
  currentRow_ = row;
  SetRowImage(currentRow_, 1);
}

void TitleListPane::RemoveSelected() {
  RemovePlan plan = PlanRemove(GetRowCount(), SelectedRows());
  // The plan is made before the first deletion, and its numbers are used in the given order while
  // rows below each deleted one move up; the plan must allow for that. The parent hears of each
  // row at once and must not change the list from that handler.
  for (int32_t row : plan.deleteAt) {
    ReleaseEntry(row);
    SendMessageA(List(), LVM_DELETEITEM, row, 0);
    Notify(kCodeRemoved, 0);
  }
  if (plan.deleteAt.empty()) return;
  if (plan.selectRow >= 0) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(List(), LVM_SETITEMSTATE, plan.selectRow, reinterpret_cast<LPARAM>(&item));
  }
  // Assigned after the deletions, since LVN_DELETEITEM has been adjusting currentRow_ on the way.
  currentRow_ = plan.currentRow;  // the row images are not touched
  UpdateCommandStates();
}

void TitleListPane::RemoveAll() {
  if (!List()) return;
  for (int row = GetRowCount() - 1; row >= 0; --row) ReleaseEntry(row);
  list_.DeleteAllItems();
  // One notice for the whole list, sent even when it was empty already.
  Notify(kCodeRemoved, 0);
  UpdateCommandStates();
}

// Moves the neighbour to the other side of the selection, so the selected rows keep their items,
// entries and selection. insertAt counts the rows without the neighbour: for A, B, C with
// neighbour 0 and insertAt 2, A is taken out and put back after C, giving B, C, A.
void TitleListPane::MoveSelection(bool up) {
  MovePlan plan = PlanMove(GetRowCount(), SelectedRows(), currentRow_, up);
  if (!plan.move) return;
  TitleEntry copy = *GetEntry(plan.neighbour);
  // The entry's checkState is not updated when the user clicks the box, so the present state is
  // taken from the list. Both this and the copy above must come before the row is released.
  copy.checkState = GetCheck(plan.neighbour) ? 1 : 0;
  copy.position = plan.insertAt;
  copy.marked = 0;  // a moved row is not a new one: it must not join the selection
  ReleaseEntry(plan.neighbour);
  SendMessageA(List(), LVM_DELETEITEM, plan.neighbour, 0);
  InsertEntry(copy);
  SendMessageA(List(), LVM_ENSUREVISIBLE, plan.scrollTo, TRUE);
  if (plan.markNeighbour) {
    // The neighbour was the current row and came back with image 0. Resetting the number first
    // makes SetCurrentRow draw the mark even if the number is the same, without clearing the image
    // of another row.
    currentRow_ = -1;
    SetCurrentRow(plan.currentRow);
  } else {
    // The current row's item was not recreated and still has its image; only its number is set,
    // over whatever the notifications made of it.
    currentRow_ = plan.currentRow;
  }
  UpdateCommandStates();
}

void TitleListPane::SetBusy(bool busy) {
  if (!toolbar_) {
    busy_ = busy;
    return;
  }
  // Remembers the button only on the change from idle to busy. A second SetBusy(true) would read
  // the button it had itself disabled and lose the earlier state.
  if (busy && !busy_)
    savedStopEnabled_ = SendMessageA(toolbar_, TB_ISBUTTONENABLED, kCmdApplyPending, 0) != 0;
  for (const ToolbarRow& row : kToolbar)
    if (row.command) SendMessageA(toolbar_, TB_ENABLEBUTTON, row.command, busy ? FALSE : TRUE);
  if (!busy) SendMessageA(toolbar_, TB_ENABLEBUTTON, kCmdApplyPending, savedStopEnabled_ ? TRUE : FALSE);
  // Must be cleared before UpdateCommandStates, which returns at once while the pane is busy. That
  // call then corrects the buttons enabled wholesale above.
  busy_ = busy;
  list_.SetSwallowClicks(busy);
  if (!busy) UpdateCommandStates();
}

void TitleListPane::SetPendingChanges(bool pending) {
  pendingChanges_ = pending;
  // During a job the button stays grey and the wish is stored: SetPendingChanges(true) while busy
  // shows only when SetBusy(false) restores the saved state.
  if (toolbar_ && !busy_) SendMessageA(toolbar_, TB_ENABLEBUTTON, kCmdApplyPending, pending ? TRUE : FALSE);
  else if (busy_) savedStopEnabled_ = pending;
}

void TitleListPane::SetColours(COLORREF text, COLORREF back) {
  textColour_ = text;
  backColour_ = back;
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, TRUE);
}

// Covers seven of the twelve commands. Applying pending changes is left to SetPendingChanges and
// SetBusy, and the remaining four stay enabled whenever the pane is not busy.
void TitleListPane::UpdateCommandStates() {
  if (!toolbar_ || busy_) return;
  CommandStates s = PlanCommandStates(GetRowCount(), SelectedRows(), GetCheckedCount());
  const std::pair<int, bool> states[] = {
      {kCmdRemove, s.remove},         {kCmdMoveUp, s.moveUp},
      {kCmdMoveDown, s.moveDown},     {kCmdOutputFile, s.outputFile},
      {kCmdSaveList, s.saveList},     {kCmdConvertChecked, s.convertChecked},
      {kCmdSetOutputFormat, s.setOutputFormat},
  };
  for (const auto& st : states)
    SendMessageA(toolbar_, TB_ENABLEBUTTON, st.first, st.second ? TRUE : FALSE);
}

// ---- output files and folders

void TitleListPane::ChooseOutputForSelection() {
  // One selected row gets a save dialog, several get a folder dialog. The row numbers are taken
  // before the dialog, so the rows must not change while it is open.
  std::vector<int32_t> selected = SelectedRows();
  if (selected.empty()) return;
  HWND owner = Hwnd();
  if (selected.size() == 1) {
    int row = selected[0];
    std::string current = ColumnText(row, 1);
    std::string ext = ExtensionOf(current);
    std::string chosen;
    intptr_t cookie = kit::ModalBegin(owner);
    bool ok = pickers_->ChooseOutputFile(owner, current, FolderOf(current), SaveFilterFor(ext), ext,
                                         &chosen);
    // The cookie from ModalBegin is handed back before any return, so a cancelled dialog is closed
    // off like a confirmed one.
    kit::ModalEnd(owner, cookie);
    if (!ok || chosen.empty() || chosen.size() >= media::kPathCapacity) return;
    SetRowOutputPath(row, chosen.c_str());
    if (row == currentRow_) Notify(kCodeOutputChanged, reinterpret_cast<LPARAM>(chosen.c_str()));
    return;
  }
  std::string folder;
  intptr_t cookie = kit::ModalBegin(owner);
  bool ok = pickers_->ChooseFolder(owner, &folder);
  kit::ModalEnd(owner, cookie);
  if (!ok || folder.empty()) return;
  // Collects the paths given out in this pass, so that C:\a\x.mpg and D:\b\x.mpg, both sent to one
  // folder, are compared with each other and not just with what was there before.
  std::vector<std::string> handled;
  for (int32_t row : selected) {
    TitleEntry* e = GetEntry(row);
    if (!e) continue;
    std::string path = UniqueOutputPath(PathInFolder(folder, e->outputPath), handled);
    handled.push_back(path);
    // A row whose new path would be too long keeps its old one, while the other rows are still
    // changed.
    if (path.size() >= media::kPathCapacity) continue;
    SetRowOutputPath(row, path.c_str());
    if (row == currentRow_) Notify(kCodeOutputChanged, reinterpret_cast<LPARAM>(path.c_str()));
  }
  std::string configured = TheAuthoringConfig().outputFolder;
  auto trimmed = [](std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
  };
  if (!SamePath(trimmed(folder), trimmed(configured)))
    Notify(kCodeOutputFolder, reinterpret_cast<LPARAM>(folder.c_str()));
}

void TitleListPane::SetOutputFormatOfSelection() {
  std::vector<int32_t> selected = SelectedRows();
  // The dialog starts from the first row of the list, even when that row is not selected; the
  // result goes to the selected rows only.
  TitleEntry* top = GetEntry(0);
  if (selected.empty() || !top) return;
  // A deep copy, so cancelling the dialog leaves the first row untouched.
  MediaProfile profile(top->profile);
  HWND owner = GetParent(Hwnd()) ? GetParent(Hwnd()) : Hwnd();
  intptr_t cookie = kit::ModalBegin(owner);
  bool ok = pickers_->ChooseOutputFormat(owner, &profile);
  kit::ModalEnd(owner, cookie);
  if (!ok) return;
  for (int32_t row : selected) {
    TitleEntry* e = GetEntry(row);
    // A row for which ApplyProfileToEntry returns false is left out, with neither its path
    // rewritten nor the parent told.
    if (!e || !ApplyProfileToEntry(e, profile)) continue;
    std::string path = e->outputPath;
    SetRowOutputPath(row, path.c_str());
    if (row == currentRow_) Notify(kCodeOutputChanged, reinterpret_cast<LPARAM>(path.c_str()));
  }
}

// ---- the title list file's rows

std::vector<TitleListRow> TitleListPane::RowsForSaving() const {
  std::vector<TitleListRow> rows;
  for (int row = 0; row < GetRowCount(); ++row)
    rows.push_back({GetEntry(row), GetCheck(row) ? 1 : 0, IsRowSelected(row) ? 1 : 0});
  return rows;
}

void TitleListPane::ReplaceRows(const std::vector<TitleEntry>& entries) {
  RemoveAll();
  // Each entry's own position is honoured; entries read from a title list file carry -1 and are
  // appended in order. The parent gets one notice for the removal and one for each inserted row.
  for (const TitleEntry& e : entries) InsertEntry(e);
}

}  // namespace titles
