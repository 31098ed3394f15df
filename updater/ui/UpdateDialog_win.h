// The main window (dialog 102): the whole user interface of the check and download
// modes. It checks by itself shortly after it opens, shows the release notes and the
// size to download, downloads on request and reports every outcome. Button 1 carries
// the update; its caption and effect follow the state:
//
//   state             button 1              hint line        entered by
//   checking          disabled, unchanged   unchanged        timer 1501, Retry
//   update available  enabled, "Download"   124 (126)        a check that found files
//                                                            (a failed download)
//   downloading       enabled, "Abort"      speed line       Download
//   staged            disabled, "Download"  empty            a complete download, or the
//                                                            completion marker at start
//   up to date        disabled, "Check"     unchanged        a check that found nothing
//   retry             enabled, "Retry"      125              a failed or stopped check
//
// Every run of the download worker happens inside RunJobModal, which pumps messages
// until the worker ends, so that the window stays responsive and can stop or hold it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Dialog.h"
#include "framework/Handle.h"
#include "ui/Progress.h"

class UpdateJob;

class UpdateDialog : public Dialog {
public:
  UpdateDialog();
  // Writes an empty "UpdateTime" after a failed or stopped download, then lets go of
  // the job, the font and the rich-edit library (after the window that uses them).
  ~UpdateDialog() override;

  // Quiet check mode: the window stays hidden unless the check finds files.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool IsQuiet() const { return quiet_; }

  // The check and download flow.
  //
  // Runs the job's worker and pumps messages until it ends; true when the run ended
  // with result 0 and was not stopped.
  bool RunJobModal();
  // 0 when files are available, 1 when nothing is to be done, else the failing
  // result code (2 to 5).
  int CheckForUpdates();
  // True when every file is staged.
  bool DownloadUpdates();
  // The status text of a result code (0 to 5; others leave the status alone).
  void ShowResult(int code);
  // Stops the running worker: waits for it up to 5 s, then gives up on it
  // (UpdateJob::Abort).
  void AbortJob();

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(int id, NMHDR* header, LRESULT& result) override;
  bool OnTimer(UINT_PTR id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnDestroy() override;

private:
  void OnButton1();
  void OnClose();
  void OnHelp();
  void OnProgressTick();
  // The key table of a transfer: focus moves, Enter on a button, nothing else.
  void OnTransferKey(WPARAM key);

  void CreateTextBox();
  void CreateWindowFont();
  void LayOut();
  void SetStatus(const char* text);
  void SetHint(const char* text);
  void SetButton1(const char* text);
  void SetTextBox(const char* text);
  void SetProgressRange(int32_t high);
  void SetProgressPosition(int32_t position);
  void SetHintWidth(int margin);
  void WriteUpdateTime();
  void DestroyNow();
  // Pumps messages until the worker of the job's last run has ended, so that a new
  // run never starts under it; false when the window is to close instead.
  bool WaitForLateWorker();
  // Lets go of the current job; one whose worker still runs is kept until it ends,
  // so that the window never waits for it.
  void RetireJob();
  void ReleaseEndedJobs();

  std::unique_ptr<UpdateJob> job_;
  std::vector<std::unique_ptr<UpdateJob>> retired_;
  bool waitingForWorker_ = false;
  // When button 1 became "Abort": a second click of a double click must not abort
  // the download the first one started.
  DWORD abortShownAt_ = 0;
  UniqueModule richEdit2_;
  UniqueGdiObject<HFONT> font_;
  HICON icon_ = nullptr;  // a shared icon from LoadIcon: never destroyed
  bool quiet_ = false;
  bool downloadDone_ = false;
  bool closeRequested_ = false;
  bool downloadFailed_ = false;
  SpeedSampler sampler_;
};
