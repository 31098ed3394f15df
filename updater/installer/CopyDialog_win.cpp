#include "installer/CopyDialog_win.h"

#include <commctrl.h>
#include <process.h>

#include <cstring>

#include "engine/Places_win.h"
#include "engine/Texts_win.h"
#include "installer/InstallTarget.h"
#include "resources/resource.h"

namespace {

// A destination held open by the running editor gets about five seconds to be
// released in the pre-flight, and about six more when it is deleted for the copy.
constexpr int kOpenRetries = 25;
constexpr int kDeleteRetries = 30;
constexpr DWORD kRetryPauseMs = 200;

template <typename Attempt>
bool WithRetries(int retries, Attempt attempt) {
  for (int tried = 0;; ++tried) {
    if (attempt()) return true;
    if (tried == retries) return false;
    Sleep(kRetryPauseMs);
  }
}

// Totals and counts keep the low 32 bits, as the sizes they add up do.
int32_t AddWrapping(int32_t sum, uint32_t amount) {
  return static_cast<int32_t>(static_cast<uint32_t>(sum) + amount);
}

bool CreateAndDeleteFile(const char* path) {
  UniqueHandle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  file.Close();
  DeleteFileA(path);
  return true;
}

// A destination that does not exist yet. When its folder exists, the file itself
// is created and deleted again. When the folder is missing too, the copy will
// create it: the nearest existing folder must then take a new folder, which is
// tried with the first missing one.
bool DestinationCanBeCreated(const char* destination) {
  char path[kPathSize];
  if (!CopyText(path, sizeof path, destination)) return false;
  char* cut = std::strrchr(path, '\\');
  if (!cut) return false;
  *cut = '\0';
  if (FolderExists(path)) return CreateAndDeleteFile(destination);

  while (true) {
    cut = std::strrchr(path, '\\');
    if (!cut) return false;
    *cut = '\0';
    if (PathExists(path)) {
      if (!FolderExists(path)) return false;  // a file stands where a folder must go
      *cut = '\\';
      break;
    }
  }
  if (!CreateDirectoryA(path, nullptr)) return false;
  RemoveDirectoryA(path);
  return true;
}

bool DestinationCanBeWritten(const char* destination) {
  const DWORD attributes = GetFileAttributesA(destination);
  if (attributes == INVALID_FILE_ATTRIBUTES) return DestinationCanBeCreated(destination);
  // A folder can never be replaced by a file, however long one waits.
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  return WithRetries(kOpenRetries, [destination] {
    UniqueHandle file(CreateFileA(destination, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
  });
}

}  // namespace

void CopyDialog::Enumerate(const char* folder) {
  char pattern[kPathSize];
  if (!JoinPath(folder, "*.*", pattern, sizeof pattern)) {
    listIncomplete_ = true;
    return;
  }
  WIN32_FIND_DATAA found;
  UniqueFindHandle search(FindFirstFileA(pattern, &found));
  if (!search.IsValid()) return;
  do {
    // Also skips "." and "..".
    if (found.cFileName[0] == '.') continue;
    StagedFile file;
    if (!JoinPath(folder, found.cFileName, file.path, sizeof file.path)) {
      listIncomplete_ = true;
      continue;
    }
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Enumerate(file.path);
      continue;
    }
    if (IsCompletionMarkerName(found.cFileName)) continue;
    total_ = AddWrapping(total_, found.nFileSizeLow);
    files_.push_back(file);
  } while (FindNextFileA(search.Get(), &found));
}

bool CopyDialog::DestinationOf(const char* stagedPath, char* out, size_t size) const {
  char staging[kPathSize];
  return GetStagingFolder(staging, sizeof staging) &&
         SafeInstallDestinationOf(ProgramFolder(), staging, stagedPath, out, size);
}

bool CopyDialog::PreFlight() const {
  if (listIncomplete_) return false;
  for (const StagedFile& file : files_) {
    char destination[kPathSize];
    if (!DestinationOf(file.path, destination, sizeof destination)) return false;
    // The running program is moved aside, never opened for writing.
    if (IsPatchlingProgram(file.path)) continue;
    if (!DestinationCanBeWritten(destination)) return false;
  }
  return true;
}

bool CopyDialog::OpenPair(const char* stagedPath) {
  // Checked before the staged file is opened: a device name there would open the
  // device.
  char destination[kPathSize];
  if (!DestinationOf(stagedPath, destination, sizeof destination)) return false;
  source_.Attach(CreateFileA(stagedPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source_.IsValid()) return false;

  if (PathExists(destination)) {
    if (IsPatchlingProgram(destination)) {
      // A running program cannot be deleted but can be renamed. The next start
      // deletes the old copy; a failure here shows as a failed create below.
      char oldCopy[kPathSize];
      if (OldCopyPathOf(destination, oldCopy, sizeof oldCopy)) {
        MoveFileExA(destination, oldCopy, MOVEFILE_REPLACE_EXISTING);
      }
    } else if (!WithRetries(kDeleteRetries,
                            [&destination] { return DeleteFileA(destination) != 0; })) {
      return false;
    }
  }
  if (!MakeParentFolders(destination)) return false;
  target_.Attach(CreateFileA(destination, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return target_.IsValid();
}

void CopyDialog::ClosePair() {
  source_.Close();
  target_.Close();
}

bool CopyDialog::CopyStep() {
  const int32_t count = FileCount();
  const int32_t index = index_.load();
  // Every file is done; this also ends a copy whose files changed size since
  // they were listed, and the finish then sees the count differ from the total.
  if (index >= count) return false;
  const char* stagedPath = StagedFileAt(index);

  if (!source_.IsValid() || !target_.IsValid()) {
    if (!OpenPair(stagedPath)) {
      ClosePair();
      return false;
    }
  }

  DWORD read = 0;
  if (!ReadFile(source_.Get(), buffer_, kPieceSize, &read, nullptr)) {
    ClosePair();
    return false;
  }
  DWORD written = 0;
  if (read > 0) {
    const BOOL wrote = WriteFile(target_.Get(), buffer_, read, &written, nullptr);
    copied_.store(AddWrapping(copied_.load(), written));
    // A short write (a full disk) must not pass for the end of the file: the
    // staged copy would be deleted while the installed one is cut short.
    if (!wrote || written != read) {
      ClosePair();
      return false;
    }
  }
  // A short piece ends the file; a file of whole pieces ends with an empty one.
  if (written < kPieceSize) {
    ClosePair();
    index_.store(index + 1);
    DeleteFileA(stagedPath);
  }
  // Ends after the last file, so that empty files at the end of the list are
  // installed too and not left behind once the byte count is complete.
  return index_.load() < count;
}

unsigned __stdcall CopyDialog::CopyWorker(void* param) {
  CopyDialog* self = static_cast<CopyDialog*>(param);
  const HWND window = self->Hwnd();
  try {
    while (self->CopyStep()) {
    }
  } catch (...) {
    // Nothing may unwind out of the thread; the finish sees the copy incomplete.
  }
  // The window ends on this command and its object may go with it: nothing of
  // the object is touched after the post.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(kFinishCommand, 0), 0);
  return 0;
}

bool CopyDialog::StartCopying() {
  const HWND progress = Item(IDC_PROGRESS);
  SendMessageA(progress, PBM_SETRANGE32, 0, total_);
  SendMessageA(progress, PBM_SETPOS, 0, 0);
  copied_.store(0);
  SetTimer(Hwnd(), kProgressTimer, kProgressIntervalMs, nullptr);
  copying_ = true;
  // The dialog lives until the worker's finish command arrives, so the worker
  // may use it without its handle being kept.
  const uintptr_t thread = _beginthreadex(nullptr, 0, CopyWorker, this, 0, nullptr);
  if (thread == 0) {
    KillTimer(Hwnd(), kProgressTimer);
    copying_ = false;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

void CopyDialog::Finish() {
  KillTimer(Hwnd(), kProgressTimer);
  copying_ = false;
  if (copied_.load() != total_ || index_.load() < FileCount()) {
    // The marker and the files not yet copied stay for the next start.
    EndModal(IDCANCEL);
    return;
  }
  char marker[kPathSize];
  if (GetCompletionMarkerPath(marker, sizeof marker)) DeleteFileA(marker);
  char staging[kPathSize];
  char language[kPathSize];
  if (GetStagingFolder(staging, sizeof staging)) {
    // Each removal only succeeds on an empty folder; other folders stay behind.
    if (JoinPath(staging, "Language", language, sizeof language)) RemoveDirectoryA(language);
    RemoveDirectoryA(staging);
  }
  EndModal(IDOK);
}

bool CopyDialog::OnInitDialog() {
  // Nothing staged: nothing to install, the editor starts straight away.
  if (!CompletionMarkerExists()) {
    EndModal(IDOK);
    return true;
  }
  char staging[kPathSize];
  if (GetStagingFolder(staging, sizeof staging)) {
    Enumerate(staging);
  } else {
    listIncomplete_ = true;
  }
  if (!PreFlight()) {
    // OK starts the editor without the update; the staged files and the marker
    // stay for the next attempt either way.
    const int answer = MessageBoxA(Hwnd(), LoadText(IDS_INSTALL_FAILED),
                                   LoadText(IDS_INSTALL_FAILED_CAPTION),
                                   MB_OKCANCEL | MB_ICONEXCLAMATION);
    EndModal(answer == IDOK ? IDOK : IDCANCEL);
    return true;
  }
  if (!StartCopying()) EndModal(IDCANCEL);
  return true;
}

bool CopyDialog::OnCommand(int id, int code, HWND control) {
  if (id == kFinishCommand && control == nullptr) {
    if (copying_) Finish();
    return true;
  }
  // Enter and Escape must not end the copying window.
  return id == IDOK || id == IDCANCEL;
}

bool CopyDialog::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) return false;
  SendMessageA(Item(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(copied_.load()), 0);
  return true;
}
