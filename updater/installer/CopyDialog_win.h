// The copying window of install mode (dialog 103): shows the steps of StagedInstall.
// It checks the stage against the completion marker's record and that every
// destination can be written, copies the files over the installation on a worker
// thread while a progress bar follows, and cleans the staging folder up. A stage
// that can never be installed is discarded with a message. Ends with IDOK when the
// editor is to be started, IDCANCEL when not.
#pragma once

#include <cstdint>
#include <vector>

#include "updater/framework/Dialog.h"
#include "updater/installer/StagedInstall_win.h"

namespace patchling {

class CopyDialog : public Dialog {
public:
  static constexpr int kFinishCommand = 201;
  static constexpr UINT_PTR kProgressTimer = 1502;
  static constexpr UINT kProgressIntervalMs = 100;
  static constexpr DWORD kPieceSize = StagedInstall::kPieceSize;

  CopyDialog() = default;
  ~CopyDialog() override = default;

  // The steps of the window (see StagedInstall), open to tests.
  void Enumerate(const char* folder) { install_.Enumerate(folder); }
  bool PreFlight() const { return install_.PreFlight(); }
  bool CopyStep() { return install_.CopyStep(); }
  int32_t FileCount() const { return install_.FileCount(); }
  const char* StagedFileAt(int32_t index) const { return install_.StagedFileAt(index); }
  int32_t Total() const { return install_.Total(); }
  int32_t Copied() const { return install_.Copied(); }
  int32_t Index() const { return install_.Index(); }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;

private:
  static unsigned __stdcall CopyWorker(void* self);
  bool StartCopying();
  void Finish();
  // Discards a stage that can never be installed and says so; the editor starts.
  void DiscardWithMessage(const char* staging);

  StagedInstall install_;
  std::vector<StagedFileRecord> record_;
  bool copying_ = false;
};

}  // namespace patchling
