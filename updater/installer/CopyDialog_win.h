// The copying window of install mode (dialog 103): lists the staged files, makes
// sure every destination can be written, copies the files over the installation
// on a worker thread while a progress bar follows, and cleans the staging folder
// up. Ends with IDOK when the editor is to be started, IDCANCEL when not.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/Places.h"
#include "framework/Dialog.h"
#include "framework/Handle.h"

class CopyDialog : public Dialog {
public:
  static constexpr int kFinishCommand = 201;
  static constexpr UINT_PTR kProgressTimer = 1502;
  static constexpr UINT kProgressIntervalMs = 100;
  static constexpr DWORD kPieceSize = 4096;

  CopyDialog() = default;
  ~CopyDialog() override = default;

  // The steps of the window, open to tests; the window runs them in this order.
  //
  // Adds the files below a folder (recursively) to the list and their sizes to the
  // total, skipping names that begin with '.' and the completion marker.
  void Enumerate(const char* folder);
  // True when every listed destination lies inside the installation and can be
  // written; a locked one is waited for about five seconds.
  bool PreFlight() const;
  // Copies the next piece of at most kPieceSize bytes; false when the copy is over,
  // because every file is done or because one could not be copied.
  bool CopyStep();

  int32_t FileCount() const { return static_cast<int32_t>(files_.size()); }
  // The full path of a listed file; "" for an index outside the list.
  const char* StagedFileAt(int32_t index) const {
    return index >= 0 && index < FileCount() ? files_[static_cast<size_t>(index)].path : "";
  }
  int32_t Total() const { return total_; }
  int32_t Copied() const { return copied_.load(); }
  int32_t Index() const { return index_.load(); }

protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;

private:
  struct StagedFile {
    char path[kPathSize];
  };

  static unsigned __stdcall CopyWorker(void* self);
  bool StartCopying();
  void Finish();
  bool DestinationOf(const char* stagedPath, char* out, size_t size) const;
  bool OpenPair(const char* stagedPath);
  void ClosePair();

  std::vector<StagedFile> files_;
  // A staged path too long to list: the installation cannot be complete.
  bool listIncomplete_ = false;
  int32_t total_ = 0;
  bool copying_ = false;

  // Written by the worker only once it runs; the window reads them.
  std::atomic<int32_t> index_{0};
  std::atomic<int32_t> copied_{0};
  // The worker's alone.
  UniqueHandle source_;
  UniqueHandle target_;
  char buffer_[kPieceSize];
};
