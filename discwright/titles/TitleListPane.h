// The title list pane: a child window of the authoring sheet with a flat toolbar, its
// tooltips and a skinned list of titles (column 0 the source, column 1 the output file).
// Each row owns a TitleEntry through its item data. The pane edits the list itself and
// reports to its parent with message 0x0658 (wParam = code, lParam = argument); commands
// the owner carries out are forwarded as WM_COMMAND. Files dropped on the pane arrive as
// WM_COMMAND 2011 with a DropRecord.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discwright/controls/SkinnedListView.h"
#include "discwright/framework/Window.h"
#include "discwright/titles/TitleEntry.h"
#include "discwright/titles/TitleListFile.h"
#include "discwright/titles/TitlePlans.h"

namespace titles {

constexpr UINT kPaneNotify = WM_USER + 600;  // 0x0658
enum PaneCode : int32_t {
  kCodeOpen = 2,             // row index: Enter or a double-click
  kCodeWriteNow = 4,         // the first selected row
  kCodeRemoved = 6,          // 0
  kCodeInserted = 7,         // 0
  kCodeOutputChanged = 8,    // the current row's new output path (const char*)
  kCodeApplyPending = 9,     // 0
  kCodeApplyToSelected = 10, // 0..3: which of the four commands
  kCodeOutputFolder = 11,    // the folder chosen for several rows (const char*)
};
constexpr int kListId = 2000;
constexpr int kToolbarId = 0xE800;
constexpr UINT kCmdShiftF11 = 3019;
constexpr int kDefaultNameWidth = 215;
constexpr int kDefaultOutputWidth = 143;

// What a drop hands the owner: valid during the synchronous WM_COMMAND 2011. The data
// object's field is pointer-sized.
struct DropRecord {
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
  IDataObject* data = nullptr;
  uint32_t effect = 0;
  int32_t reserved2 = 0;
  int32_t x = 0;
  int32_t y = 0;
};
static_assert(offsetof(DropRecord, data) == 8, "the data object follows two words");
#if defined(_WIN64)
static_assert(sizeof(DropRecord) == 32 && offsetof(DropRecord, effect) == 16, "");
#else
static_assert(sizeof(DropRecord) == 28 && offsetof(DropRecord, effect) == 12, "");
#endif

// What the pane asks of the world: file and folder pickers, the output-format dialog and
// the context menu. Tests put scripted ones in; the defaults are the system's dialogs
// (the output-format dialog is the owner's, so by default nothing is chosen).
class PanePickers {
public:
  virtual ~PanePickers() = default;
  // The save-file dialog (flags 0x1006). True with *chosen on OK.
  virtual bool ChooseOutputFile(HWND owner, const std::string& initialPath,
                                const std::string& initialFolder, const std::string& filter,
                                const std::string& extension, std::string* chosen);
  // The folder browser. True with *folder when one was chosen.
  virtual bool ChooseFolder(HWND owner, std::string* folder);
  // The export dialog on *profile; true when the user confirmed (profile then holds the
  // chosen format).
  virtual bool ChooseOutputFormat(HWND owner, MediaProfile* profile) { return false; }
  // Shows menu at a screen point with right-button tracking; the chosen id or 0.
  virtual int TrackMenu(HWND owner, HMENU menu, POINT screen);
};

class TitleListPane : public dw::Window {
public:
  // pickers: not owned; null = the system's dialogs.
  explicit TitleListPane(PanePickers* pickers = nullptr);
  ~TitleListPane() override;

  // The resource module (images, menus) and the list's background colour; creation fails
  // without them, as it would without the sheet's appearance.
  void SetAppearance(HMODULE resourceModule, COLORREF listBackground);
  bool Create(const char* text, DWORD style, const RECT& rect, HWND parent, int id);

  // ---- the owner's operations
  int InsertEntry(const TitleEntry& entry);  // the new row or a negative error
  TitleEntry* GetEntry(int row) const;
  int GetRowCount() const;
  bool IsRowSelected(int row) const;
  bool GetCheck(int row) const;
  int GetCheckedCount() const;
  int NextChecked(int after) const;
  int FindRowByName(const char* text) const;
  int FindRowByPath(const char* text) const;
  void SetRowOutputPath(int row, const char* path);
  void SetRowProfile(int row, const MediaProfile& profile);
  void FixOutputExtension(int row);
  void ApplyStreamMode(int32_t mode);
  void ApplyVideoFormat(const VideoFormat& format);
  void ApplyAudioFormat(const AudioFormat& format);
  void ApplyProfile(const MediaProfile& profile);
  void SelectOnly(int row);
  int GetCurrentRow() const { return currentRow_; }
  void SetCurrentRow(int row);
  void RemoveSelected();
  void RemoveAll();
  void MoveSelection(bool up);
  void SetBusy(bool busy);
  void SetPendingChanges(bool pending);
  void SetMultiCommandAllowed(bool allowed) { multiCommandAllowed_ = allowed; }
  void SetColours(COLORREF text, COLORREF back);
  void UpdateCommandStates();

  // The pane's own commands (toolbar and menu).
  void ChooseOutputForSelection();  // Ctrl+U
  void SetOutputFormatOfSelection();

  // Rows as the title list file writes them (entry, check box, selection).
  std::vector<TitleListRow> RowsForSaving() const;
  // Replaces every row by the entries (the title list file's reading).
  void ReplaceRows(const std::vector<TitleEntry>& entries);

  HWND List() const { return list_.Hwnd(); }
  HWND Toolbar() const { return toolbar_; }
  HWND Tooltip() const { return tooltip_; }
  dw::SkinnedListView& ListView() { return list_; }
  bool Busy() const { return busy_; }
  // The drop target the pane registers (tests call its methods directly).
  IDropTarget* DropTarget();
  // The pane layout file's full path (for tests), "" when the kit has no settings folder.
  static std::string LayoutFilePath();

protected:
  bool OnCreate(const CREATESTRUCTA& create) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(int id, NMHDR* header, LRESULT& result) override;
  bool OnSize(UINT type, int cx, int cy) override;
  bool OnPaint(HDC dc, const PAINTSTRUCT& paint) override;
  void OnDestroy() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  class DropTargetImpl;
  friend class DropTargetImpl;

  bool OnKey(UINT vk);
  void Notify(int32_t code, LPARAM argument);
  void Forward(int id);
  void OpenContextMenu(POINT screen);
  void RunCommand(int id);
  std::vector<int32_t> SelectedRows() const;
  PaneState State() const;
  void SetRowImage(int row, int image);
  std::string ColumnText(int row, int column) const;
  void ReleaseEntry(int row);
  void CreateToolbar();
  void CreateList();
  void ReadLayout(int* nameWidth, int* outputWidth) const;
  void WriteLayout();
  void SelectAll();

  PanePickers ownPickers_;
  PanePickers* pickers_;
  HMODULE resourceModule_ = nullptr;
  bool appearanceSet_ = false;
  COLORREF listBackground_ = RGB(59, 81, 101);
  COLORREF backColour_ = RGB(33, 51, 71);
  COLORREF textColour_ = RGB(255, 255, 255);
  HWND toolbar_ = nullptr;
  HWND tooltip_ = nullptr;
  dw::SkinnedListView list_;
  HIMAGELIST toolbarImages_[3] = {};
  HIMAGELIST rowStates_ = nullptr;
  HIMAGELIST rowImages_ = nullptr;
  bool busy_ = false;
  bool savedStopEnabled_ = false;
  int currentRow_ = -1;
  bool pendingChanges_ = false;
  bool multiCommandAllowed_ = false;
  DropTargetImpl* drop_ = nullptr;
  bool dropRegistered_ = false;
};

}  // namespace titles
