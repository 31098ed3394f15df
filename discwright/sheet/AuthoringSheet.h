// DiscWright's main window: a modeless sheet of four pages (disc, video, audio, output)
// under a skinned frame, a row of skin tabs, and below the pages the title list
// pane, which the user can fold away. It owns the current profile all pages edit and the
// saved copy it came as, and it is the one window that talks to the editor's main window.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "discwright/controls/SkinnedFrameDialog.h"
#include "discwright/sheet/SheetRules.h"

class MediaProfile;

namespace titles {
class TitleListPane;
}

namespace dw {

class OutputPage;

class AuthoringSheet : public SkinnedFrameDialog {
 public:
  // Ids of the sheet's own controls and commands.
  enum : int {
    kTabControlId = 12320,
    kListPaneId = 1997,
    kExpandButtonId = 1999,
    kCommandHelp = 1099,
    kCommandProbe = 1104,
    kCommandStart = 1098,
    kCommandClose = 1100,
    kCommandStartWriting = 2008,
    kCommandDrop = 2011,
    kOutputStartButton = 1101,
  };
  // Templates of the pages in the language module.
  enum : int { kDiscTemplate = 109, kVideoTemplate = 107, kAudioTemplate = 108, kOutputTemplate = 158 };
  static constexpr const char* kCaptionLiteral = "DiscWright";

  // Construction steps: the profiles, the language module, the look, the remembered
  // folders and page, the background, stream mode 5, the four page objects.
  AuthoringSheet();
  // Stops and joins a running job before anything it uses goes; the language module is
  // released last.
  ~AuthoringSheet() override;

  // The window: a modeless popup, child-clipping, with a modal frame. False without the
  // language module or when the window cannot be made.
  bool CreateSheet(HWND parent);
  bool HasResourceModule() const { return resourceModule_ != nullptr; }

  void SetHostWindow(HWND host) { hostWindow_ = host; }
  HWND HostWindow() const { return hostWindow_; }

  // ---- profiles
  MediaProfile& Current() { return *current_; }
  const MediaProfile& Saved() const { return *saved_; }
  // 1 when the profile's source exists and it became current; 0 after message 44406.
  int LoadProfile(const MediaProfile& profile);
  void SetCurrentProfile(const MediaProfile& profile);
  void SyncPages(bool commit);
  // Opens a source (project or clip) as the current title with that output (null or "":
  // a name of its own beside the default output folder). 0 while a job runs or when the
  // source gives no title.
  int OpenSource(const char* path, const char* outputPath);

  // ---- pages and tabs
  int CurrentPage() const { return currentPage_; }
  void ActivatePage(int index);
  void EnableTabs();
  bool TabEnabled(int index) const { return index >= 0 && index < sheet::kPageCount && tabEnabled_[index]; }
  SkinnedPage* Page(int index) const;
  OutputPage* Output() const { return output_; }
  HWND TabControl() const { return tabs_; }

  // ---- the title list and its fold
  titles::TitleListPane* TitleList() const { return list_.get(); }
  bool ListExpanded() const { return listExpanded_; }
  void SetListExpanded(bool expanded);
  void ToggleList() { SetListExpanded(!listExpanded_); }
  void RefreshModifiedMark();

  // ---- the job (the output page's)
  bool IsJobRunning() const;
  // The stop question; 1 may close, 0 the user cancelled. 1 without a job.
  int AskStop();
  // Stops a running job without a question and waits for its worker (the library going).
  void StopAndJoin();

  // ---- the caption
  void RebuildCaption();
  const std::string& Caption() const { return caption_; }

  // The editor's messages (skipped while there is no host window).
  LRESULT SendToHost(UINT message, WPARAM wParam, LPARAM lParam);
  // Announces a written file (2026/21), once more for the second output path.
  void AnnounceProducedFiles(const char* path, const char* secondPath);

  // The output-folder probe: a file of our own in one of three places. True when one of
  // them took it (the file is gone again afterwards).
  static bool ProbeOutputFolders(std::string* usable);

  // Paints the client area into dc (a context of the client's size), as WM_PAINT does.
  void PaintTo(HDC dc);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(int id, NMHDR* header, LRESULT& result) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnDestroy() override;

 private:
  HFONT tabFont_ = nullptr;  // the tab row's font (texts 46002, 46003)
  HIMAGELIST tabIcons_ = nullptr;  // the tab row's icons (shared image 6, text 50063)
  LRESULT OnPageMessage(WPARAM id, LPARAM argument);
  LRESULT OnListMessage(WPARAM code, LPARAM argument);
  LRESULT OnSheetMessage(WPARAM code, LPARAM argument);
  LRESULT OnJobMessage(WPARAM request, LPARAM argument);
  void OnActivated();
  void OnTabChange(int index);
  void Layout();
  void PlaceChildren(const RECT& client);
  RECT PageRect() const;
  void DrawExpandButton(const DRAWITEMSTRUCT& item);
  void CreateCommandButtons();
  void CreateTitleList();
  void UpdateStartButton();
  bool OutputCanStart() const;
  void PressOutputStart();
  void MakeRowCurrent(int row, bool reselect);
  void AddFiles(const std::vector<std::string>& paths);
  void Close();
  void RunProbeCommand();
  void SaveToConfiguration();
  void ShowMessage(int textId, const char* argument);
  std::string DefaultOutputName(const char* source, const MediaProfile& profile) const;

  HWND hostWindow_ = nullptr;
  HMODULE resourceModule_ = nullptr;
  std::unique_ptr<MediaProfile> saved_;
  std::unique_ptr<MediaProfile> current_;
  std::unique_ptr<AppearanceRecord> appearance_;
  std::unique_ptr<SkinnedPage> pages_[sheet::kPageCount];
  OutputPage* output_ = nullptr;  // pages_[3]
  int currentPage_ = 0;
  bool tabEnabled_[sheet::kPageCount] = {true, true, true, true};
  std::unique_ptr<titles::TitleListPane> list_;
  HWND commandButtons_[4] = {};
  HWND expandButton_ = nullptr;
  HWND tabs_ = nullptr;
  int tabItemWidth_ = 80;
  int tabItemHeight_ = 20;
  RECT tabRow_ = {};
  kit::Image* background_ = nullptr;
  kit::Image* listSeparator_ = nullptr;
  kit::Image* expandImage_ = nullptr;
  std::string defaultSourceFolder_;
  std::string defaultOutputFolder_;
  std::string lastFolder_;
  std::string caption_;
  bool listExpanded_ = false;
  bool savedListOption_ = true;
  bool userMove_ = false;
  bool batchRunning_ = false;
  bool inActivation_ = false;
  bool jobAnnounced_ = false;
  sheet::ActivationGuard activation_;
};

}  // namespace dw
