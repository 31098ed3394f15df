#include "updater/installer/StagedInstall_win.h"

#include <cstring>
#include <map>
#include <string>

#include "updater/engine/Places_win.h"
#include "updater/installer/InstallTarget.h"
#include "updater/transfer/Md5.h"
#include "updater/transfer/Sha256.h"

namespace patchling {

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
// tried with the first missing one. A file standing where a folder must go never
// goes away by itself; a folder that cannot be written to may be fixed by the user.
StageVerdict DestinationCanBeCreated(const char* destination) {
  char path[kPathSize];
  if (!CopyText(path, sizeof path, destination)) return StageVerdict::kRefused;
  char* cut = std::strrchr(path, '\\');
  if (!cut) return StageVerdict::kRefused;
  *cut = '\0';
  if (FolderExists(path)) {
    return CreateAndDeleteFile(destination) ? StageVerdict::kReady : StageVerdict::kTransient;
  }
  // Up to the nearest path that exists; the cut before it marks the first missing folder.
  while (!PathExists(path)) {
    cut = std::strrchr(path, '\\');
    if (!cut) return StageVerdict::kRefused;
    *cut = '\0';
  }
  if (!FolderExists(path)) return StageVerdict::kRefused;
  *cut = '\\';
  if (!CreateDirectoryA(path, nullptr)) return StageVerdict::kTransient;
  RemoveDirectoryA(path);
  return StageVerdict::kReady;
}

StageVerdict DestinationCanBeWritten(const char* destination) {
  const DWORD attributes = GetFileAttributesA(destination);
  if (attributes == INVALID_FILE_ATTRIBUTES) return DestinationCanBeCreated(destination);
  // A folder can never be replaced by a file, however long one waits.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return StageVerdict::kRefused;
  // A read-only file is the user's to release, as is a locked one.
  if (attributes & FILE_ATTRIBUTE_READONLY) return StageVerdict::kTransient;
  const bool opened = WithRetries(kOpenRetries, [destination] {
    UniqueHandle file(CreateFileA(destination, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
  });
  return opened ? StageVerdict::kReady : StageVerdict::kTransient;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void DeleteFolderTree(const char* folder) {
  char pattern[kPathSize];
  if (JoinPath(folder, "*", pattern, sizeof pattern)) {
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA(pattern, &found));
    if (search.IsValid()) {
      do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        char child[kPathSize];
        if (!JoinPath(folder, found.cFileName, child, sizeof child)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          DeleteFolderTree(child);
        } else {
          SetFileAttributesA(child, FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(child);
        }
      } while (FindNextFileA(search.Get(), &found));
    }
  }
  RemoveDirectoryA(folder);
}

}  // namespace

void StagedInstall::Enumerate(const char* folder) {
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

bool StagedInstall::DestinationOf(const char* stagedPath, char* out, size_t size) const {
  char staging[kPathSize];
  return GetStagingFolder(staging, sizeof staging) &&
         SafeInstallDestinationOf(ProgramFolder(), staging, stagedPath, out, size);
}

StageVerdict StagedInstall::PreFlightVerdict() const {
  if (listIncomplete_) return StageVerdict::kRefused;
  StageVerdict verdict = StageVerdict::kReady;
  for (const StagedFile& file : files_) {
    char destination[kPathSize];
    if (!DestinationOf(file.path, destination, sizeof destination)) return StageVerdict::kRefused;
    // The running program is moved aside, never opened for writing.
    if (IsPatchlingProgram(file.path)) continue;
    const StageVerdict one = DestinationCanBeWritten(destination);
    // A refusal for good outweighs a wait: the stage can never be installed.
    if (one == StageVerdict::kRefused) return one;
    if (one == StageVerdict::kTransient) verdict = one;
  }
  return verdict;
}

bool StagedInstall::MatchesRecord(const char* stagingFolder,
                                  const std::vector<StagedFileRecord>& record) const {
  if (listIncomplete_ || record.size() != files_.size()) return false;
  std::map<std::string, const StagedFileRecord*> recorded;
  for (const StagedFileRecord& file : record) recorded[LowerAscii(file.name)] = &file;
  const size_t stagingLength = std::strlen(stagingFolder);
  for (const StagedFile& file : files_) {
    if (std::strncmp(file.path, stagingFolder, stagingLength) != 0 || file.path[stagingLength] != '\\') {
      return false;
    }
    const auto found = recorded.find(LowerAscii(file.path + stagingLength + 1));
    if (found == recorded.end()) return false;
    const StagedFileRecord& expected = *found->second;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(file.path, GetFileExInfoStandard, &data) ||
        ((static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) != expected.size) {
      return false;
    }
    // What was verified at the download is verified again: the stage may have been
    // changed since.
    char md5[33];
    if (!Md5FileHex(file.path, md5) || !DigestTextsMatch(md5, expected.md5.c_str())) return false;
    if (!expected.sha256.empty()) {
      char sha256[65];
      if (!Sha256FileHex(file.path, sha256) || !Sha256TextsMatch(sha256, expected.sha256.c_str())) return false;
    }
    recorded.erase(found);
  }
  return recorded.empty();
}

bool StagedInstall::OpenPair(const char* stagedPath) {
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

void StagedInstall::ClosePair() {
  source_.Close();
  target_.Close();
}

bool StagedInstall::CopyStep() {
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

bool ReadStageRecord(const char* markerPath, std::vector<StagedFileRecord>& record) {
  record.clear();
  UniqueHandle file(CreateFileA(markerPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  LARGE_INTEGER size;
  // A record of a few thousand files is well under a megabyte.
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > (4 << 20)) return false;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty() && (!ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr) ||
                        read != text.size())) {
    return false;
  }
  return ParseStageRecord(text.data(), text.size(), record);
}

bool RecordRemainingStage(const char* markerPath, const char* stagingFolder,
                          const std::vector<StagedFileRecord>& record) {
  std::vector<StagedFileRecord> remaining;
  for (const StagedFileRecord& file : record) {
    char staged[kPathSize];
    if (JoinPath(stagingFolder, file.name.c_str(), staged, sizeof staged) && FileExists(staged)) {
      remaining.push_back(file);
    }
  }
  const std::string text = FormatStageRecord(remaining);
  UniqueHandle file(CreateFileA(markerPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  DWORD written = 0;
  return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

bool DiscardStage(const char* stagingFolder) {
  // With the prefix that takes names as they are, so that a staged "aux.txt" or
  // "name." goes too.
  char literal[kPathSize];
  if (CopyText(literal, sizeof literal, "\\\\?\\") && AppendText(literal, sizeof literal, stagingFolder)) {
    DeleteFolderTree(literal);
  }
  DeleteFolderTree(stagingFolder);
  return !PathExists(stagingFolder);
}

}  // namespace patchling
