#include "updater/engine/UpdateFlow_win.h"

#include <algorithm>

#include "updater/engine/ManifestReader_win.h"

namespace patchling {

namespace {

constexpr DWORD kStopWaitMs = 5000;

}  // namespace

UpdateFlow::~UpdateFlow() {
  job_.reset();
  retired_.clear();
}

void UpdateFlow::RetireJob() {
  if (job_ && job_->WorkerAlive()) {
    job_->control.store(kControlStop);
    job_->InterruptTransfers();
    retired_.push_back(std::move(job_));
  }
  job_.reset();
  ReleaseEndedJobs();
}

void UpdateFlow::ReleaseEndedJobs() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    it = (*it)->WorkerAlive() ? it + 1 : retired_.erase(it);
  }
}

bool UpdateFlow::RunJobModal() {
  if (!job_) return false;
  ReleaseEndedJobs();
  // A worker the last Abort gave up on may still be busy: the new run waits for it
  // (the caller stays responsive), so that it can never write into the new run.
  if (job_->WorkerAlive()) {
    waitingForWorker_ = true;
    bool waiting = true;
    while (waiting && job_->WorkerAlive()) waiting = host_.WaitForLateWorker(*job_);
    waitingForWorker_ = false;
    if (job_->WorkerAlive()) {
      job_->result.store(kResultStopped);
      return false;
    }
  }
  UpdateJob& job = *job_;
  job.BeginRun();
  const int32_t total = job.totalBytes.load();
  host_.RunStarted(total > 0 ? total : kCheckTimeoutTicks);
  if (!job.Start()) {
    job.Fail(kResultFailed);  // no thread: nothing was fetched
  }
  while (job.WorkerRunning()) host_.WaitForRun(job);
  // What happened counts: a run that completed before it saw a stop is done.
  const bool done = job.result.load() == kResultDone;
  host_.RunEnded(done, total);
  return done;
}

CheckOutcome UpdateFlow::CheckForUpdates(const char* manifestAddress) {
  RetireJob();
  job_ = std::make_unique<UpdateJob>();
  job_->AddEntry(manifestAddress);

  const bool fetched = RunJobModal();
  auto found = std::make_unique<UpdateJob>();
  std::string notes;
  ManifestVerdict verdict = ManifestVerdict::Refused;
  if (fetched) {
    const UpdateEntry& manifest = *job_->entries.front();
    const size_t length =
        manifest.BodyLength() > 0 ? static_cast<size_t>(manifest.BodyLength()) : 0;
    verdict = ReadManifest(reinterpret_cast<const char*>(manifest.Body()), length, *found, notes);
  }
  CheckOutcome outcome;
  outcome.code = CheckResultCode(fetched, job_->result.load(), verdict, found->entries.size());
  RetireJob();
  if (outcome.code != kResultDone) return outcome;

  job_ = std::move(found);
  outcome.notes = std::move(notes);
  outcome.totalBytes = job_->totalBytes.load();
  // What an earlier, interrupted download left valid need not be fetched again;
  // invalid copies are removed here.
  int64_t staged = 0;
  for (const auto& entry : job_->entries) {
    if (CheckStaged(*entry, job_->requireStrongDigests) == 1) staged += entry->size;
  }
  outcome.stagedBytes = static_cast<int32_t>(std::min<int64_t>(staged, INT32_MAX));
  return outcome;
}

DownloadOutcome UpdateFlow::DownloadUpdates() {
  DownloadOutcome outcome;
  if (!job_) return outcome;  // nothing was offered: failed
  outcome.totalBytes = job_->totalBytes.load();
  if (RunJobModal()) {
    outcome.code = kResultDone;
  } else {
    const int32_t code = job_->result.load();
    outcome.code = code == kResultDone ? kResultFailed : code;
  }
  return outcome;
}

void UpdateFlow::AbortJob() {
  if (job_) job_->Abort(kStopWaitMs);
}

void UpdateFlow::GiveUp(int32_t code) {
  if (!job_ || !job_->WorkerRunning()) return;
  job_->result.store(code);
  job_->InterruptTransfers();
  job_->ReleaseWorker();
}

int32_t UpdateFlow::Hold() { return job_ ? job_->control.exchange(kControlHold) : kControlRun; }

void UpdateFlow::Resume(int32_t control) {
  if (job_) job_->control.store(control);
}

}  // namespace patchling
