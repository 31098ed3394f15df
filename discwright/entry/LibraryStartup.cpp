/*
 * Runs a list of steps forwards and undoes it backwards, with started_ counting the steps that are
 * up at any moment.
 */
#include "discwright/entry/LibraryStartup.h"

namespace dw {

bool StartupSequence::Start() {
  if (running_) return true;
  failed_ = nullptr;
  while (started_ < count_) {
    const StartupStep& step = steps_[started_];
    bool ok = false;
    try {
      ok = step.start == nullptr || step.start();
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      failed_ = step.name;
      // The failing step is not counted yet, so its own stop is not called.
      Stop();
      return false;
    }
    ++started_;
  }
  running_ = true;
  return true;
}

void StartupSequence::Stop() {
  while (started_ > 0) {
    const StartupStep& step = steps_[--started_];
    if (step.stop) step.stop();
  }
  running_ = false;
}

}  // namespace dw
