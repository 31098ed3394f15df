// The check-and-download flow: it fetches the manifest, reads what it offers, finds
// what an earlier download already staged, and downloads the rest. It owns the jobs
// and their workers' whole lives; the window only shows the outcomes it hands back.
//
// Every run of a worker goes through RunJobModal, which lets its host keep the caller
// responsive (the window pumps its messages, a test just waits) until the worker ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "updater/engine/FlowRules.h"
#include "updater/transfer/UpdateJob.h"

namespace patchling {

// How the flow waits for a worker. Each call waits a little while (a few tens of
// milliseconds at most) and returns; the flow calls again until the worker ends.
class UpdateFlowHost {
public:
  virtual ~UpdateFlowHost() = default;
  // A worker of an earlier run that Abort gave up on is still alive and the next run
  // must wait for it. False to give up waiting (the caller is closing): the new run
  // is then not started and counts as stopped.
  virtual bool WaitForLateWorker(UpdateJob& job) = 0;
  // The run's worker starts; `range` is its progress range (the total bytes of a
  // download, or kCheckTimeoutTicks for a check).
  virtual void RunStarted(int32_t range) = 0;
  // The worker runs: wait for it. The host may stop it (UpdateFlow::AbortJob,
  // UpdateFlow::GiveUp) from here.
  virtual void WaitForRun(UpdateJob& job) = 0;
  // The worker has ended; `done` says whether the run ended with result 0.
  virtual void RunEnded(bool done, int32_t total) = 0;
};

// What a check hands back.
struct CheckOutcome {
  int32_t code = kResultFailed;  // 0: files offered; 1: nothing to do; 2 to 5: failed
  std::string notes;             // the release notes when files are offered
  int32_t totalBytes = 0;        // of the offered files
  int32_t stagedBytes = 0;       // of those, already staged by an earlier download
  FlowState state() const { return StateAfterCheck(code); }
};

// What a download hands back.
struct DownloadOutcome {
  int32_t code = kResultFailed;  // 0 when every file is staged and the marker written
  int32_t totalBytes = 0;
  FlowState state() const { return StateAfterDownload(code); }
};

class UpdateFlow {
public:
  explicit UpdateFlow(UpdateFlowHost& host) : host_(host) {}
  // Waits for every worker still running (see ~UpdateJob).
  ~UpdateFlow();
  UpdateFlow(const UpdateFlow&) = delete;
  UpdateFlow& operator=(const UpdateFlow&) = delete;

  // Fetches the manifest at `manifestAddress` and reads it. When files are offered
  // they become the job of the next DownloadUpdates; a copy an earlier download left
  // staged and valid counts as staged, an invalid one is removed.
  CheckOutcome CheckForUpdates(const char* manifestAddress);
  // Downloads what the last check offered.
  DownloadOutcome DownloadUpdates();
  // Runs the current job's worker until it ends, through the host; true when the run
  // ended with result 0 (a run that completed before it saw a stop is done).
  bool RunJobModal();
  // Stops the running worker: waits for it up to 5 s, then gives up on it
  // (UpdateJob::Abort).
  void AbortJob();
  // Gives up on the running worker at once with `code` (the check's time-out).
  void GiveUp(int32_t code);
  // Pauses the running transfer (the close question); Resume puts back what Hold
  // returned.
  int32_t Hold();
  void Resume(int32_t control);

  // Whether the last check offered files that the next DownloadUpdates fetches.
  bool HasOffer() const { return job_ != nullptr; }
  bool WorkerRunning() const { return job_ && job_->WorkerRunning(); }
  // True while a new run waits for the late worker of the last one.
  bool WaitingForLateWorker() const { return waitingForWorker_; }
  // The current job, for showing its progress; nullptr when there is none.
  const UpdateJob* Job() const { return job_.get(); }

private:
  // Lets go of the current job; one whose worker still runs is kept until it ends,
  // so that nobody waits for it.
  void RetireJob();
  void ReleaseEndedJobs();

  UpdateFlowHost& host_;
  std::unique_ptr<UpdateJob> job_;
  std::vector<std::unique_ptr<UpdateJob>> retired_;
  bool waitingForWorker_ = false;
};

}  // namespace patchling
