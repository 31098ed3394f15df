// The fourth page of the authoring sheet (dialog template 158 of the language module):
// where a title is written. It starts, pauses and stops the write job, shows its progress,
// the time written and the current picture, and lets the user change or restore the
// output format of the current title.
//
// Threads: the job's worker (writejob::WriteJob) shares only its progress record with the
// page. Timer 1106 polls that record every 150 ms on the window thread, which alone draws;
// the worker's callback only stores. The window thread waits for the worker only at the
// final join (page destroyed or library unloaded), never while the job runs.
//
// What the page tells its parent (the sheet):
//   message 1524, wParam = outputpage::Notify (1 started, 2 batch start, 4 paused,
//     5 resumed, 6 finished, 7 stopped). For 6 and 7, lParam points to an int32_t that
//     starts at 0; the sheet sets it to 1 (or answers 1) when it started another job from
//     that notification. The page is then left to the new job and touches nothing more.
//   message 1624, wParam 8, lParam = the new output path (const char*): the page changed
//     the output path (the WAV extension of an LPCM title, or another file the user picked).
//   message 1224, wParam 1113, lParam = a MediaProfile*: a new output format or the
//     restored one; wParam 1048: the information command.
//   message 2030, wParam 75, lParam = a 260-byte buffer holding the output path: whether
//     the editor has that file open (answer 1 or 2; the buffer echoes the path).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discwright/pages/OutputPagePlan.h"
#include "discwright/pages/SkinnedPage.h"

class LibraryWriterParts;
class MediaProfile;

namespace writejob {
class WriteHost;
class WriterParts;
class WriteJob;
}  // namespace writejob

namespace dw {

class PageWriteHost;

class OutputPage : public SkinnedPage {
public:
  static constexpr int kTemplateId = 158;
  // Control ids of template 158 (and the picture area's own id).
  enum : int {
    kProgressBarId = 1096,
    kPreviewBoxId = 1097,
    kStartId = 1101,
    kPauseId = 1102,
    kStopId = 1103,
    kPictureRectId = 1106,  // the rectangle the picture area fills
    kBatchCommand = 1107,   // the sheet presses it to start a batch
    kStatusId = 1108,
    kFormatId = 1111,
    kInfoId = 1112,
    kRestoreId = 1115,
    kPictureAreaId = 0xFFFF,
  };
  static constexpr UINT_PTR kTimerId = 1106;
  // Message 2030 code that asks the sheet to rebuild its caption (the mirror changed).
  static constexpr int kRebuildCaption = 111;

  // For the factory: no profile, no look (the page shows nothing of a title).
  OutputPage();
  OutputPage(MediaProfile& profile, AppearanceRecord& appearance);
  // A job still running is stopped without a question (its file deleted, as answer Yes)
  // and its worker joined before anything it uses goes.
  ~OutputPage() override;

  // Creates the page from template 158 of the language module as a child of the sheet
  // (hidden; the sheet places and shows it). False without the module or the template.
  bool Create(HWND sheet);

  // ---- what the sheet calls
  // Takes the profile's output path and shows the controls and status text for it.
  void Refresh() override;
  void SetSourcePath(const char* path) override;
  // The page edits nothing of the profile but the preview option: nothing to store.
  void StoreToProfile() override;
  // Replaces the page's copy of the output path (null clears it).
  void SetOutputPath(const char* path);
  const char* OutputPath() const { return outputPath_.c_str(); }
  // Start enabled exactly when CanStart.
  void UpdateStartButton();
  // No job, not running, the profile has a source and an output path, the page's output
  // path is set and the profile has a video or an audio stream.
  bool CanStart() const;
  // A job exists and is not idle.
  bool IsBusy() const;
  // A worker exists (running, paused or finishing, until finish() ran).
  bool IsRunning() const;
  bool IsPaused() const;
  // Before the sheet closes: 1 at once without a job; else the stop question. Cancel: 0
  // and the job goes on as it was (paused stays paused). Yes or No: the job ends (the
  // window keeps answering messages while its end is awaited, bounded); 1.
  int AskStop();
  // Stops a job without a question (answer Yes: deleteFile, else No) and joins its worker:
  // the library's shutdown and the entry object's destruction.
  void StopAndJoin(bool deleteFile);

  // ---- the buttons (the same as pressing them)
  // Start: checks and starts the job; 0 when it started, else the reason (a result code
  // of the write job, or -1 when a check refused).
  int StartCommand();
  // Pause/resume toggle; true when the state changed.
  bool PauseCommand();
  // Stop question; 0 when cancelled, else 1.
  int StopCommand();
  // One title of a batch (the sheet's batch protocol): the result of batchCheck (0 started;
  // 1 no output path; 2 the output exists and overwriting is not allowed; 3 the folder can
  // be neither found nor made; 4 it could not be made; else a write job's code), with the
  // problem texts appended to problems.
  int BatchStart(std::vector<std::string>& problems, bool allowOverwrite);

  // The job's progress in basis points (0 to 10000), the status text shown, the elapsed
  // seconds; for the sheet's caption and for tests.
  int32_t Progress() const;
  std::string StatusText() const;
  double ElapsedSeconds() const;
  // Caption mirror: the text the sheet shows in its caption while a job runs ("" idle).
  std::string CaptionText() const;
  bool CaptionMirror() const { return captionMirror_; }

  // ---- what the sheet hands in
  // The sheet's saved profile, for the restore command and the restored-form test (null:
  // restore is never offered).
  void SetSavedProfile(const MediaProfile* saved) { savedProfile_ = saved; }
  // The output format dialog: edits the copy; true when the user confirmed. Unset: the
  // format command changes nothing.
  using FormatChooser = std::function<bool(HWND owner, MediaProfile& copy)>;
  void SetFormatChooser(FormatChooser chooser) { formatChooser_ = std::move(chooser); }

  // ---- seams for tests (the page's own window-side host and writer parts otherwise)
  PageWriteHost& Host();
  void SetWriterParts(writejob::WriterParts* parts);
  // Paints the page (background, picture frame, picture) into dc.
  void PaintTo(HDC dc);

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  void CreateControls();
  void UpdateControls();
  void ShowStatus();
  void ShowProgress();
  void DrawPicture(HDC dc);
  void Finish();
  void ClearPage();
  void RestoreOutputChoice();
  bool IsRestoredForm() const;
  void FormatCommand();
  void InfoCommand();
  void PreviewClicked();
  int StartWriting();
  LRESULT Notify(outputpage::Notify code, LPARAM argument = 0);
  void TellOutputPath(const char* path);
  HWND Sheet() const;

  MediaProfile* profile_ = nullptr;
  const MediaProfile* savedProfile_ = nullptr;
  std::string outputPath_;
  bool previewOption_ = true;
  bool captionMirror_ = true;
  outputpage::JobState state_;
  uint64_t startTick_ = 0;
  double elapsedBefore_ = 0;  // seconds written before the current pause
  bool timerRunning_ = false;
  std::string status_;
  std::string captionShown_;
  std::unique_ptr<SkinnedLabel> statusOwner_;
  HWND progressBar_ = nullptr;
  HWND statusLabel_ = nullptr;
  HWND pictureArea_ = nullptr;
  RECT pictureRect_ = {};
  kit::Image* frameImage_ = nullptr;  // image 106, owned
  kit::Image* picture_ = nullptr;     // the last picture shown, owned
  int32_t picturesShown_ = 0;
  bool hasPicture_ = false;
  bool showingJobEnd_ = false;  // the status shows how the last job ended
  FormatChooser formatChooser_;
  std::unique_ptr<PageWriteHost> host_;
  std::unique_ptr<LibraryWriterParts> ownParts_;
  writejob::WriterParts* parts_ = nullptr;
  std::unique_ptr<writejob::WriteJob> job_;
};

}  // namespace dw
