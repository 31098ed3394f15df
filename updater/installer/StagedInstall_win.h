// The steps of installing a stage, apart from the copying window that shows them:
// listing the staged files, checking them against the completion marker's record,
// making sure every destination can be written, and copying piece by piece. Data in
// (the staging and program folders on disk), data out (the decisions and counts),
// so that every decision is tested without a window.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "updater/engine/Places.h"
#include "updater/framework/Handle.h"
#include "updater/installer/StageRecord.h"

namespace patchling {

// What the installer makes of a stage before copying.
enum class StageVerdict {
  kReady,      // the stage matches its record and every destination can be written
  kTransient,  // a destination is locked or read-only: keep the stage for the next start
  kRefused,    // the stage does not match its record (a file missing, added, changed or of
               // another size), the record is unreadable, or a destination can never be
               // written (an unsafe name, a folder, a file where a folder must go):
               // discard the stage, so that the next check starts afresh
};

class StagedInstall {
public:
  static constexpr DWORD kPieceSize = 4096;

  StagedInstall() = default;
  StagedInstall(const StagedInstall&) = delete;
  StagedInstall& operator=(const StagedInstall&) = delete;

  // Adds the files below a folder (recursively) to the list and their sizes to the
  // total, skipping names that begin with '.' and the completion marker.
  void Enumerate(const char* folder);
  // Whether the listed files are exactly those of the record (names compared below
  // the staging folder, ignoring case), each of the recorded size and digests.
  bool MatchesRecord(const char* stagingFolder, const std::vector<StagedFileRecord>& record) const;
  // True when every listed destination lies inside the installation and can be
  // written; a locked one is waited for about five seconds.
  bool PreFlight() const { return PreFlightVerdict() == StageVerdict::kReady; }
  StageVerdict PreFlightVerdict() const;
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
  bool Complete() const { return copied_.load() == total_ && index_.load() >= FileCount(); }
  void MarkListIncomplete() { listIncomplete_ = true; }

private:
  struct StagedFile {
    char path[kPathSize];
  };

  bool DestinationOf(const char* stagedPath, char* out, size_t size) const;
  bool OpenPair(const char* stagedPath);
  void ClosePair();

  std::vector<StagedFile> files_;
  // A staged path too long to list: the installation cannot be complete.
  bool listIncomplete_ = false;
  int32_t total_ = 0;

  // Written by the copying thread; others read them.
  std::atomic<int32_t> index_{0};
  std::atomic<int32_t> copied_{0};
  // The copying thread's alone.
  UniqueHandle source_;
  UniqueHandle target_;
  char buffer_[kPieceSize];
};

// Reads the completion marker's record; false when it cannot be read or trusted.
bool ReadStageRecord(const char* markerPath, std::vector<StagedFileRecord>& record);

// After a copy that stopped part way: the files already installed have left the
// stage, so the marker records only those still staged, for the next start.
bool RecordRemainingStage(const char* markerPath, const char* stagingFolder,
                          const std::vector<StagedFileRecord>& record);

// Removes the staging folder with everything in it (the marker included), so that
// the next check downloads afresh. True when nothing of it is left.
bool DiscardStage(const char* stagingFolder);

}  // namespace patchling
