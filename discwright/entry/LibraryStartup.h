// The library's static objects, built on the first call into the library and taken
// down when the last entry object goes: an ordered list of steps, each building one
// object and undoing it. Adding an object is one line in the list (LibraryStartup_win.cpp).
#pragma once

#include <cstddef>

namespace dw {

struct StartupStep {
  const char* name;
  bool (*start)();  // false (or a throw) fails the start-up
  void (*stop)();   // may be null; must not throw
};

class StartupSequence {
public:
  constexpr StartupSequence(const StartupStep* steps, size_t count)
      : steps_(steps), count_(count) {}
  StartupSequence(const StartupSequence&) = delete;
  StartupSequence& operator=(const StartupSequence&) = delete;

  // Runs every step in order once; later calls answer the first call's outcome while
  // the sequence stays up. A failing step stops the steps before it, in reverse.
  bool Start();
  // Stops the started steps in reverse order; the sequence may start again afterwards.
  void Stop();

  bool Started() const { return started_ == count_ && running_; }
  size_t StartedSteps() const { return started_; }
  // The step that failed the last start, or null.
  const char* FailedStep() const { return failed_; }

private:
  const StartupStep* steps_;
  size_t count_;
  size_t started_ = 0;
  bool running_ = false;
  const char* failed_ = nullptr;
};

}  // namespace dw
