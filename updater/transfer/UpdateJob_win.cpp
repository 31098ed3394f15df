#include "updater/transfer/UpdateJob.h"

#include <process.h>

#include <cstring>

#include "updater/engine/Places_win.h"
#include "updater/installer/StageRecord.h"
#include "updater/transfer/Md5.h"
#include "updater/transfer/PackedFile.h"
#include "updater/transfer/Sha256.h"

namespace patchling {

namespace {

// Room a response may take beyond the file: headers and chunk framing, and LZMA's
// worst case on data that does not compress (well under one part in sixteen).
uint32_t ResponseLimitFor(int32_t size) {
  if (size <= 0) return HttpLink::kDefaultResponseLimit;
  const uint64_t limit = static_cast<uint64_t>(size) + static_cast<uint64_t>(size) / 8 + (64u << 10);
  return limit > HttpLink::kMaxResponseLimit ? HttpLink::kMaxResponseLimit
                                             : static_cast<uint32_t>(limit);
}

// Sleeps while the control word says hold; polled every `periodMs`.
void WaitWhileHeld(const std::atomic<int32_t>& control, DWORD periodMs) {
  while (control.load() == kControlHold) Sleep(periodMs);
}

// The marker records every staged file of the run with its size and digests: the
// installer installs the stage only when it still matches exactly.
bool WriteCompletionMarker(const UpdateJob& job) {
  char marker[kPathSize];
  char staging[kPathSize];
  if (!GetCompletionMarkerPath(marker, sizeof marker) || !MakeParentFolders(marker) ||
      !GetStagingFolder(staging, sizeof staging)) {
    return false;
  }
  const size_t stagingLength = std::strlen(staging);
  std::vector<StagedFileRecord> files;
  for (const auto& entry : job.entries) {
    if (!entry->HasDigest()) continue;
    char staged[kPathSize];
    if (!StagedPathFor(entry->address, staged, sizeof staged) ||
        std::strncmp(staged, staging, stagingLength) != 0 || staged[stagingLength] != '\\') {
      return false;
    }
    StagedFileRecord file;
    file.name = staged + stagingLength + 1;
    file.size = entry->size;
    file.md5 = entry->digest;
    file.sha256 = entry->sha256;
    files.push_back(file);
  }
  const std::string record = FormatStageRecord(files);
  if (record.empty()) return false;
  UniqueHandle file(CreateFileA(marker, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  DWORD written = 0;
  const bool complete = WriteFile(file.Get(), record.data(), static_cast<DWORD>(record.size()), &written,
                                  nullptr) &&
                        written == record.size();
  file.Close();
  if (!complete) DeleteFileA(marker);
  return complete;
}

// Frees what an entry no longer needs once its file is staged: the body has been
// written, and a run of many files should not hold all of them in memory.
void ReleaseBody(UpdateEntry& entry) {
  entry.CloseLink();
  std::vector<unsigned char>().swap(entry.ResponseBuffer());
}

}  // namespace

UpdateEntry::UpdateEntry() = default;

unsigned __stdcall UpdateJob::WorkerEntry(void* parameter) {
  UpdateJob& job = *static_cast<UpdateJob*>(parameter);
  // Nothing thrown may end the process from here: a run that throws has failed.
  try {
    job.steps_(job);
  } catch (...) {
    job.Fail(kResultFailed);
    job.ReleaseWorker();
  }
  return 0;
}

UpdateJob::~UpdateJob() {
  if (thread_.IsValid()) {
    control.store(kControlStop);
    InterruptTransfers();
    WaitForSingleObject(thread_.Get(), INFINITE);
  }
  ReleaseWorker();
}

UpdateEntry& UpdateJob::AddEntry(const char* address) {
  entries.push_back(std::make_unique<UpdateEntry>());
  UpdateEntry& entry = *entries.back();
  CopyText(entry.address, sizeof entry.address, address);
  return entry;
}

bool UpdateJob::WorkerAlive() const {
  return thread_.IsValid() && WaitForSingleObject(thread_.Get(), 0) == WAIT_TIMEOUT;
}

void UpdateJob::BeginRun() {
  result.store(kResultDone);
  doneBytes.store(0);
  skippedBytes.store(0);
}

void UpdateJob::Abort(DWORD waitMs) {
  control.store(kControlStop);
  if (thread_.IsValid()) WaitForSingleObject(thread_.Get(), waitMs);
  if (WorkerRunning()) {
    // A worker still waiting for a silent server is released; the job, when
    // destroyed, waits for it to leave.
    Fail(kResultStopped);
    InterruptTransfers();
    ReleaseWorker();
  }
}

bool UpdateJob::Start(Steps steps) {
  // A job runs one worker at a time: a late worker of an earlier run must have
  // ended before a new run starts, so that it can never write into the new one.
  if (WorkerAlive()) return false;
  thread_.Close();
  for (auto& entry : entries) entry->ResetInterrupt();
  control.store(kControlRun);
  steps_ = steps ? steps : RunJob;

  // Created suspended, so both handles are in place before the worker can end.
  unsigned threadId = 0;
  const uintptr_t started =
      _beginthreadex(nullptr, 0, WorkerEntry, this, CREATE_SUSPENDED, &threadId);
  if (started == 0) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(started);
  HANDLE waitHandle = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &waitHandle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    // Without a handle to wait on, the job could not outlive the worker safely.
    TerminateThread(handle, 1);
    CloseHandle(handle);
    return false;
  }
  thread_.Attach(waitHandle);
  worker.store(handle);
  ResumeThread(handle);
  return true;
}

void UpdateJob::ReleaseWorker() {
  HANDLE handle = worker.exchange(nullptr);
  if (handle) CloseHandle(handle);
}

void UpdateJob::InterruptTransfers() {
  for (auto& entry : entries) entry->Interrupt();
}

void UpdateJob::Fail(int32_t code) {
  int32_t expected = kResultDone;
  result.compare_exchange_strong(expected, code);
}

bool Unpack(UpdateEntry& entry, std::atomic<int32_t>& doneBytes, int32_t doneBefore) {
  const uint32_t size = static_cast<uint32_t>(entry.size);
  if (entry.size < 0) return false;
  if (!IsPackedBody(static_cast<size_t>(entry.BodyLength()), size)) return true;
  std::vector<unsigned char> unpacked;
  if (!UnpackBody(entry.Body(), static_cast<size_t>(entry.BodyLength()), size, unpacked)) {
    return false;
  }
  if (!entry.ReplaceBody(std::move(unpacked), size)) return false;
  // The progress display counts unpacked bytes.
  doneBytes.store(doneBefore + entry.size);
  return true;
}

bool Fetch(UpdateEntry& entry, std::atomic<int32_t>& doneBytes, const std::atomic<int32_t>& control) {
  const int32_t doneBefore = doneBytes.load();
  int32_t bodyLength = 0;
  entry.SetResponseLimit(ResponseLimitFor(entry.size), static_cast<uint32_t>(entry.size > 0 ? entry.size : 0));
  if (!entry.Get(doneBytes, bodyLength, control)) return false;
  return Unpack(entry, doneBytes, doneBefore);
}

bool VerifyDigest(const UpdateEntry& entry, bool requireStrong) {
  if (!entry.Body()) return false;
  const size_t length = static_cast<size_t>(entry.BodyLength());
  char digest[33];
  Md5Hex(entry.Body(), length, digest);
  if (!DigestTextsMatch(digest, entry.digest)) return false;
  if (!requireStrong) return true;
  // A signed manifest vouches for the SHA-256 digest; MD5 alone can be forged.
  char strong[65];
  return Sha256Hex(entry.Body(), length, strong) && Sha256TextsMatch(strong, entry.sha256);
}

namespace {

bool StagedFileMatches(const char* staged, const UpdateEntry& entry, bool requireStrong) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(staged, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeHigh != 0 ||
      entry.size < 0 || data.nFileSizeLow != static_cast<DWORD>(entry.size)) {
    return false;
  }
  char digest[33];
  if (!Md5FileHex(staged, digest) || !DigestTextsMatch(digest, entry.digest)) return false;
  if (!requireStrong) return true;
  char strong[65];
  return Sha256FileHex(staged, strong) && Sha256TextsMatch(strong, entry.sha256);
}

}  // namespace

int CheckStaged(const UpdateEntry& entry, bool requireStrong) {
  char staged[kPathSize];
  if (!StagedPathFor(entry.address, staged, sizeof staged)) return 0;
  if (GetFileAttributesA(staged) == INVALID_FILE_ATTRIBUTES) return 2;
  if (StagedFileMatches(staged, entry, requireStrong)) return 1;
  return DeleteFileA(staged) ? 2 : 0;
}

bool SaveStaged(const UpdateEntry& entry) {
  if (!entry.Body() || entry.size == 0) return false;
  char staged[kPathSize];
  if (!StagedPathFor(entry.address, staged, sizeof staged) || !MakeParentFolders(staged)) {
    return false;
  }
  UniqueHandle file(CreateFileA(staged, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  DWORD written = 0;
  const DWORD length = static_cast<DWORD>(entry.BodyLength());
  const bool complete = WriteFile(file.Get(), entry.Body(), length, &written, nullptr) &&
                        written == length;
  file.Close();
  // A cut-off file must not wait in the staging folder looking like a download.
  if (!complete) DeleteFileA(staged);
  return complete;
}

bool DownloadEntry(UpdateJob& job, UpdateEntry& entry) {
  if (!entry.Connect(entry.address)) {
    job.Fail(job.control.load() == kControlStop ? kResultStopped : kResultUnreachable);
    return false;
  }
  WaitWhileHeld(job.control, 20);
  if (job.control.load() == kControlStop) {
    job.Fail(kResultStopped);
    return false;
  }
  const bool fetched = Fetch(entry, job.doneBytes, job.control);
  // A stop during the transfer hands back what arrived: never a whole file.
  if (job.control.load() == kControlStop) {
    job.Fail(kResultStopped);
    return false;
  }
  if (fetched) return true;
  job.Fail(kResultFailed);
  return false;
}

void RunJob(UpdateJob& job) {
  for (auto& pointer : job.entries) {
    UpdateEntry& entry = *pointer;
    const int staged = CheckStaged(entry, job.requireStrongDigests);
    if (staged == 1) {
      job.doneBytes.fetch_add(entry.size);
      job.skippedBytes.fetch_add(entry.size);
      continue;
    }
    if (staged == 0) {
      // An invalid staged copy that cannot be removed: the local disk is the problem.
      job.Fail(kResultCannotSave);
      break;
    }
    if (!DownloadEntry(job, entry)) break;
    if (!entry.HasDigest()) continue;  // the manifest request: the body stays in memory
    if (!VerifyDigest(entry, job.requireStrongDigests)) {
      job.doneBytes.fetch_sub(entry.BodyLength());
      if (!DownloadEntry(job, entry)) break;
      if (!VerifyDigest(entry, job.requireStrongDigests)) {
        job.Fail(kResultFailed);
        break;
      }
    }
    if (!SaveStaged(entry)) {
      job.Fail(kResultCannotSave);
      break;
    }
    ReleaseBody(entry);
  }

  // Without the marker nothing would ever be installed: that is no success.
  if (job.result.load() == kResultDone && job.totalBytes.load() > 0 && !WriteCompletionMarker(job)) {
    job.Fail(kResultCannotSave);
  }
  job.ReleaseWorker();
}

}  // namespace patchling
