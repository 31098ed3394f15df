/*
 * Runs the four-page authoring window: start-up builds the tab row, pages, command buttons and
 * title list, and later work arrives as commands, tab notifications or DW_MSG messages that are
 * dispatched here. The pages share the one profile behind current_, so a new title is copied into
 * that object and SyncPages(false) shows it, while SyncPages(true) stores the controls of the
 * first three pages back. saved_ keeps the title as it was loaded, before current_ is adjusted. A
 * job start disables the first three pages and its end message enables them again.
 */
#include "discwright/sheet/AuthoringSheet.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "discwright/entry/DiscWrightApi.h"
#include "discwright/framework/DialogTemplate.h"
#include "discwright/host/UiKit.h"
#include "discwright/pages/OutputPage.h"
#include "discwright/pages/SkinObjects.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/CurrentProfile.h"
#include "discwright/profile/FormatText.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/OutputChecks.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/sheet/ComplianceRules.h"
#include "discwright/sheet/SheetOutput_win.h"
#include "discwright/titles/TitleListFile.h"
#include "discwright/titles/TitleListPane.h"

namespace dw {
namespace {

// Image ids in the language module. The constructor loads the background, separator and expand
// images; kCaptionImage is loaded as the frame image at start-up and again when a job ends.
constexpr int kBackgroundImage = 103;
constexpr int kListSeparatorImage = 107;
constexpr int kCaptionImage = 206;
constexpr int kExpandImage = 114;
constexpr int kListCaptionText = 43368;
constexpr int kTabFontFaceText = 46002;
constexpr int kTabFontHeightText = 46003;
constexpr int kSharedTabIcons = 6;  // the editor's shared image of the four tab icons
constexpr int kTabIconWidthText = 50063;
constexpr int kMissingSourceText = 44406;
constexpr int kSourceNotOpenedText = 43344;
constexpr int kInvalidOutputText = 43356;
constexpr int kAlternateCaptionFileText = 50036;
// First of four consecutive texts, read only in the alternate look: the label of page i is text
// 50052 + i, so the output page uses 50055.
constexpr int kAlternateTabText = 50052;
constexpr int kSettingCaptionButtons = 100;
constexpr int kSettingNoSavedList = 104;
constexpr int kSettingNoClientMove = 308;
constexpr int kProbeMessageText = 44408;

// The four command buttons, right to left, with their images.
const struct { int id; int image; } kCommandButtons[4] = {
    {AuthoringSheet::kCommandClose, 170},
    {AuthoringSheet::kCommandStart, 172},
    {AuthoringSheet::kCommandProbe, 201},
    {AuthoringSheet::kCommandHelp, 171},
};

const char* const kTabNames[sheet::kPageCount] = {"Disc", "Video", "Audio", "Output"};
// Indexed by page number; the fifth entry is the general topic WM_HELP uses when there is no tab
// control.
const char* const kHelpTopics[sheet::kPageCount + 1] = {"discwright-disc", "discwright-video",
                                                       "discwright-audio", "discwright-output",
                                                       "discwright"};

// The tabs' font, from the texts that name its face and height.
// The tab icons: the editor's shared image cut into icons as wide as the language says;
// null when there is no such image or it is not to be cut.
HIMAGELIST MakeTabIcons() {
  kit::Image* shared = kit::Image::Shared(kSharedTabIcons);
  if (!shared) return nullptr;
  char text[16] = "";
  kit::Text(kTabIconWidthText, text, sizeof text);
  // A text that is not a number reaches tabIconWidth as 0. A result of 0 or less skips the cutting
  // and leaves the list null, and the tabs then go without icons.
  const int width = sheet::tabIconWidth(shared->Width(), std::atoi(text));
  HIMAGELIST icons = nullptr;
  if (width > 0) {
    // The capacity is the number of whole icons in the image: 64 pixels at a width of 16 make room
    // for 4.
    icons = ImageList_Create(width, shared->Height(), ILC_COLOR24, shared->Width() / width, 0);
    if (icons && ImageList_Add(icons, shared->Bitmap(), nullptr) < 0) {
      ImageList_Destroy(icons);
      icons = nullptr;
    }
  }
  // ImageList_Add copies the pixels, so the shared image can be released here whether or not a
  // list was made.
  shared->Release();
  return icons;
}

HFONT MakeTabFont() {
  char face[LF_FACESIZE] = "Tahoma", height[12] = "11";
  kit::Text(kTabFontFaceText, face, sizeof face);
  kit::Text(kTabFontHeightText, height, sizeof height);
  int h = std::atoi(height);
  // A height outside 1 to 72, or a text that is not a number, becomes 11. The value is passed
  // negated because CreateFont takes a negative height as the character height and a positive one
  // as the cell height.
  if (h <= 0 || h > 72) h = 11;
  return CreateFontA(-h, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// False for null, for an empty path, for a directory, and also when the attributes cannot be read
// at all.
bool FileExists(const char* path) {
  if (!path || !*path) return false;
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

RECT ToRect(const sheet::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
sheet::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Turns "C:\Out" into "C:\Out\" and leaves "C:/Out/" alone. An empty folder stays empty, so a name
// appended to it stays relative instead of landing in the root of the drive.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// A page without controls of its own yet: its template, its background.
class BarePage : public SkinnedPage {
 public:
  using SkinnedPage::SkinnedPage;
};

}  // namespace

// Both profiles are allocated once and from then on only assigned to. The pages keep the raw
// pointer to current_, so replacing the object instead of its contents would leave them with a
// dangling pointer.
AuthoringSheet::AuthoringSheet()
    : saved_(std::make_unique<MediaProfile>()), current_(std::make_unique<MediaProfile>()) {
  // The settings new titles start from, when the library has them.
  if (MediaProfile* start = CurrentProfile()) current_->assign(*start);
  // Comes before the appearance record, the images and the page templates, which are all read from
  // this module. The destructor gives it back with ReleaseLanguageModule.
  resourceModule_ = kit::LanguageModule();
  appearance_ = std::make_unique<AppearanceRecord>(resourceModule_);
  const AuthoringConfig& config = TheAuthoringConfig();
  defaultSourceFolder_ = config.lastSourceFolder;
  defaultOutputFolder_ = config.outputFolder;
  // The remembered number is checked here because currentPage_ is later used as an index into
  // pages_ and kHelpTopics without another test.
  currentPage_ = sheet::checkedPage(config.activePage);
  if (resourceModule_) {
    background_ = kit::Image::FromId(kBackgroundImage, resourceModule_);
    listSeparator_ = kit::Image::FromId(kListSeparatorImage, resourceModule_);
    expandImage_ = kit::Image::FromId(kExpandImage, resourceModule_);
  }
  // Overrides the mode copied from the start profile, and does so before the pages are constructed
  // on it. SyncPages falls back to another mode later when the profile does not accept this one.
  current_->setStreamMode(media::kModeVcd);
  pages_[0] = std::make_unique<BarePage>(current_.get(), appearance_.get());
  pages_[1] = std::make_unique<BarePage>(current_.get(), appearance_.get());
  pages_[2] = std::make_unique<BarePage>(current_.get(), appearance_.get());
  // pages_[3] owns the page; output_ is a second, non-owning pointer to it for the job functions,
  // and must not be used after the pages are reset.
  pages_[3] = MakeOutputPage(current_.get(), appearance_.get(), &output_);
  if (output_) output_->SetSavedProfile(saved_.get());
  const intptr_t noList = kit::Setting(kSettingNoSavedList);
  // A 1 in either 16-bit half switches the title list off: 0x00000001 and 0x00010000 both do, 0
  // and 2 do not.
  savedListOption_ = !((noList & 0xFFFF) == 1 || ((noList >> 16) & 0xFFFF) == 1);
}

AuthoringSheet::~AuthoringSheet() {
  // A job still writing is stopped and its worker joined before anything it uses goes.
  StopAndJoin();
  // The window goes while the list, the pages and the images its messages use still exist; those
  // are released only below.
  if (Hwnd()) DestroyWithoutHandlers();
  // The font outlives the tab control that used it, not the library: a library the
  // editor loads again makes it again.
  if (tabFont_) DeleteObject(tabFont_);
  tabFont_ = nullptr;
  if (tabIcons_) ImageList_Destroy(tabIcons_);
  tabIcons_ = nullptr;
  list_.reset();
  // The pages were given pointers to the appearance record and the current profile, so they go
  // before appearance_. The profiles live until the members are destroyed after this body.
  for (auto& page : pages_) page.reset();
  output_ = nullptr;
  appearance_.reset();
  if (background_) background_->Release();
  if (listSeparator_) listSeparator_->Release();
  if (expandImage_) expandImage_->Release();
  background_ = listSeparator_ = expandImage_ = nullptr;
  // Last: the language module the images, templates and texts came from.
  if (resourceModule_) kit::ReleaseLanguageModule();
  resourceModule_ = nullptr;
}

bool AuthoringSheet::CreateSheet(HWND parent) {
  if (!resourceModule_) return false;
  // A second call keeps the existing window and ignores the parent it is given.
  if (Hwnd()) return true;
  // The 240 by 320 size is provisional: OnInitDialog sets the real one from the sheet's constants.
  DialogTemplate t(kCaptionLiteral,
                   WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                   0, 0, 240, 320);
  return Create(t, parent);
}

SkinnedPage* AuthoringSheet::Page(int index) const {
  return index >= 0 && index < sheet::kPageCount ? pages_[index].get() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Start-up

bool AuthoringSheet::OnInitDialog() {
  // The steps below depend on each other: the tab row must exist before the pages, because
  // PageRect starts below it, and the pages and the list must exist before a page is activated and
  // the tabs are enabled.
  SkinnedFrameDialog::OnInitDialog();
  const bool alternate = kit::AlternateLook();
  if (alternate) {
    if (kit::Image* caption = kit::Image::FromTextFile(kAlternateCaptionFileText)) SetFrameImage(caption);
  } else {
    LoadFrameImage(kCaptionImage, resourceModule_);
  }
  SetCaptionText(kCaptionLiteral);
  // The frame draws the caption itself.
  LONG_PTR style = GetWindowLongPtrA(Hwnd(), GWL_STYLE);
  SetWindowLongPtrA(Hwnd(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPCHILDREN);
  // SWP_FRAMECHANGED makes Windows recompute the frame for the style just changed; without it the
  // old caption area would remain. The window also moves to 0,0 here, and the remembered position
  // follows at the end of this method.
  SetWindowPos(Hwnd(), nullptr, 0, 0, sheet::kSheetWidth,
               listExpanded_ ? sheet::kHeightUnfolded : sheet::kHeightFolded,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  // The tab row: fixed-width items in one line, drawn by the kit's skin tab (which also
  // keeps a switched-off tab from being chosen); the parent draws no item itself.
  tabRow_ = ToRect(sheet::tabRowRect(tabItemWidth_, tabItemHeight_));
  tabs_ = CreateWindowExA(0, WC_TABCONTROLA, "",
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH |
                              TCS_FOCUSNEVER,
                          tabRow_.left, tabRow_.top, tabRow_.right - tabRow_.left, tabRow_.bottom - tabRow_.top,
                          Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabControlId)),
                          FrameworkModule(), nullptr);
  if (tabs_) {
    // The tab control only borrows the font and the icon list, so both stay in members until the
    // destructor frees them, after the window is gone.
    if (!tabFont_) tabFont_ = MakeTabFont();
    SendMessageA(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(tabFont_), FALSE);
    if (!tabIcons_) tabIcons_ = MakeTabIcons();
    if (tabIcons_) SendMessageA(tabs_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(tabIcons_));
    const int iconCount = tabIcons_ ? ImageList_GetImageCount(tabIcons_) : 0;
    for (int i = 0; i < sheet::kPageCount; ++i) {
      char label[64];
      // The standard look uses the fixed names. The alternate look asks for its own text and falls
      // back to the same names when there is none.
      if (!alternate || !kit::Text(kAlternateTabText + i, label, sizeof label))
        lstrcpynA(label, kTabNames[i], sizeof label);
      TCITEMA item = {};
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = label;
      item.iImage = i < iconCount ? i : -1;  // the icons are in page order
      SendMessageA(tabs_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    // Items are one pixel smaller than the cells tabRowRect was given: 80 by 20 becomes 79 by 19.
    SendMessageA(tabs_, TCM_SETITEMSIZE, 0, MAKELPARAM(tabItemWidth_ - 1, tabItemHeight_ - 1));
    kit::AttachSkinTab(tabs_, resourceModule_);
  }

  // The pages, from their templates, as children of the sheet.
  const int templates[sheet::kPageCount] = {kDiscTemplate, kVideoTemplate, kAudioTemplate, kOutputTemplate};
  for (int i = 0; i < sheet::kPageCount; ++i) {
    // All four windows are made at once although one is shown, so changing pages is a matter of
    // showing and hiding.
    if (pages_[i] && !pages_[i]->Hwnd()) pages_[i]->Create(resourceModule_, templates[i], Hwnd());
  }
  CreateCommandButtons();
  if (savedListOption_) CreateTitleList();
  // The remembered page is shown first; EnableTabs below moves to the disc page when the stream
  // that page needs is missing.
  ActivatePage(currentPage_);
  if (output_) OutputRefresh(output_);

  // Caption buttons: none, or the close button only.
  OnSheetMessage(DW_CODE_CAPTION_BUTTONS, 0);

  // Where the window was, when a screen still shows it.
  const AuthoringConfig& config = TheAuthoringConfig();
  RECT window;
  GetWindowRect(Hwnd(), &window);
  // The screens' area (the bounding box of every monitor).
  std::vector<sheet::Rect> monitors;
  // The origin can be negative. With two 1920 by 1080 screens and the main one on the right, the
  // box is {-1920, 0, 1920, 1080}, so a saved x of -1500 can still lie on a screen.
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (vw > 0 && vh > 0) monitors.push_back({vx, vy, vx + vw, vy + vh});
  const dw::geo::Point at = sheet::checkedPosition(config.sheetX, config.sheetY,
                                                   {window.right - window.left, window.bottom - window.top}, monitors);
  SetWindowPos(Hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EnableTabs();
  RebuildCaption();
  // The write-size estimates of every profile use the library's parts from here on.
  RegisterEstimateServices();
  return true;
}

void AuthoringSheet::CreateCommandButtons() {
  RECT client;
  GetClientRect(Hwnd(), &client);
  // The index ties together the order of kCommandButtons, the place from commandButtonRect and the
  // slot in commandButtons_. Other methods count on slot 1 being the start button, so reordering
  // the table means changing them too.
  for (int i = 0; i < 4; ++i) {
    const RECT r = ToRect(sheet::commandButtonRect(i, FromRect(client)));
    commandButtons_[i] = kit::CreateSkinControl(kit::SkinKind::ImageButton, BS_PUSHBUTTON, r, Hwnd(),
                                                kCommandButtons[i].id, resourceModule_);
    if (commandButtons_[i]) {
      kit::SetSkinButtonImage(commandButtons_[i], kCommandButtons[i].image, resourceModule_);
      ShowWindow(commandButtons_[i], SW_HIDE);
    }
  }
}

// list_ stays null when setting 104 switches the list off or the pane cannot be created, which is
// why its users test it first. New code that touches the list has to do the same.
void AuthoringSheet::CreateTitleList() {
  RECT client;
  GetClientRect(Hwnd(), &client);
  const sheet::Margins m = {appearance_->marginLeft, appearance_->marginTop, appearance_->marginRight,
                            appearance_->marginBottom};
  char caption[31] = "";
  kit::Text(kListCaptionText, caption, sizeof caption);
  list_ = std::make_unique<titles::TitleListPane>();
  list_->SetAppearance(resourceModule_, appearance_->backColour);
  // The first argument of layoutRect picks the part: 2 is the page area, 3 the separator strip, 4
  // the list and 5 the expand button.
  if (!list_->Create(caption, WS_CHILD | WS_VISIBLE, ToRect(sheet::layoutRect(4, FromRect(client), m)), Hwnd(),
                     kListPaneId)) {
    list_.reset();
    return;
  }
  list_->SetColours(RGB(0, 0, 0), RGB(128, 128, 255));
  const RECT er = ToRect(sheet::layoutRect(5, FromRect(client), m));
  expandButton_ = CreateWindowExA(0, "BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, er.left, er.top,
                                  er.right - er.left, er.bottom - er.top, Hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kExpandButtonId)),
                                  FrameworkModule(), nullptr);
  // Comes after the pane exists, because SetListExpanded returns at once without one. It also
  // hides the pane, created visible, when the list was folded last time.
  SetListExpanded(TheAuthoringConfig().layoutFlag != 0);
  // The automatic copy of the list.
  char path[MAX_PATH];
  std::vector<TitleEntry> entries;
  // Reads the file SaveToConfiguration writes when the window is destroyed. The rows are replaced
  // only when the path was found and the file loaded.
  if (kit::SettingsFilePath(titles::kAutomaticCopyName, path, sizeof path) &&
      titles::LoadTitleListFile(path, &entries))
    list_->ReplaceRows(entries);
}

// ---------------------------------------------------------------------------------------
// Pages and tabs

RECT AuthoringSheet::PageRect() const {
  RECT client;
  GetClientRect(Hwnd(), &client);
  const sheet::Margins m = {appearance_->marginLeft, appearance_->marginTop, appearance_->marginRight,
                            appearance_->marginBottom};
  // With a tab row that ends at 30, an area that would start at 12 starts at 30, and its bottom
  // stays where it was.
  RECT r = ToRect(sheet::layoutRect(2, FromRect(client), m));
  // The pages begin below the tab row.
  if (r.top < tabRow_.bottom) r.top = tabRow_.bottom;
  return r;
}

// Shows one page and hides the others. It neither stores the edits of the page being left nor asks
// whether the tab is enabled: OnTabChange does the first, OnNotify the second, so a new caller has
// to take care of both.
void AuthoringSheet::ActivatePage(int index) {
  if (index < 0 || index >= sheet::kPageCount || !Hwnd()) return;
  const RECT r = PageRect();
  for (int i = 0; i < sheet::kPageCount; ++i) {
    SkinnedPage* page = pages_[i].get();
    if (!page || !page->Hwnd()) continue;
    if (i == index) {
      SetWindowPos(page->Hwnd(), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // The profile is shared, so another page may have changed it while this one was hidden.
      page->Refresh();
      // While a job writes, the other pages can be looked at, not changed.
      EnableWindow(page->Hwnd(), i == 3 || !IsJobRunning());
    } else {
      ShowWindow(page->Hwnd(), SW_HIDE);
    }
  }
  currentPage_ = index;
  // Setting the selection by message raises no TCN_SELCHANGE, so this cannot come back through
  // OnTabChange.
  if (tabs_ && SendMessageA(tabs_, TCM_GETCURSEL, 0, 0) != index) SendMessageA(tabs_, TCM_SETCURSEL, index, 0);
}

void AuthoringSheet::OnTabChange(int index) {
  if (index == currentPage_ || index < 0 || index >= sheet::kPageCount) return;
  // Must come before ActivatePage, which refreshes the pages from the profile and would otherwise
  // lose what was typed. While a job runs the controls are not stored.
  if (!IsJobRunning() && pages_[currentPage_]) pages_[currentPage_]->StoreToProfile();
  TheAuthoringConfig().activePage = index;
  checkProfileAgainstPreset(*current_);
  ActivatePage(index);
  UpdateStartButton();
  EnableTabs();
}

void AuthoringSheet::EnableTabs() {
  const MediaProfile& p = *current_;
  const bool video = p.videoStreamCount > 0, audio = p.audioStreamCount > 0;
  tabEnabled_[0] = true;
  // A source with video and audio in audio-only mode keeps the disc, audio and output tabs and
  // loses the video tab; in a plain MPEG-1 or MPEG-2 video mode it loses the audio tab instead.
  // Without any stream only the disc tab remains.
  tabEnabled_[1] = video && p.streamMode != media::kModeAudioOnly;
  tabEnabled_[2] = audio && p.streamMode != media::kModeMpeg1Video && p.streamMode != media::kModeMpeg2Video;
  tabEnabled_[3] = video || audio;
  // The stream mode alone never moves the sheet; a missing stream does.
  if ((currentPage_ == 1 && !video) || (currentPage_ == 2 && !audio) ||
      ((currentPage_ == 2 || currentPage_ == 3) && !video && !audio))
    ActivatePage(0);
  if (pages_[0]) pages_[0]->Refresh();
  if (tabs_)
    for (int i = 0; i < sheet::kPageCount; ++i) kit::SetSkinTabEnabled(tabs_, i, tabEnabled_[i]);
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void AuthoringSheet::SyncPages(bool commit) {
  if (commit) {
    // The output page is left out: only the disc, video and audio pages are stored here, while the
    // refresh further down covers all four.
    for (int i = 0; i < 3; ++i)
      if (pages_[i]) pages_[i]->StoreToProfile();
    return;
  }
  MediaProfile& p = *current_;
  // Both fallbacks come before the refresh, so the pages are shown with the mode the profile ends
  // up in.
  if (p.streamMode == media::kModeVcd && !p.acceptsMode5()) p.setStreamMode(media::kModeMpeg1System);
  if (p.streamMode == media::kModeSvcd && !p.acceptsMode7()) p.setStreamMode(media::kModeMpeg2Program);
  for (auto& page : pages_) {
    if (!page) continue;
    page->SetSourcePath(p.sourcePath);
    page->Refresh();
  }
  EnableTabs();
  if (pages_[currentPage_]) pages_[currentPage_]->Refresh();
  UpdateStartButton();
  RebuildCaption();
}

bool AuthoringSheet::OutputCanStart() const { return output_ && OutputPageCanStart(output_); }

void AuthoringSheet::UpdateStartButton() {
  HWND start = commandButtons_[1];
  // Slot 1 is the start button. It stays off on the output page even when the job could start.
  if (start) EnableWindow(start, OutputCanStart() && currentPage_ != 3);
}

// The start commands and the list's code 4 both come through here. The page is shown first;
// whether the job can start is not tested here but left to OutputPageStart.
void AuthoringSheet::PressOutputStart() {
  ActivatePage(3);
  if (output_) OutputPageStart(output_);
}

// ---------------------------------------------------------------------------------------
// Profiles

int AuthoringSheet::LoadProfile(const MediaProfile& profile) {
  // Checked before anything is assigned, so a missing source leaves both profiles as they were;
  // MakeRowCurrent relies on the 0 to stop.
  if (!FileExists(profile.sourcePath)) {
    ShowMessage(kMissingSourceText, profile.sourcePath);
    return 0;
  }
  // A caller may pass the object Current() returns, in which case there is nothing to copy.
  if (&profile != current_.get()) current_->assign(profile);
  // Taken before normaliseProfile changes current_, so saved_ holds the profile as it was given,
  // apart from the preset selected on it below.
  saved_->assign(*current_);
  normaliseProfile(*current_, TheAuthoringConfig());
  saved_->selectPreset(0, 1);
  SyncPages(false);
  if (list_) {
    // A loaded profile need not belong to any row, so the mark is cleared. MakeRowCurrent sets its
    // own row after this call.
    list_->SetCurrentRow(-1);
    InvalidateRect(list_->Hwnd(), nullptr, FALSE);
    list_->SetPendingChanges(false);
  }
  return 1;
}

void AuthoringSheet::SetCurrentProfile(const MediaProfile& profile) {
  // Lighter than LoadProfile: the source is not checked, and saved_ and the list's current row
  // stay as they are.
  if (&profile != current_.get()) current_->assign(profile);
  SyncPages(false);
}

int AuthoringSheet::OpenSource(const char* path, const char* outputPath) {
  if (IsJobRunning() || !path || !*path) return 0;
  // The analysis works on a copy, so a source that cannot be opened leaves the current title
  // untouched. Starting from the current profile also carries its settings over to the new title.
  MediaProfile probed(*current_);
  if (analyseProject(probed, path) != 0) {
    ShowMessage(kSourceNotOpenedText, path);
    return 0;
  }
  // A title that had no output choice yet is written for the disc of its frame rate.
  if (probed.presetKind == media::kPresetNone && probed.videoStreamCount > 0) {
    // A rate of the 576-line family picks the PAL preset, any other rate NTSC. A source without
    // video, or one whose profile already has a preset, does not get here.
    const bool pal = rateFamilyOf(probed.sourceFrameRate) == RateFamily::Lines576;
    probed.selectPreset(pal ? media::kPresetDvdPal : media::kPresetDvdNtsc, 1);
  }
  // The selection is reset to the whole source, because the copied range belonged to the previous
  // title.
  probed.selectionStart = 0;
  probed.selectionEnd = probed.duration;
  std::string output = outputPath ? outputPath : "";
  if (output.empty()) output = DefaultOutputName(path, probed);
  probed.setOutputPath(output.c_str(), probed.secondOutputPath[0] ? probed.secondOutputPath : nullptr);
  current_->assign(probed);
  // saved_ receives the freshly opened title; only current_ is then normalised and checked against
  // its preset.
  saved_->assign(probed);
  normaliseProfile(*current_, TheAuthoringConfig());
  checkProfileAgainstPreset(*current_);
  TheAuthoringConfig().setSourceFile(path);
  TheAuthoringConfig().setOutputFile(current_->outputPath);
  SyncPages(false);
  if (output_) OutputRefresh(output_);
  if (list_) {
    list_->SetCurrentRow(list_->FindRowByName(path));
    InvalidateRect(list_->Hwnd(), nullptr, FALSE);
    list_->SetPendingChanges(false);
  }
  // The guard hears of every successful opening, not only those OnActivated began, since it
  // decides there whether a prepared file is to be opened.
  activation_.opened(path);
  return 1;
}

std::string AuthoringSheet::DefaultOutputName(const char* source, const MediaProfile& profile) const {
  std::string folder = defaultOutputFolder_;
  char exportFolder[MAX_PATH];
  // The folder is looked for in order: the configured one, folder 5 of the kit, then the source's
  // own. A source without a separator leaves it empty and gives a relative name.
  if (folder.empty() && kit::FolderPath(5, exportFolder, sizeof exportFolder)) folder = exportFolder;
  if (folder.empty()) {
    folder = source;
    const size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  }
  std::string name = sheet::fileNameOf(source);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes: "clip.final.avi" becomes "clip.final". A name such as ".avi",
  // whose only dot comes first, is kept whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  const bool audioOnly = profile.streamMode == media::kModeAudioOnly || profile.streamMode == media::kModeAc3Only ||
                         profile.streamMode == media::kModeLpcmOnly;
  // The order of the tests matters: audioOnly is also true for the LPCM and AC-3 modes, so these
  // two must be picked out before it. With the folder "E:\Out", "D:\in\clip.avi" becomes
  // "E:\Out\clip" plus a dot and the chosen extension.
  const char* extension = profile.streamMode == media::kModeLpcmOnly ? MediaProfile::kWavExtension
                          : profile.streamMode == media::kModeAc3Only ? MediaProfile::kAc3Extension
                          : audioOnly ? MediaProfile::kMpegAudioExtension
                                      : MediaProfile::kDefaultExtension;
  return WithSeparator(folder) + name + "." + extension;
}

// ---------------------------------------------------------------------------------------
// The title list

void AuthoringSheet::SetListExpanded(bool expanded) {
  if (!list_ || !Hwnd()) return;
  // Set before the resize, because painting reads this flag to decide whether the separator strip
  // is drawn.
  listExpanded_ = expanded;
  RECT window;
  GetWindowRect(Hwnd(), &window);
  SetWindowPos(Hwnd(), nullptr, 0, 0, sheet::kSheetWidth,
               expanded ? sheet::kHeightUnfolded : sheet::kHeightFolded,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(list_->Hwnd(), expanded ? SW_SHOW : SW_HIDE);
  if (expandButton_) InvalidateRect(expandButton_, nullptr, FALSE);
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

void AuthoringSheet::RefreshModifiedMark() {
  if (!list_) return;
  const int row = list_->GetCurrentRow();
  const TitleEntry* entry = row >= 0 ? list_->GetEntry(row) : nullptr;
  // The mark compares the profile stored in the current row with the one being edited; without a
  // current row it is cleared.
  list_->SetPendingChanges(entry && entry->profile.differsForList(*current_) != 0);
  list_->SetMultiCommandAllowed(true);
}

void AuthoringSheet::MakeRowCurrent(int row, bool reselect) {
  if (!list_) return;
  TitleEntry* entry = list_->GetEntry(row);
  if (!entry) return;
  MediaProfile probed(entry->profile);
  // A row is analysed when it is first needed. The result goes back into the row with profileReady
  // set, so choosing it again skips the work. On failure the row and the current title stay as
  // they were.
  if (!entry->profileReady || !probed.sourcePath[0]) {
    if (analyseProject(probed, entry->name.c_str()) != 0) {
      ShowMessage(kSourceNotOpenedText, entry->name.c_str());
      return;
    }
    probed.setOutputPath(entry->outputPath.c_str(), nullptr);
    if (entry->profileFlags) probed.applyMarkedRange();
    list_->SetRowProfile(row, probed);
    // Fetched again because SetRowProfile may change what the earlier pointer refers to.
    entry = list_->GetEntry(row);
    if (!entry) return;
    entry->profileReady = 1;
  }
  // Cleared before LoadProfile, which passes the configuration on to normaliseProfile.
  TheAuthoringConfig().secondOutputWanted = 0;
  if (!LoadProfile(entry->profile)) return;
  if (reselect) list_->SelectOnly(row);
  // Has to follow LoadProfile, which resets the current row to -1.
  list_->SetCurrentRow(row);
  InvalidateRect(list_->Hwnd(), nullptr, FALSE);
  list_->SetPendingChanges(false);
}

void AuthoringSheet::AddFiles(const std::vector<std::string>& paths) {
  if (!list_) return;
  int added = 0;
  for (const std::string& path : paths) {
    TitleEntry entry;
    // Each new row starts from the current settings. A file that cannot be analysed is passed over
    // without a message, and the rest are still added.
    entry.profile.assign(*current_);
    if (analyseProject(entry.profile, path.c_str()) != 0) continue;
    entry.name = path;
    entry.outputPath = DefaultOutputName(path.c_str(), entry.profile);
    entry.profile.setOutputPath(entry.outputPath.c_str(), nullptr);
    entry.profileReady = 1;
    if (list_->InsertEntry(entry) >= 0) ++added;
  }
  // Unfolds the list only when at least one row went in, so a set of unusable files leaves the
  // window as it is.
  if (added > 0 && !listExpanded_) SetListExpanded(true);
}

// ---------------------------------------------------------------------------------------
// The job

bool AuthoringSheet::IsJobRunning() const { return output_ && OutputPageBusy(output_); }

int AuthoringSheet::AskStop() {
  if (!output_) return 1;
  return OutputPageAskStop(output_);
}

void AuthoringSheet::StopAndJoin() {
  if (output_) OutputPageStopAndJoin(output_);
}

void AuthoringSheet::AnnounceProducedFiles(const char* path, const char* secondPath) {
  for (const char* p : {path, secondPath}) {
    // The two paths are judged separately: an empty or missing first file does not keep the second
    // from being announced.
    if (!p || !*p || !FileExists(p)) continue;
    // A local buffer is enough, because SendMessage returns only after the editor has handled the
    // record.
    unsigned char block[sheet::kProducedBlockSize];
    if (!sheet::buildProducedFileBlock(p, block)) continue;
    static_assert(sizeof(ProducedFileBlock) == sheet::kProducedBlockSize, "the record's size");
    SendToHost(DW_MSG_HOST_RECORD, DW_CODE_PRODUCED_FILE, reinterpret_cast<LPARAM>(block));
  }
}

// ---------------------------------------------------------------------------------------
// Caption

void AuthoringSheet::RebuildCaption() {
  const double length = sheet::captionDuration(*current_);
  std::string timecode;
  // Without a source or with a duration of 0 the timecode stays empty, and captionText is called
  // with the empty string.
  if (current_->sourcePath[0] && length > 0) {
    char text[64];
    if (kit::TimeCodeText(length, sheet::captionRate(*current_), current_->video.rateOption, text, sizeof text))
      timecode = text;
  }
  caption_ = sheet::captionText(kCaptionLiteral, timecode, current_->sourcePath);
  // While a job writes, the output page's progress shows in the caption.
  if (output_ && output_->CaptionMirror()) {
    const std::string mirror = output_->CaptionText();
    if (!mirror.empty()) caption_ = mirror;
  }
  if (Hwnd()) {
    // Set twice on purpose: the skinned frame draws its own text, while the window text is what
    // Windows itself shows, for example when switching tasks.
    SetCaptionText(caption_.c_str());
    SetWindowTextA(Hwnd(), caption_.c_str());
  }
}

// ---------------------------------------------------------------------------------------
// Messages to the editor

LRESULT AuthoringSheet::SendToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  // A 0 can mean that there is no editor window or that the editor answered 0. The call blocks
  // until the editor is done, and the editor may send messages back to the sheet before it
  // returns.
  if (!hostWindow_ || !IsWindow(hostWindow_)) return 0;
  return SendMessageA(hostWindow_, message, wParam, lParam);
}

void AuthoringSheet::OnActivated() {
  if (!hostWindow_ || IsJobRunning() || inActivation_) return;
  // Opening a source can raise a message box, and closing that box activates the sheet again. The
  // flag keeps such a nested activation from starting a second opening.
  inActivation_ = true;
  SendToHost(DW_MSG_SHEET, DW_CODE_SHEET_ACTIVE, reinterpret_cast<LPARAM>(Hwnd()));
  char temporary[MAX_PATH] = "";
  GetTempPathA(sizeof temporary, temporary);
  // A file the editor exported to the temporary folder does not count as the user's own source, so
  // the editor is asked again and a newer export can replace it.
  const bool hasOwnSource = current_->sourcePath[0] && !sheet::isHostExportFile(current_->sourcePath, temporary);
  if (!hasOwnSource) {
    char prepared[DW_PREPARED_FILE_BUFFER] = {};
    if (SendToHost(DW_MSG_HOST_QUERY, DW_CODE_PREPARED_FILE, reinterpret_cast<LPARAM>(prepared)) != 0) {
      // The editor fills this buffer; the forced terminator keeps the strlen below inside it
      // whatever was written.
      prepared[sizeof prepared - 1] = 0;
      // 260 characters or more name no file.
      if (std::strlen(prepared) < MAX_PATH && activation_.shouldOpen(prepared)) {
        // The second argument points into current_, which OpenSource overwrites. That works
        // because OpenSource copies the path into a string first.
        if (OpenSource(prepared, current_->outputPath)) activation_.opened(prepared);
        else activation_.failed(prepared);
        EnableTabs();
      }
    }
  }
  inActivation_ = false;
}

// ---------------------------------------------------------------------------------------
// Messages from the pages, the list, the job and the editor

LRESULT AuthoringSheet::OnPageMessage(WPARAM id, LPARAM argument) {
  switch (id) {
    case 1046:
      if (pages_[0]) pages_[0]->Refresh();
      UpdateStartButton();
      defaultOutputFolder_ = TheAuthoringConfig().outputFolder;
      break;
    case 1048:
      break;  // the disc page re-applies its own range (it has no range control yet)
    case 1050: {
      // The mode is applied to the shared profile before EnableTabs, which reads it to decide on
      // the video and audio tabs.
      const StreamModeChoice choice = applyStreamModeChoice(*current_, static_cast<int32_t>(argument));
      releaseLocks(TheAuthoringConfig(), true, true);
      if (choice.reloadAudioPage && pages_[2]) pages_[2]->Refresh();
      EnableTabs();
      break;
    }
    case 1113:
      // The profile is copied while the message is handled, so the sender keeps its object.
      if (argument) SetCurrentProfile(*reinterpret_cast<const MediaProfile*>(argument));
      break;
    default:
      break;
  }
  // Runs after each page message, unknown ids included, since a page may have changed the profile
  // the current row is compared with.
  RefreshModifiedMark();
  return 0;
}

LRESULT AuthoringSheet::OnListMessage(WPARAM code, LPARAM argument) {
  switch (code) {
    case 1:
      // Hands out the address of the shared profile itself, not a copy. The sheet still owns it,
      // and changes made through the pointer are seen by the pages.
      if (argument) *reinterpret_cast<MediaProfile**>(argument) = current_.get();
      break;
    case 2:
      MakeRowCurrent(static_cast<int>(argument), true);
      break;
    case 3:
      if (output_) OutputRefresh(output_);
      break;
    case 4:
      MakeRowCurrent(static_cast<int>(argument), false);
      PressOutputStart();
      break;
    case 6:
    case 7:
      if (list_) InvalidateRect(list_->Hwnd(), nullptr, FALSE);
      break;
    case 8:
      if (argument) {
        current_->setOutputPath(reinterpret_cast<const char*>(argument),
                                current_->secondOutputPath[0] ? current_->secondOutputPath : nullptr);
        if (output_) OutputRefresh(output_);
      }
      break;
    case 9:
      checkProfileAgainstPreset(*current_);
      SyncPages(true);
      // The row is overwritten only with a valid output path. An invalid one brings a message and
      // the disc page instead.
      if (writejob::IsValidOutputPath(current_->outputPath) && list_) {
        const int row = list_->GetCurrentRow();
        if (row >= 0) {
          list_->SetRowProfile(row, *current_);
          list_->SetRowOutputPath(row, current_->outputPath);
        }
        list_->SetPendingChanges(false);
      } else {
        ShowMessage(kInvalidOutputText, current_->outputPath);
        OnTabChange(0);
      }
      if (list_ && list_->GetCurrentRow() >= 0) list_->FixOutputExtension(list_->GetCurrentRow());
      break;
    case 10:
      if (!list_) break;
      // The argument names the page whose settings are passed to the list, and 3 stands for the
      // whole profile. The controls are stored first, so edits not yet in the profile go along.
      switch (argument) {
        case 0:
          if (pages_[0]) pages_[0]->StoreToProfile();
          list_->ApplyStreamMode(current_->streamMode);
          break;
        case 1:
          if (pages_[1]) pages_[1]->StoreToProfile();
          list_->ApplyVideoFormat(current_->video);
          break;
        case 2:
          if (pages_[2]) pages_[2]->StoreToProfile();
          list_->ApplyAudioFormat(current_->audio);
          break;
        case 3:
          SyncPages(true);
          list_->ApplyProfile(*current_);
          break;
        default:
          break;
      }
      break;
    case 11:
      if (argument) lastFolder_ = WithSeparator(reinterpret_cast<const char*>(argument));
      break;
    default:
      break;
  }
  return 0;
}

LRESULT AuthoringSheet::OnJobMessage(WPARAM request, LPARAM argument) {
  switch (request) {
    case 1:  // a job started
      // The frame image changes for the length of the job in the standard look only; cases 6 and 7
      // load the usual one again and undo the disabling below.
      if (!kit::AlternateLook()) LoadFrameImage(211, resourceModule_);
      if (list_) list_->SetBusy(true);
      if (commandButtons_[1]) EnableWindow(commandButtons_[1], FALSE);
      for (int i = 0; i < 3; ++i)
        if (pages_[i] && pages_[i]->Hwnd()) EnableWindow(pages_[i]->Hwnd(), FALSE);
      SendToHost(DW_MSG_SHEET, DW_CODE_JOB_STARTED, reinterpret_cast<LPARAM>(Hwnd()));
      return 1;
    case 3:
      // Answers 1 only from two checked rows upwards; one checked row, none, or no list gives 0.
      return list_ && list_->GetCheckedCount() > 1 ? 1 : 0;
    case 4:
    case 5:
      return 1;
    case 6:
    case 7: {
      // The written file (and the second one) exists only when the job did not delete it.
      AnnounceProducedFiles(current_->outputPath, current_->secondOutputPath);
      if (argument) *reinterpret_cast<int*>(argument) = 0;
      batchRunning_ = false;
      for (int i = 0; i < 3; ++i)
        if (pages_[i] && pages_[i]->Hwnd()) EnableWindow(pages_[i]->Hwnd(), TRUE);
      SendToHost(DW_MSG_SHEET, DW_CODE_JOB_ENDED, reinterpret_cast<LPARAM>(Hwnd()));
      if (list_) list_->SetBusy(false);
      // Worked out anew rather than just switched on, because the button also depends on the page
      // shown and on whether the output page can start.
      UpdateStartButton();
      // OnActivated does nothing while a job runs, so an activation in that time had no effect;
      // when the sheet is the active window it is run again now.
      if (GetActiveWindow() == Hwnd()) OnActivated();
      if (!kit::AlternateLook()) LoadFrameImage(kCaptionImage, resourceModule_);
      return 0;
    }
    default:
      return 1;
  }
}

LRESULT AuthoringSheet::OnSheetMessage(WPARAM code, LPARAM argument) {
  switch (code) {
    case DW_CODE_SHEET_CLOSED:
      return output_ ? AskStop() : 0;
    case DW_CODE_CLEAR_USER_MOVE:
      userMove_ = false;
      return 0;
    case DW_CODE_CAPTION_BUTTONS:
      // None when setting 100 answers 6, else the close button only: the others are
      // absent (not drawn, not pressed), not shown disabled.
      SetDisabledButtons(0);
      SetCaptionButtons(sheet::captionButtons(kit::Setting(kSettingCaptionButtons)));
      return 0;
    case DW_CODE_EXPAND_LIST:
      // 1 unfolds, 2 folds, and any other argument changes nothing and only asks for the state.
      // The answer is 1 for unfolded and 0 for folded, after the change.
      if (list_ && argument == 1) SetListExpanded(true);
      else if (list_ && argument == 2) SetListExpanded(false);
      return listExpanded_ ? 1 : 0;
    case DW_CODE_ADD_FILES: {
      if (!savedListOption_ || !argument) return 0;
      HGLOBAL block = reinterpret_cast<HGLOBAL>(argument);
      const SIZE_T size = GlobalSize(block);
      const void* data = size ? GlobalLock(block) : nullptr;
      if (!data) return 0;
      // The names are copied into strings, so the block is unlocked before AddFiles begins its
      // analysis. The block is not freed here.
      const std::vector<std::string> paths = sheet::parseFileList(data, size);
      GlobalUnlock(block);
      AddFiles(paths);
      return 0;
    }
    case DW_CODE_REFRESH_MARK:
      if (!batchRunning_) RefreshModifiedMark();
      if (argument == 1 && pages_[2]) pages_[2]->Refresh();
      return 0;
    case DW_CODE_FILE_IN_USE:
    case DW_CODE_FORWARD_76:
      return SendToHost(DW_MSG_HOST_FORWARD, code, argument);
    case DW_CODE_FILL_PROFILE:
      // Gives the saved copy, not current_, so edits made since loading are not in it.
      if (argument) reinterpret_cast<MediaProfile*>(argument)->assign(*saved_);
      return 0;
    case DW_CODE_CAPTION_TEXT:
      RebuildCaption();
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Window messages

bool AuthoringSheet::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDOK:
    case IDCANCEL:
      return true;  // Enter and Escape do not close the sheet
    case kCommandStartWriting:
    case kCommandStart:
      PressOutputStart();
      return true;
    case kExpandButtonId:
      ToggleList();
      return true;
    case kCommandClose:
      Close();
      return true;
    case kCommandHelp:
      kit::ShowHelp(kHelpTopics[currentPage_]);
      return true;
    case kCommandProbe:
      RunProbeCommand();
      return true;
    default:
      return false;
  }
}

bool AuthoringSheet::OnNotify(int id, NMHDR* header, LRESULT& result) {
  if (!header || header->hwndFrom != tabs_) return false;
  // FALSE lets the selection change go ahead; TRUE would block it.
  if (header->code == TCN_SELCHANGING) {
    // The skin tab lets no switched-off tab be chosen, by mouse or keys.
    result = FALSE;
    return true;
  }
  if (header->code == TCN_SELCHANGE) {
    const int index = static_cast<int>(SendMessageA(tabs_, TCM_GETCURSEL, 0, 0));
    // When this notification arrives the control has already moved its selection, so a tab that is
    // off is undone by selecting the current page again, which raises no new notification.
    if (!TabEnabled(index)) {
      SendMessageA(tabs_, TCM_SETCURSEL, currentPage_, 0);
    } else {
      OnTabChange(index);
    }
    result = 0;
    return true;
  }
  return false;
}

void AuthoringSheet::Close() {
  // A cancelled stop question leaves everything open. Otherwise the editor is told and the window
  // is only hidden: its pages, list and profile live on, and the configuration is saved when the
  // window is destroyed.
  if (!AskStop()) return;
  SendToHost(DW_MSG_SHEET, DW_CODE_SHEET_CLOSED, reinterpret_cast<LPARAM>(Hwnd()));
  ShowWindow(Hwnd(), SW_HIDE);
}

void AuthoringSheet::RunProbeCommand() {
  std::string usable;
  if (!ProbeOutputFolders(&usable)) {
    ShowMessage(kProbeMessageText, usable.c_str());
    return;
  }
  // The edits are stored before OnTabChange, which checks the profile against its preset and shows
  // the output page from it.
  SyncPages(true);
  if (commandButtons_[1]) EnableWindow(commandButtons_[1], FALSE);
  OnTabChange(3);
}

bool AuthoringSheet::ProbeOutputFolders(std::string* usable) {
  std::vector<std::string> candidates;
  char folder[MAX_PATH];
  // The order of preference: the configured output folder, folder 5 of the kit, the temporary
  // folder. The first that accepts a file is returned.
  if (TheAuthoringConfig().outputFolder[0]) candidates.push_back(TheAuthoringConfig().outputFolder);
  if (kit::FolderPath(5, folder, sizeof folder)) candidates.push_back(folder);
  if (GetTempPathA(sizeof folder, folder)) candidates.push_back(folder);
  for (const std::string& candidate : candidates) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const std::string probe = sheet::probeFileName(candidate, GetCurrentProcessId(), attempt);
      // CREATE_NEW: a file that is there (whoever's) is never opened, let alone truncated.
      HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        // A name already taken leads to the next of four attempts in the same folder. Any other
        // error, such as a missing folder or denied access, gives the folder up and goes on to the
        // next.
        if (GetLastError() == ERROR_FILE_EXISTS) continue;
        break;
      }
      // Closing the handle also removes the file, through FILE_FLAG_DELETE_ON_CLOSE.
      CloseHandle(file);
      if (usable) *usable = candidate;
      return true;
    }
  }
  if (usable) usable->clear();
  return false;
}

void AuthoringSheet::ShowMessage(int textId, const char* argument) {
  char format[512] = "";
  kit::Text(textId, format, sizeof format);
  char text[1024];
  FormatText(text, sizeof text, format, {FormatArg(argument ? argument : "")});
  kit::SkinMessageBox(Hwnd(), text, 0);
}

void AuthoringSheet::Layout() {
  if (!Hwnd()) return;
  RECT client;
  GetClientRect(Hwnd(), &client);
  PlaceChildren(client);
}

void AuthoringSheet::PlaceChildren(const RECT& client) {
  const RECT page = PageRect();
  // Only the shown page is placed. The hidden ones get the current rectangle from ActivatePage
  // when their turn comes.
  if (currentPage_ >= 0 && pages_[currentPage_] && pages_[currentPage_]->Hwnd())
    SetWindowPos(pages_[currentPage_]->Hwnd(), nullptr, page.left, page.top, page.right - page.left,
                 page.bottom - page.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (int i = 0; i < 4; ++i) {
    if (!commandButtons_[i]) continue;
    const RECT r = ToRect(sheet::commandButtonRect(i, FromRect(client)));
    // The buttons follow the window's size in position only and keep the size they were created
    // with.
    SetWindowPos(commandButtons_[i], nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (expandButton_) {
    const sheet::Margins m = {appearance_->marginLeft, appearance_->marginTop, appearance_->marginRight,
                              appearance_->marginBottom};
    const RECT r = ToRect(sheet::layoutRect(5, FromRect(client), m));
    SetWindowPos(expandButton_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void AuthoringSheet::PaintTo(HDC dc) {
  RECT client;
  GetClientRect(Hwnd(), &client);
  if (background_) {
    const RECT source = {0, 0, background_->Width(), background_->Height()};
    background_->DrawFramed(dc, client, source, appearance_->marginLeft, appearance_->marginTop,
                            appearance_->marginRight, appearance_->marginBottom);
  } else {
    PaintBackground(dc);
  }
  // SetListExpanded invalidates the window with erasing, so the strip appears and goes with the
  // list.
  if (listExpanded_ && listSeparator_) {
    const sheet::Margins m = {appearance_->marginLeft, appearance_->marginTop, appearance_->marginRight,
                              appearance_->marginBottom};
    const RECT strip = ToRect(sheet::layoutRect(3, FromRect(client), m));
    const RECT source = {0, 0, listSeparator_->Width(), listSeparator_->Height()};
    listSeparator_->DrawFramed(dc, strip, source, 2, 5, 2, 5);
  }
}

void AuthoringSheet::DrawExpandButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  if (!expandImage_) {
    FillRect(dc, &item.rcItem, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    return;
  }
  // Four state columns; row 0 opens the folded list, row 1 folds the open one.
  const int cellW = expandImage_->Width() / 4, cellH = expandImage_->Height() / 2;
  // Disabled wins over pressed. With an image of 64 by 32 a cell is 16 by 16, and a pressed button
  // over an open list takes column 1 of row 1, the rectangle {16, 16, 32, 32}.
  const int column = (item.itemState & ODS_DISABLED) ? 3 : (item.itemState & ODS_SELECTED) ? 1 : 0;
  const int row = listExpanded_ ? 1 : 0;
  const RECT source = {column * cellW, row * cellH, column * cellW + cellW, row * cellH + cellH};
  expandImage_->DrawStretched(dc, item.rcItem, &source);
}

bool AuthoringSheet::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case DW_MSG_PAGE:
      result = OnPageMessage(wParam, lParam);
      return true;
    case DW_MSG_JOB:
      result = OnJobMessage(wParam, lParam);
      return true;
    case DW_MSG_TITLE_LIST:
      result = OnListMessage(wParam, lParam);
      return true;
    case DW_MSG_SHEET:
      result = OnSheetMessage(wParam, lParam);
      return true;
    case WM_ERASEBKGND:
      PaintTo(reinterpret_cast<HDC>(wParam));
      // A non-zero answer tells Windows that the background is drawn, so BeginPaint leaves fErase
      // false and WM_PAINT does not draw it a second time.
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Hwnd(), &paint);
      if (paint.fErase) PaintTo(dc);
      EndPaint(Hwnd(), &paint);
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item && item->hwndItem == expandButton_) DrawExpandButton(*item);
      else return SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
      result = TRUE;
      return true;
    }
    case WM_SIZE:
      Layout();
      SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
      return true;
    case WM_SIZING: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // Tells limitSizing whether the user is dragging the top edge.
      const bool top = wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT;
      *rect = ToRect(sheet::limitSizing(FromRect(*rect), top));
      result = TRUE;
      return true;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the cx and cy fields are not used, so there is nothing to limit. Otherwise
      // sizes set by code are held to the same limits as those set by dragging: one fixed width
      // and a height between kMinHeight and kMaxHeight.
      if (position && !(position->flags & SWP_NOSIZE)) {
        position->cx = sheet::kSheetWidth;
        if (position->cy < sheet::kMinHeight) position->cy = sheet::kMinHeight;
        if (position->cy > sheet::kMaxHeight) position->cy = sheet::kMaxHeight;
      }
      // The editor follows the sheet being moved or sized, after the limits above.
      if (position && (position->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
        SendToHost(DW_MSG_SHEET, reinterpret_cast<WPARAM>(Hwnd()), lParam);
      return SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
    }
    case WM_MOVE:
      // The editor hears of moves only after the user began one; the flag stays set until the
      // editor sends DW_CODE_CLEAR_USER_MOVE.
      if (userMove_) SendToHost(WM_MOVE, 0, lParam);
      return false;
    case WM_NCLBUTTONDOWN:
      // These are the hits that can shift the window's top left corner. The right edge, the bottom
      // edge and the bottom right corner leave it in place and are not reported.
      if (wParam == HTCAPTION || wParam == HTLEFT || wParam == HTTOP || wParam == HTTOPLEFT ||
          wParam == HTTOPRIGHT || wParam == HTBOTTOMLEFT) {
        userMove_ = true;
        SendToHost(DW_MSG_SHEET, DW_CODE_USER_MOVE, reinterpret_cast<LPARAM>(Hwnd()));
      }
      return SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
    case WM_LBUTTONDOWN:
      if (kit::Setting(kSettingNoClientMove) != 0) return false;
      // Makes the client area drag the window: a caption press is sent in place of the click,
      // which starts the system's move loop and also passes through the case above, setting
      // userMove_. A non-zero setting 308 turns this off.
      ReleaseCapture();
      SendMessageA(Hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
      result = 0;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) OnActivated();
      return false;
    case WM_HELP:
      // The mask keeps the index within 0 to 3; even the -1 of a control without a selection
      // becomes 3.
      kit::ShowHelp(kHelpTopics[tabs_ ? (SendMessageA(tabs_, TCM_GETCURSEL, 0, 0) & 3) : 4]);
      result = TRUE;
      return true;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off: 0xF063 still
      // counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // For a popup GetParent returns the owner. A sheet with one is only hidden, without the
        // stop question and without telling the editor.
        if (GetParent(Hwnd())) {
          ShowWindow(Hwnd(), SW_HIDE);
        } else {
          Close();
        }
        result = 0;
        return true;
      }
      return SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
    case WM_CLOSE:
      Close();
      result = 0;
      return true;
    default:
      return SkinnedFrameDialog::OnMessage(message, wParam, lParam, result);
  }
}

void AuthoringSheet::OnDestroy() { SaveToConfiguration(); }

void AuthoringSheet::SaveToConfiguration() {
  AuthoringConfig& config = TheAuthoringConfig();
  RECT window;
  // The position is updated only when the window can still be read; otherwise the earlier one
  // stays. The page, the fold and the second output are stored either way.
  if (Hwnd() && GetWindowRect(Hwnd(), &window)) {
    config.sheetX = window.left;
    config.sheetY = window.top;
  }
  config.activePage = currentPage_;
  config.layoutFlag = listExpanded_ ? 1 : 0;
  config.setSecondOutputText(current_->secondOutputPath);
  // Without a list nothing is written, so the copy from an earlier session is kept.
  if (savedListOption_ && list_) {
    char path[MAX_PATH];
    if (kit::SettingsFilePath(titles::kAutomaticCopyName, path, sizeof path))
      titles::SaveTitleListFile(path, list_->RowsForSaving());
  }
}

}  // namespace dw
