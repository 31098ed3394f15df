// A download run: a list of entries fetched one after another on a worker thread,
// each unpacked, verified and written into the staging folder. The manifest request
// is a run of one entry without size or digest, whose body stays in memory.
//
// The window thread and the worker share the job's 32-bit fields without locks:
// the window writes the control word (and, when it stops or gives up on a run, the
// result code and the worker handle); the worker writes the counters and the result
// code. The fields are atomics so that each is read and written whole.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "updater/framework/Handle.h"
#include "updater/transfer/HttpLink.h"
#include "updater/transfer/ResultCodes.h"

namespace patchling {

class UpdateJob;
void RunJob(UpdateJob& job);

class UpdateEntry : public HttpLink {
public:
  UpdateEntry();

  char address[256] = {};  // the full "http://" address of the file
  char digest[33] = {};    // MD5 text from the manifest, 32 characters; empty when none
  char sha256[65] = {};    // SHA-256 text from a signed manifest; empty when none
  int64_t version = 0;     // packed version offered
  int32_t size = 0;        // unpacked size from the manifest
  std::vector<std::string> comments;

  bool HasDigest() const { return digest[0] != '\0'; }
};

class UpdateJob {
public:
  UpdateJob() = default;
  // Stops a worker that may still run, releases it from any wait for the server and
  // waits for it to end: the job is never freed under a running worker.
  ~UpdateJob();
  UpdateJob(const UpdateJob&) = delete;
  UpdateJob& operator=(const UpdateJob&) = delete;

  UpdateEntry& AddEntry(const char* address);

  std::vector<std::unique_ptr<UpdateEntry>> entries;
  std::atomic<int32_t> control{kControlRun};
  std::atomic<int32_t> result{kResultDone};
  std::atomic<int32_t> doneBytes{0};
  std::atomic<int32_t> totalBytes{0};
  std::atomic<int32_t> skippedBytes{0};
  // The running worker's thread handle, cleared when the run is over. Whoever clears
  // it (the worker at its end, the window after a stop or a time-out) closes it.
  std::atomic<HANDLE> worker{nullptr};
  // Entries must carry and match a SHA-256 digest (the manifest was signed).
  bool requireStrongDigests = false;

  // What a worker runs over the job: RunJob, the download itself, unless told
  // otherwise.
  using Steps = void (*)(UpdateJob& job);
  // Starts `steps` on a new thread; false when no thread could be started, or when
  // the worker of an earlier run is still alive (see WorkerAlive): a run never
  // starts under a worker that could still write into it. Nothing thrown on the
  // worker leaves its thread: the run has then failed (result 4 unless it already
  // had a result) and the worker field is cleared.
  bool Start(Steps steps = RunJob);
  // Whether the thread of the last run has not ended yet, even if the window gave
  // up on it (the worker field is then already cleared).
  bool WorkerAlive() const;
  // Resets the result and the counters for a new run; only once !WorkerAlive().
  void BeginRun();
  // Stops the run: sets the control word to stop and waits up to waitMs for the
  // worker to end. A worker that ended in that time has written its own result
  // (a run that completed before it saw the stop stays done); one that has not
  // is given up on: the result becomes "stopped", its waits for the server are
  // released and the worker field is cleared, while its thread is left to end.
  void Abort(DWORD waitMs);
  bool WorkerRunning() const { return worker.load() != nullptr; }
  // A handle that stays valid until the job is destroyed: signalled when the worker
  // thread has ended (including after its handle field was cleared).
  HANDLE ThreadHandle() const { return thread_.Get(); }
  // Clears the worker field and closes that handle if this call cleared it.
  void ReleaseWorker();
  // Makes any wait of the worker for the server return at once.
  void InterruptTransfers();
  // Records a failure unless the run already has a result other than 0 (a stop or
  // a time-out of the window comes first).
  void Fail(int32_t code);

private:
  // The worker thread's entry point.
  static unsigned __stdcall WorkerEntry(void* parameter);

  UniqueHandle thread_;
  Steps steps_ = RunJob;
};

// The steps of a run, each on the worker thread.
bool Fetch(UpdateEntry& entry, std::atomic<int32_t>& doneBytes, const std::atomic<int32_t>& control);
bool Unpack(UpdateEntry& entry, std::atomic<int32_t>& doneBytes, int32_t doneBefore);
bool VerifyDigest(const UpdateEntry& entry, bool requireStrong);
// 1: a valid staged copy exists; 2: none (an invalid one was deleted); 0: an invalid
// copy could not be deleted.
int CheckStaged(const UpdateEntry& entry, bool requireStrong);
bool SaveStaged(const UpdateEntry& entry);
bool DownloadEntry(UpdateJob& job, UpdateEntry& entry);
void RunJob(UpdateJob& job);

}  // namespace patchling
