/*
 * Builds the page's window over the template's placeholders and carries one write job at a time
 * from its checks to its end. StartCommand or BatchStart leads to StartWriting, which sets the
 * timer and starts the worker; OnTimer then shows progress at each tick and calls Finish once the
 * worker has ended. state_ decides what a step means and returns Effects, which the methods here
 * apply to the controls before they notify the sheet. elapsedBefore_ and startTick_ together form
 * the clock, so a step that holds or resumes the job must update them. The job is joined before
 * the window and the objects it uses go.
 */
#include "discwright/pages/OutputPage.h"

#include <commctrl.h>

#include <cstring>

#include "discwright/host/LanguageIds.h"
#include "discwright/host/MediaReader.h"
#include "discwright/host/UiKit.h"
#include "discwright/pages/PageWriteHost_win.h"
#include "discwright/pages/SkinObjects.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/LibraryWriterParts.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/OutputChecks.h"
#include "discwright/profile/WriteJob.h"
#include "discwright/sheet/ComplianceRules.h"

namespace dw {

namespace {

using outputpage::Notify;

// The buffer starts as zeros and a std::string ends in one of its own, so strlen stays inside it
// even when the text fills all cap bytes. The resize then drops the padding; if nothing was
// written, the result is "".
std::string KitText(int id, size_t cap = 260) {
  std::string buffer(cap, '\0');
  kit::Text(id, &buffer[0], cap);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// Built on first use and kept, so the returned reference stays valid. Texts fetched this way have
// the default limit of 260 bytes.
const outputpage::TextLookup& Texts() {
  static const outputpage::TextLookup lookup = [](int id) { return KitText(id); };
  return lookup;
}

// Where each control goes when the template carries no placeholder for it (dialog units
// of template 158).
struct Placement {
  int id, x, y, width, height;
};
// Start and stop share one place because controlsFor shows one of them exactly when it hides the
// other.
constexpr Placement kPlacements[] = {
    {OutputPage::kPreviewBoxId, 6, 94, 112, 10},
    {OutputPage::kPictureRectId, 6, 6, 112, 84},
    {OutputPage::kProgressBarId, 124, 6, 110, 12},
    {OutputPage::kStatusId, 6, 108, 228, 20},
    {OutputPage::kStartId, 124, 24, 54, 16},
    {OutputPage::kStopId, 124, 24, 54, 16},
    {OutputPage::kPauseId, 180, 24, 54, 16},
    {OutputPage::kFormatId, 124, 46, 54, 16},
    {OutputPage::kRestoreId, 180, 46, 54, 16},
    {OutputPage::kInfoId, 124, 68, 54, 16},
};

// Milliseconds in 64 bits: differences between two readings do not suffer the wrap that a 32-bit
// tick count has after about 49.7 days.
uint64_t NowMs() { return GetTickCount64(); }

}  // namespace

// profile_ stays null here, which is why the commands and queries test it before reading a path or
// stream count.
OutputPage::OutputPage() : host_(std::make_unique<PageWriteHost>()) {
  previewOption_ = TheAuthoringConfig().outputOption != 0;
}

OutputPage::OutputPage(MediaProfile& profile, AppearanceRecord& appearance)
    : SkinnedPage(&profile, &appearance), profile_(&profile), host_(std::make_unique<PageWriteHost>()) {
  previewOption_ = TheAuthoringConfig().outputOption != 0;
  // Belongs to the page and is released in the destructor. It may be null, so painting tests it.
  frameImage_ = kit::Image::FromId(106, appearance.module);
}

OutputPage::~OutputPage() {
  // Must come first: the worker uses host_ and the writer parts, which are destroyed with the
  // members. The images go last, since painting reads them.
  StopAndJoin(true);
  DestroyWithoutHandlers();
  if (frameImage_) frameImage_->Release();
  if (picture_) picture_->Release();
}

bool OutputPage::Create(HWND sheet) {
  // The look's own module is preferred, and the language module also serves when a look exists but
  // carries none.
  HMODULE module = Appearance() ? Appearance()->module : kit::LanguageModule();
  if (!module) module = kit::LanguageModule();
  if (!module) return false;
  return Dialog::Create(module, kTemplateId, sheet);
}

PageWriteHost& OutputPage::Host() { return *host_; }

// The pointer is not owned and must outlive the job. It has to be set before the first start:
// StartWriting binds the parts when it creates job_, and a job object that already exists keeps
// the ones it was given.
void OutputPage::SetWriterParts(writejob::WriterParts* parts) { parts_ = parts; }

HWND OutputPage::Sheet() const { return Hwnd() ? GetParent(Hwnd()) : nullptr; }

// ---------------------------------------------------------------- state for the sheet

bool OutputPage::IsRunning() const { return state_.running(); }

// job_ is kept after a title ends and reused for the next one, so its existence alone does not
// mean that work is going on.
bool OutputPage::IsBusy() const { return job_ && job_->isBusy() && state_.runState() != writejob::kRunIdle; }

bool OutputPage::IsPaused() const { return state_.paused(); }

bool OutputPage::CanStart() const {
  outputpage::StartFacts facts;
  // Taken from the state and not from job_, which still exists after a finished title and would
  // otherwise block the next start.
  facts.hasJob = state_.running();
  facts.runState = state_.runState();
  facts.hasSource = profile_ && profile_->sourcePath[0];
  facts.hasOutput = profile_ && profile_->outputPath[0];
  facts.pageHasOutput = !outputPath_.empty();
  facts.hasStream = profile_ && (profile_->videoStreamCount > 0 || profile_->audioStreamCount > 0);
  return outputpage::canStart(facts);
}

// An ended job reads as 0, although its object is still there.
int32_t OutputPage::Progress() const { return job_ && state_.running() ? job_->progress() : 0; }

double OutputPage::ElapsedSeconds() const {
  // While the job is held, the clock stands at the seconds already banked. With 12 seconds banked
  // and a resume 3 seconds ago, the line below gives 15.
  if (!state_.running() || state_.paused() || state_.questionOpen()) return elapsedBefore_;
  return elapsedBefore_ + static_cast<double>(NowMs() - startTick_) / 1000.0;
}

std::string OutputPage::StatusText() const { return status_; }

std::string OutputPage::CaptionText() const {
  // Only a job is mirrored: an idle page whose start is disabled (no source, no stream)
  // leaves the sheet its own caption.
  const bool startEnabled = !state_.running() || (Item(kStartId) && IsWindowEnabled(Item(kStartId)));
  return outputpage::captionText(startEnabled, profile_ && profile_->outputPath[0], state_.questionOpen(),
                                 state_.paused(), Progress(), outputPath_, Texts());
}

void OutputPage::SetOutputPath(const char* path) { outputPath_ = path ? path : ""; }

void OutputPage::SetSourcePath(const char*) {
  // The page shows the profile's source; a new one only changes what may start.
  UpdateStartButton();
}

void OutputPage::StoreToProfile() {}

void OutputPage::Refresh() {
  // The old path is kept for comparison: a refresh with the same path leaves the last job's result
  // on display, and a different path lets the ordinary status return.
  const std::string before = outputPath_;
  SetOutputPath(profile_ ? profile_->outputPath : nullptr);
  if (outputPath_ != before) showingJobEnd_ = false;
  if (!Hwnd()) return;
  // Precedes ShowStatus, which reads the enabled state back from the start button to choose its
  // text.
  UpdateStartButton();
  UpdateControls();
  ShowStatus();
}

void OutputPage::UpdateStartButton() {
  if (HWND start = Item(kStartId)) EnableWindow(start, CanStart());
}

// ---------------------------------------------------------------- the window

bool OutputPage::OnInitDialog() {
  SkinnedPage::OnInitDialog();
  // The host gets the window before the controls exist and so before a job can be started from
  // them.
  host_->SetPage(Hwnd());
  CreateControls();
  UpdateStartButton();
  UpdateControls();
  ShowStatus();
  return false;
}

// Replaces the template's placeholders by skinned controls. A control that cannot be created is
// skipped and the page works on without it, which is why later code tests each handle or looks it
// up again.
void OutputPage::CreateControls() {
  HMODULE module = Appearance() ? Appearance()->module : kit::LanguageModule();
  HFONT font = Appearance() && Appearance()->font ? Appearance()->font : PageFont();
  // Each control takes the place of the template's placeholder of its id, or its default.
  auto place = [&](int id) {
    RECT r = {};
    // The placeholder is destroyed once its rectangle is known; otherwise two children would share
    // the id and Item could return the wrong one.
    if (HWND placeholder = Item(id)) {
      GetWindowRect(placeholder, &r);
      // A RECT is passed as its two corner points, converted from screen to page coordinates.
      MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&r), 2);
      DestroyWindow(placeholder);
      return r;
    }
    for (const Placement& p : kPlacements) {
      if (p.id != id) continue;
      r = {p.x, p.y, p.x + p.width, p.y + p.height};
      // The table is in dialog units, so the rectangle is scaled to pixels by the dialog's font.
      // An id found in neither place leaves an empty rectangle.
      MapDialogRect(Hwnd(), &r);
    }
    return r;
  };

  const RECT previewRect = place(kPreviewBoxId);
  HWND preview = kit::CreateSkinControl(kit::SkinKind::Check, WS_VISIBLE | WS_TABSTOP, previewRect, Hwnd(),
                                        kPreviewBoxId, module);
  if (preview) {
    SetWindowTextA(preview, KitText(outputpage::text::kPreview, 31).c_str());
    SendMessageA(preview, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(preview, BM_SETCHECK, previewOption_ ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  progressBar_ = kit::CreateSkinControl(kit::SkinKind::Progress, WS_VISIBLE | PBS_SMOOTH, place(kProgressBarId),
                                        Hwnd(), kProgressBarId, module);
  if (progressBar_) {
    // The bar counts whole percent while the job counts to 10000, so positions are divided by 100
    // before they are sent.
    SendMessageA(progressBar_, PBM_SETRANGE32, 0, 100);
    SendMessageA(progressBar_, PBM_SETPOS, 0, 0);
    SendMessageA(progressBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  struct ButtonRow {
    int id, textId;
    bool visible;
  };
  // Stop starts hidden because it lies on the same spot as start.
  const ButtonRow buttons[] = {
      {kStartId, outputpage::text::kStart, true},     {kPauseId, outputpage::text::kPause, true},
      {kStopId, outputpage::text::kStop, false},      {kRestoreId, outputpage::text::kRestore, true},
      {kFormatId, outputpage::text::kFormat, true},   {kInfoId, outputpage::text::kInfo, true},
  };
  for (const ButtonRow& b : buttons) {
    HWND button = kit::CreateSkinControl(kit::SkinKind::ImageButton, (b.visible ? WS_VISIBLE : 0) | WS_TABSTOP,
                                         place(b.id), Hwnd(), b.id, module);
    if (!button) continue;
    kit::SetSkinButtonImage(button, 127, module);
    if (const AppearanceRecord* look = Appearance()) {
      kit::SetSkinButtonColours(button, look->buttonTextNormal, look->buttonTextHot, look->buttonTextDisabled);
    }
    SetWindowTextA(button, KitText(b.textId, 64).c_str());
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  EnableWindow(Item(kPauseId), FALSE);
  EnableWindow(Item(kStopId), FALSE);

  const RECT statusRect = place(kStatusId);
  auto label = std::make_unique<SkinnedLabel>();
  // The label passes to statusOwner_ only when its window exists. If creation fails it is freed at
  // the end of this method, and statusOwner_ stays null, which the status code tests.
  if (label->Create("", WS_CHILD | WS_VISIBLE, statusRect, Hwnd(), kStatusId)) {
    label->SetBackColour(Appearance() ? Appearance()->backColour : RGB(59, 81, 101));
    label->SetTextColour(RGB(200, 200, 200));
    label->SetFont(font);
    statusLabel_ = label->Hwnd();
    statusOwner_ = std::move(label);
  }

  pictureRect_ = place(kPictureRectId);
  RECT inner = pictureRect_;
  // The picture lies 2 pixels inside the rectangle on each side, matching the 2-pixel borders with
  // which the frame is drawn: a rectangle of 200 by 150 leaves 196 by 146 for the picture.
  InflateRect(&inner, -2, -2);
  // Owner-drawn, so the page receives WM_DRAWITEM for it and paints it in DrawPicture.
  pictureArea_ = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, inner.left, inner.top,
                                 inner.right - inner.left, inner.bottom - inner.top, Hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureAreaId)), nullptr, nullptr);
}

// Brings the five job and format buttons in line with the run state. It is called after each
// change of state and may be repeated freely, since it derives everything afresh.
void OutputPage::UpdateControls() {
  if (!Hwnd()) return;
  const bool hasOutput = profile_ && profile_->outputPath[0];
  const outputpage::Controls c =
      outputpage::controlsFor(state_.runState(), hasOutput, CanStart(), IsRestoredForm());
  auto apply = [&](int id, bool enabled, bool shown) {
    HWND control = Item(id);
    if (!control) return;
    EnableWindow(control, enabled);
    // Shows the button without activating it, so the focus is not pulled away during a job.
    ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
  };
  apply(kStartId, c.startEnabled, c.startShown);
  apply(kPauseId, c.pauseEnabled, true);
  apply(kStopId, c.stopEnabled, c.stopShown);
  apply(kRestoreId, c.restoreEnabled, true);
  apply(kFormatId, c.formatEnabled, true);
}

void OutputPage::ShowStatus() {
  if (!Hwnd()) return;
  // Depends on the button itself, so a caller that changes what may start has to update the button
  // before calling this.
  const bool startEnabled = Item(kStartId) && IsWindowEnabled(Item(kStartId));
  const outputpage::StatusKind kind = outputpage::statusKind(
      startEnabled, !outputPath_.empty(), profile_ && profile_->sourcePath[0], state_.paused());
  // The end of the last job stays shown until the page shows another title.
  if (state_.running() || !showingJobEnd_) {
    // While a job runs this replaces status_ at each tick; after its end the text written by
    // Finish is left alone.
    status_ = outputpage::statusText(kind, profile_ ? profile_->streamMode : 0, ElapsedSeconds(), outputPath_,
                                     Texts());
  }
  if (statusOwner_) statusOwner_->SetText(status_.c_str());
  const std::string caption = CaptionText();
  // The sheet is asked only when the text differs, because this runs on every tick. captionShown_
  // is set before the message goes, so a nested call made while the sheet answers does not send it
  // again.
  if (captionMirror_ && caption != captionShown_) {
    captionShown_ = caption;
    if (HWND sheet = Sheet()) SendMessageA(sheet, outputpage::kSheetMessage, kRebuildCaption, 0);
  }
}

void OutputPage::ShowProgress() {
  if (!job_ || !state_.running()) return;
  // Once a stop is answered the bar keeps its last value; the status and picture below are still
  // brought up to date.
  if (!state_.stopping()) {
    const int32_t progress = job_->progress();
    std::string timeText;
    const double remaining = job_->timeRemaining();
    // A negative value means that the job has no estimate of its own. The time is then worked out
    // from the elapsed seconds and the progress, and is left out when that fails too.
    if (remaining >= 0) {
      timeText = outputpage::elapsedText(remaining);
    } else {
      char buffer[32] = "";
      if (kit::RemainingTime(ElapsedSeconds(), progress, buffer, sizeof buffer)) timeText = buffer;
    }
    if (progressBar_) {
      // 4250 basis points move the bar to 42.
      SendMessageA(progressBar_, PBM_SETPOS, progress / 100, 0);
      SetWindowTextA(progressBar_, outputpage::progressText(progress, timeText, state_.paused(), Texts()).c_str());
    }
  }
  ShowStatus();
  // The latest picture, fetched on this thread and drawn here.
  const int32_t pictures = job_->record().pictures.load(std::memory_order_acquire);
  // The count was read before the picture is fetched. If a newer picture arrives in between, the
  // next tick sees a different count and fetches again, so none is missed.
  if (previewOption_ && pictureArea_ && pictures != picturesShown_) {
    RECT area;
    GetClientRect(pictureArea_, &area);
    // The buffer must match the area pixel for pixel, so a change of size replaces it. An empty
    // area leaves it null and no picture is fetched.
    if (!picture_ || picture_->Width() != area.right || picture_->Height() != area.bottom) {
      if (picture_) picture_->Release();
      picture_ = area.right > 0 && area.bottom > 0 ? kit::Image::New24(area.right, area.bottom) : nullptr;
    }
    if (picture_ && job_->currentPicture(picture_->Bits(), picture_->Width(), picture_->Height(), picture_->Stride())) {
      // Advanced only after a successful fetch; a failed one is tried again at the next tick.
      picturesShown_ = pictures;
      hasPicture_ = true;
      InvalidateRect(pictureArea_, nullptr, FALSE);
    }
  }
}

bool OutputPage::OnTimer(UINT_PTR id) {
  if (id != kTimerId) return false;
  // Shown before the end is tested, so the last progress of the job still reaches the page.
  ShowProgress();
  if (job_ && state_.running() && job_->workerFinished()) {
    MSG pending;
    // Ticks already waiting are dropped here, and the timer is killed before Finish runs. Finish
    // can open a box, whose message loop would deliver them, and the sheet may start the next job
    // from its notification: killing the timer afterwards would take away the new job's timer.
    while (PeekMessageA(&pending, Hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    KillTimer(Hwnd(), kTimerId);
    timerRunning_ = false;
    Finish();
  }
  return true;
}

// Draws at the origin of dc, which must be the top left corner of the picture area. Without a
// picture, or with the preview switched off, the area is filled with black.
void OutputPage::DrawPicture(HDC dc) {
  RECT area;
  GetClientRect(pictureArea_, &area);
  if (previewOption_ && hasPicture_ && picture_) {
    picture_->Draw(dc, 0, 0);
    return;
  }
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &area, black);
}

void OutputPage::PaintTo(HDC dc) {
  if (!dc || !Hwnd()) return;
  PaintBackground(dc);
  if (frameImage_) {
    RECT frame = pictureRect_;
    const RECT source = {0, 0, frameImage_->Width(), frameImage_->Height()};
    frameImage_->DrawFramed(dc, frame, source, 2, 2, 2, 2);
  }
  if (pictureArea_) {
    RECT inner;
    GetWindowRect(pictureArea_, &inner);
    MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&inner), 2);
    // The origin is moved to the picture area because DrawPicture draws at 0, 0; restoring the
    // saved state returns dc to the caller as it was.
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, inner.left, inner.top, nullptr);
    DrawPicture(dc);
    RestoreDC(dc, saved);
  }
}

bool OutputPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint are called even without a frame image: they validate the window,
      // and without them WM_PAINT would keep coming.
      HDC dc = BeginPaint(Hwnd(), &paint);
      if (frameImage_) {
        const RECT source = {0, 0, frameImage_->Width(), frameImage_->Height()};
        frameImage_->DrawFramed(dc, pictureRect_, source, 2, 2, 2, 2);
      }
      EndPaint(Hwnd(), &paint);
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // Other owner-drawn controls are left to the base class.
      if (!item || item->CtlID != static_cast<UINT>(kPictureAreaId)) break;
      DrawPicture(item->hDC);
      result = TRUE;
      return true;
    }
    case WM_SIZE:
      if (statusLabel_) {
        RECT label, client;
        GetWindowRect(statusLabel_, &label);
        MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&label), 2);
        GetClientRect(Hwnd(), &client);
        // The caption mirror goes off when more than 5 pixels lie below the status label: with a
        // client height of 300, a label ending at 294 switches it off and one ending at 295 does
        // not. A later size does not turn it on again.
        if (label.bottom < client.bottom - 5) captionMirror_ = false;
      }
      break;
    default:
      break;
  }
  (void)wParam;
  return SkinnedPage::OnMessage(message, wParam, lParam, result);
}

void OutputPage::OnDestroy() {
  // Closing the page ends its job: the worker is joined before the window goes.
  StopAndJoin(true);
  if (timerRunning_) {
    KillTimer(Hwnd(), kTimerId);
    timerRunning_ = false;
  }
  // The handles belong to windows that are going away. Cleared, they make the drawing and status
  // code skip them.
  statusOwner_.reset();
  statusLabel_ = progressBar_ = pictureArea_ = nullptr;
}

// For the buttons, notifications other than a click are reported as handled but do nothing.
bool OutputPage::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kStartId:
      if (code == BN_CLICKED) StartCommand();
      return true;
    case kPauseId:
      if (code == BN_CLICKED) PauseCommand();
      return true;
    case kStopId:
      if (code == BN_CLICKED) StopCommand();
      return true;
    case kBatchCommand:
      // Accepted with whatever code comes along. The name before :: is looked up among types and
      // namespaces only, so it finds the enumeration and not the method of the same name.
      Notify(Notify::BatchStart);
      return true;
    case kFormatId:
      if (code == BN_CLICKED) FormatCommand();
      return true;
    case kInfoId:
      if (code == BN_CLICKED) InfoCommand();
      return true;
    case kRestoreId:
      if (code == BN_CLICKED) RestoreOutputChoice();
      return true;
    case kPreviewBoxId:
      if (code == BN_CLICKED) PreviewClicked();
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- the job

LRESULT OutputPage::Notify(outputpage::Notify code, LPARAM argument) {
  HWND sheet = Sheet();
  // None is a normal argument: a refused start yields it, and StartWriting passes it on without
  // testing.
  if (!sheet || code == outputpage::Notify::None) return 0;
  // SendMessage returns only after the sheet has handled it, so an argument may point to a local
  // variable of the caller.
  return SendMessageA(sheet, outputpage::kJobMessage, static_cast<WPARAM>(code), argument);
}

void OutputPage::TellOutputPath(const char* path) {
  // The page's copy changes first, so a sheet that asks for OutputPath while it handles the
  // message gets the new one.
  SetOutputPath(path);
  if (HWND sheet = Sheet()) {
    SendMessageA(sheet, outputpage::kListMessage, outputpage::kOutputChanged, reinterpret_cast<LPARAM>(path));
  }
}

// Runs the checks in order: extension, output path, second output, free space. The first refusal
// returns -1 and no worker is started, but a path changed by an earlier check stays changed.
int OutputPage::StartCommand() {
  if (!profile_ || state_.running()) return -1;
  // The size estimate and the writer look at the same clips: each is examined once.
  media::ProbeCacheScope probeCache;
  char changed[MAX_PATH] = "";
  // An LPCM audio-only title is a WAV file.
  if (profile_->streamMode == 10 && !writejob::wavExtensionFor(outputPath_.c_str(), changed, sizeof changed) &&
      changed[0]) {
    profile_->setOutputPath(changed, nullptr);
    TellOutputPath(changed);
  }
  // The buffer is used again and must be empty, or the WAV name from above would be taken for a
  // path chosen in the check below.
  changed[0] = 0;
  if (!writejob::validateOutputPath(*host_, outputPath_.c_str(), outputPath_.c_str(), changed, sizeof changed,
                                    false)) {
    return -1;
  }
  // Only the page and the sheet learn of the new path here; the profile takes it from outputPath_
  // in either branch below.
  if (changed[0]) TellOutputPath(changed);

  AuthoringConfig& config = TheAuthoringConfig();
  // The sound goes into a second file too when the user wants one: the title's own second
  // output, or one made from the output path.
  std::string second;
  // Only a title with both picture and sound can have a second file for its sound.
  if (config.secondOutputWanted && writejob::modeHasVideo(profile_->streamMode) &&
      writejob::modeHasAudio(profile_->streamMode)) {
    second = profile_->secondOutputPath[0]
                 ? std::string(profile_->secondOutputPath)
                 : outputpage::defaultSecondOutput(outputPath_, config.secondOutputText, profile_->audio.formatCode());
  }
  if (!second.empty()) {
    char other[MAX_PATH] = "";
    if (!writejob::validateOutputPath(*host_, second.c_str(), outputPath_.c_str(), other, sizeof other, true)) {
      return -1;
    }
    if (other[0]) {
      second = other;
      // Remembered in the configuration, from which defaultSecondOutput takes it for a later title
      // that names none.
      config.setSecondOutputText(other);
    }
    profile_->setOutputPath(outputPath_.c_str(), second.c_str());
  } else {
    profile_->setOutputPath(outputPath_.c_str(), nullptr);
    // Cleared so that the estimate below does not count a second output left from an earlier
    // start.
    profile_->secondOutputPath[0] = 0;
  }

  // The second output needs its room on the disk as well.
  const bool selectionOnly = profile_->rangeSet != 0;
  // Both parts get the same choice of range, so the sum covers one and the same stretch of the
  // title.
  const double estimate = profile_->sizeEstimate(selectionOnly ? 1 : 0) +
                          outputpage::secondOutputEstimate(*profile_, selectionOnly);
  if (!writejob::freeSpaceAllows(*host_, outputPath_.c_str(), estimate)) {
    return -1;
  }
  return StartWriting();
}

// The common end of StartCommand and BatchStart. The caller has settled the output path; from here
// on a refusal comes only from the write job.
int OutputPage::StartWriting() {
  if (!profile_) return writejob::kResultMissingInput;
  showingJobEnd_ = false;
  status_ = KitText(outputpage::text::kWriting, 31);
  if (statusOwner_) statusOwner_->SetText(status_.c_str());
  if (progressBar_) {
    SendMessageA(progressBar_, PBM_SETPOS, 0, 0);
    SetWindowTextA(progressBar_, "");
  }
  // Disabled before the job is started, so a second press cannot come in between; UpdateControls
  // sets the final state below.
  EnableWindow(Item(kStartId), FALSE);

  // Parts set from outside take precedence; otherwise the page makes its own once and keeps them
  // for later titles.
  if (!parts_) {
    if (!ownParts_) ownParts_ = std::make_unique<LibraryWriterParts>();
    parts_ = ownParts_.get();
  }
  if (!job_) job_ = std::make_unique<writejob::WriteJob>(*parts_, *host_);

  // The timer exists before the worker does: its first tick finds a record to read.
  if (Hwnd()) timerRunning_ = SetTimer(Hwnd(), kTimerId, writejob::kPollMilliseconds, nullptr) != 0;
  const int32_t result = job_->startWriting(*profile_);
  // The clock and the picture count start afresh only for a job that really runs. Resetting
  // picturesShown_ lets the first picture of the new title count as new.
  if (result == writejob::kResultOk) {
    startTick_ = NowMs();
    elapsedBefore_ = 0;
    picturesShown_ = 0;
    hasPicture_ = false;
  } else if (timerRunning_) {
    KillTimer(Hwnd(), kTimerId);
    timerRunning_ = false;
  }
  // Must precede the display calls below, which read running() and the run state from it.
  const outputpage::Effects effects = state_.started(result);
  if (effects.errorText) host_->ask(effects.errorText, {}, writejob::kBoxInfo);
  if (effects.resetProgress) ClearPage();
  if (effects.pageReset) kit::PageReset();
  if (effects.statusText == outputpage::kClearStatus) status_.clear();
  if (effects.pauseButtonText) SetWindowTextA(Item(kPauseId), KitText(effects.pauseButtonText, 64).c_str());
  UpdateControls();
  ShowProgress();
  ShowStatus();
  // Sent last, so the sheet finds the page already showing the new state. A refused start sends
  // nothing.
  Notify(effects.notify);
  return result;
}

bool OutputPage::PauseCommand() {
  if (!job_) return false;
  const bool wasPaused = state_.paused();
  const outputpage::Effects effects = state_.pausePressed();
  // The state refuses while a stop is under way or its question is open, and then neither the job
  // nor the clock is touched.
  if (effects.notify == outputpage::Notify::None) return false;
  job_->pause(state_.paused());
  // Pausing banks the seconds run so far and resuming takes a new starting point, so the pause is
  // not counted: 10 seconds of work, a pause of 60 and 5 more seconds show as 15.
  if (!wasPaused) {
    elapsedBefore_ += static_cast<double>(NowMs() - startTick_) / 1000.0;
  } else {
    startTick_ = NowMs();
  }
  SetWindowTextA(Item(kPauseId), KitText(effects.pauseButtonText, 64).c_str());
  ShowProgress();
  Notify(effects.notify);
  return true;
}

// Returns 1 when there is nothing left to ask, either because no job runs or because a stop is
// already under way.
int OutputPage::StopCommand() {
  if (!job_ || !state_.running() || state_.stopping()) return 1;
  const bool wasPaused = state_.paused();
  // ElapsedSeconds returns only the banked seconds while the question is open, so they are added
  // first. A paused job has banked them already.
  if (!wasPaused) elapsedBefore_ += static_cast<double>(NowMs() - startTick_) / 1000.0;
  state_.questionOpened();
  ShowStatus();
  const int asked = job_->stop();
  // The job's return value only tells a cancel apart; which of the other two answers was given is
  // asked of the job separately.
  const int answer = asked == 0 ? writejob::kAnswerCancel
                                : (job_->stopYes() ? writejob::kAnswerYes : writejob::kAnswerNo);
  const outputpage::Effects effects = state_.questionAnswered(answer);
  // Leaves the time spent on the question out of the count. It is needed after yes or no as well:
  // the state is then no longer paused, and a job that was paused would otherwise count from a
  // tick before its pause.
  if (!state_.paused()) startTick_ = NowMs();
  if (effects.pauseButtonText) SetWindowTextA(Item(kPauseId), KitText(effects.pauseButtonText, 64).c_str());
  UpdateControls();
  ShowStatus();
  return asked == 0 ? 0 : 1;
}

int OutputPage::AskStop() {
  if (!IsBusy()) return 1;
  HWND sheet = Sheet();
  // A hidden sheet is brought back before the question is put.
  if (sheet && !IsWindowVisible(sheet)) ShowWindow(sheet, SW_SHOW);
  if (StopCommand() == 0) return 0;
  // The job ends on its own; its end is seen by the timer, which keeps running while this
  // waits: the window answers messages meanwhile, and the wait is bounded.
  const uint64_t until = NowMs() + 10000;
  while (state_.running() && NowMs() < until) {
    // Wakes at input or after 20 ms, whichever comes first. The messages dispatched below include
    // the timer's, whose handler calls Finish and so ends this loop; after 10 seconds the method
    // returns 1 regardless.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 1;
}

void OutputPage::StopAndJoin(bool deleteFile) {
  // Makes a repeated call harmless, such as the destructor's after OnDestroy.
  if (!job_) return;
  // A worker that has already ended is not asked to stop; only its join remains.
  if (job_->isBusy() && !job_->workerFinished()) job_->requestStop(deleteFile);
  if (timerRunning_ && Hwnd()) KillTimer(Hwnd(), kTimerId);
  timerRunning_ = false;
  // The final join: the worker ends at its next step.
  job_.reset();
  // Called only to put the state back to idle. The effects are dropped, so no box appears and the
  // sheet is not notified. The outcome must not be None, which would leave the state as it is.
  state_.finished(deleteFile ? writejob::Outcome::Failed : writejob::Outcome::Stopped, 0);
}

void OutputPage::Finish() {
  if (!job_ || !state_.running()) return;
  int32_t code = 0;
  const writejob::Outcome outcome = job_->finish(&code);
  if (outcome == writejob::Outcome::None) return;
  // Read before the state changes: once the job no longer runs, ElapsedSeconds returns the banked
  // part alone, without the stretch since startTick_.
  const double elapsed = ElapsedSeconds();
  elapsedBefore_ = elapsed;
  const outputpage::Effects effects = state_.finished(outcome, code);
  // Keeps ShowStatus from replacing the text set below, until a new start or a refresh with
  // another path.
  showingJobEnd_ = true;

  if (effects.statusText == outputpage::text::kDone) {
    status_ = KitText(outputpage::text::kDone, 64) + " " + outputpage::elapsedText(elapsed) + ")";
  } else if (effects.statusText == outputpage::text::kStopped) {
    status_ = KitText(outputpage::text::kStopped, 16);
  } else if (effects.statusText == outputpage::kClearStatus) {
    status_.clear();
  }
  if (statusOwner_) statusOwner_->SetText(status_.c_str());
  if (outcome == writejob::Outcome::Done && progressBar_) {
    // The whole title is written, whatever the last tick showed.
    SendMessageA(progressBar_, PBM_SETPOS, 100, 0);
    SetWindowTextA(progressBar_, outputpage::progressText(writejob::kProgressEnd, "", false, Texts()).c_str());
  }
  if (effects.resetProgress) ClearPage();
  if (effects.pageReset) kit::PageReset();
  if (effects.pauseButtonText) SetWindowTextA(Item(kPauseId), KitText(effects.pauseButtonText, 64).c_str());
  // The reason is shown before the sheet is notified, so it does not appear over a job started
  // from that notification.
  if (effects.errorText) host_->ask(effects.errorText, {}, writejob::kBoxInfo);
  UpdateControls();

  // The page is idle now: the sheet may start the next job from this notification, and
  // when it does the page is left to that job.
  int32_t next = 0;
  // next lives on the stack, which suffices because the sheet writes to it before the call
  // returns. Either way of answering counts.
  const LRESULT answer = Notify(effects.notify, reinterpret_cast<LPARAM>(&next));
  if (answer == 1 || next == 1) return;
  // The button comes first because ShowStatus reads it for the caption and the kind of status.
  UpdateStartButton();
  UpdateControls();
  ShowStatus();
}

// Collects its refusals as texts in problems. It goes straight to StartWriting, so the path,
// second output and free space steps of StartCommand do not run for a batch title.
int OutputPage::BatchStart(std::vector<std::string>& problems, bool allowOverwrite) {
  if (!profile_) return writejob::kResultMissingInput;
  auto problem = [&](int textId, dw::FormatArgs args) {
    problems.push_back(dw::FormatText(KitText(textId, 1024).c_str(), args));
  };
  if (!profile_->outputPath[0]) {
    problem(43376, {profile_->sourcePath});
    return 1;
  }
  // The folder matters only while the file does not exist. An existing file is refused unless
  // overwriting is allowed, and its folder needs no test.
  if (host_->fileState(profile_->outputPath) == 0) {
    char folder[MAX_PATH] = "";
    if (writejob::FolderOfPath(profile_->outputPath, folder, sizeof folder)) {
      const int found = host_->testFolder(folder);
      if (found == 0) {
        problem(43379, {folder});
        return 3;
      }
      // A folder that is missing but can be made is created here, before the job opens a file in
      // it.
      if (found == 2 && !host_->createFolder(folder)) {
        problem(43378, {folder});
        return 4;
      }
    }
  } else if (!allowOverwrite) {
    problem(43377, {profile_->sourcePath, profile_->outputPath});
    return 2;
  }
  // The page's copy follows the profile, since the status and the caption show that copy.
  SetOutputPath(profile_->outputPath);
  const int result = StartWriting();
  if (result != 0) {
    // Held in a named string because the format arguments take a pointer into it.
    const std::string reason = KitText(writejob::resultText(result), 512);
    problem(43380, {profile_->sourcePath, reason.c_str()});
  }
  return result;
}

// ---------------------------------------------------------------- the other commands

void OutputPage::ClearPage() {
  if (progressBar_) {
    SetWindowTextA(progressBar_, "");
    SendMessageA(progressBar_, PBM_SETPOS, 0, 0);
  }
  // The image buffer itself is kept for the next job; with the flag off, DrawPicture fills the
  // area with black.
  hasPicture_ = false;
  if (pictureArea_) InvalidateRect(pictureArea_, nullptr, FALSE);
}

void OutputPage::PreviewClicked() {
  HWND box = Item(kPreviewBoxId);
  previewOption_ = box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // Stored in the shared configuration, where the constructors read it for the next page.
  TheAuthoringConfig().outputOption = previewOption_ ? 1 : 0;
  // Switching off blanks the area at once. Switching on draws nothing here: the next tick fetches
  // a picture if the job's count differs from picturesShown_.
  if (!previewOption_ && pictureArea_) {
    hasPicture_ = false;
    InvalidateRect(pictureArea_, nullptr, FALSE);
  }
}

void OutputPage::FormatCommand() {
  if (!profile_ || !formatChooser_ || state_.running()) return;
  // The dialog edits a copy, so a cancel leaves the title's profile as it was.
  MediaProfile copy(*profile_);
  HWND sheet = Sheet();
  const intptr_t cookie = kit::ModalBegin(sheet);
  const bool confirmed = formatChooser_(sheet, copy);
  kit::ModalEnd(sheet, cookie);
  if (!confirmed) return;
  // The message carries the address of a local copy, so the sheet has to take over what it needs
  // before it returns.
  if (sheet) SendMessageA(sheet, outputpage::kPageMessage, outputpage::kNewFormat, reinterpret_cast<LPARAM>(&copy));
  releaseLocks(TheAuthoringConfig(), true, true);
  // Evaluated after the message and the release of the locks, both of which can change what is
  // compared.
  EnableWindow(Item(kRestoreId), !IsRestoredForm());
}

void OutputPage::InfoCommand() {
  if (HWND sheet = Sheet()) SendMessageA(sheet, outputpage::kPageMessage, outputpage::kInformation, 0);
}

bool OutputPage::IsRestoredForm() const {
  // Without a saved profile there is nothing to go back to, and the answer true keeps restore
  // disabled.
  if (!profile_ || !savedProfile_) return true;
  MediaProfile copy(*savedProfile_);
  normaliseProfile(copy, TheAuthoringConfig());
  // Marks, selection and output paths belong to the title and not to its format. They are copied
  // over so that a difference in them does not offer a restore.
  copy.markIn = profile_->markIn;
  copy.markOut = profile_->markOut;
  copy.rangeSet = profile_->rangeSet;
  copy.selectionStart = profile_->selectionStart;
  copy.selectionEnd = profile_->selectionEnd;
  copy.setOutputPath(profile_->outputPath, profile_->secondOutputPath[0] ? profile_->secondOutputPath : nullptr);
  const AuthoringConfig& config = TheAuthoringConfig();
  if (config.audioLocked && profile_->audio.formatCode() == media::kFormatAc3 &&
      savedProfile_->audio.formatCode() != media::kFormatAc3) {
    // With the sound locked and now AC-3 where the saved one was not, the bit rate is left out of
    // the comparison: a saved 192000 against a present 448000 does not count as a difference.
    copy.audio.bitRate = profile_->audio.bitRate;
  }
  // A GOP override on the current profile also means changed, matching RestoreOutputChoice, which
  // sets an override back to 0.
  return copy.sameAs(*profile_) && profile_->gopOverride[0] < 1;
}

void OutputPage::RestoreOutputChoice() {
  if (!profile_ || !savedProfile_ || state_.running()) return;
  EnableWindow(Item(kRestoreId), FALSE);
  // Both paths are saved and put into the restored copy below, so restoring the format does not
  // bring back the saved profile's file names.
  const std::string output = profile_->outputPath;
  const std::string second = profile_->secondOutputPath;
  AuthoringConfig& config = TheAuthoringConfig();
  const int32_t savedFormat = savedProfile_->audio.formatCode();
  // Must come before normaliseProfile, which takes the configuration into account. It applies only
  // when the channels alone are locked and the saved sound is Layer III, AC-3 or LPCM.
  if (config.channelsLocked && !config.audioLocked &&
      ((savedFormat == media::kFormatMpegAudio && savedProfile_->audio.mpegLayer == 3) ||
       savedFormat == media::kFormatAc3 || savedFormat == media::kFormatLpcm)) {
    releaseLocks(config, false, true);
  }
  MediaProfile restored(*savedProfile_);
  normaliseProfile(restored, config);
  restored.setOutputPath(output.c_str(), second.empty() ? nullptr : second.c_str());
  if (restored.gopOverride[0] > 0) restored.setGop(0, 0);
  if (HWND sheet = Sheet()) {
    // The page does not write to its own profile here; it hands the restored one to the sheet, and
    // the pointer is valid only during the call.
    SendMessageA(sheet, outputpage::kPageMessage, outputpage::kNewFormat, reinterpret_cast<LPARAM>(&restored));
  }
}

}  // namespace dw
