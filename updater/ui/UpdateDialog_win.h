// The main window (dialog 102): the whole user interface of the check and download
// modes. It checks by itself shortly after it opens, shows the release notes and the
// size to download, downloads on request and reports every outcome. The flow itself
// (engine/UpdateFlow_win) decides; the window shows its states (engine/FlowRules.h)
// through button 1, the hint line and the status line, and keeps itself responsive
// while a worker runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "updater/engine/UpdateFlow_win.h"
#include "updater/framework/Dialog.h"
#include "updater/framework/Handle.h"
#include "updater/ui/Progress.h"

namespace patchling {

class UpdateDialog : public Dialog, private UpdateFlowHost {
public:
  UpdateDialog();
  // Writes an empty "UpdateTime" after a failed or stopped download, then lets go of
  // the job, the font and the rich-edit library (after the window that uses them).
  ~UpdateDialog() override;

  // Quiet check mode: the window stays hidden unless the check finds files.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool IsQuiet() const { return quiet_; }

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
  // The steps of button 1: a check, then a download of what it offered.
  void RunCheck();
  void RunDownload();
  // The status text of a result code (0 to 5; others leave the status alone).
  void ShowResult(int code);
  void ShowState(FlowState state);

  // UpdateFlowHost: the window pumps its messages while the flow waits.
  bool WaitForLateWorker(UpdateJob& job) override;
  void RunStarted(int32_t range) override;
  void WaitForRun(UpdateJob& job) override;
  void RunEnded(bool done, int32_t total) override;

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

  UpdateFlow flow_{*this};
  // A WM_QUIT that arrived while a worker ran: passed on once the run is over.
  bool quitSeen_ = false;
  WPARAM quitCode_ = 0;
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

}  // namespace patchling
