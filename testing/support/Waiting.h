// Waiting for something another thread or process does, always with a time-out so
// that a test that goes wrong still ends. Windows-free.
#pragma once

#include <functional>

namespace testsupport {

// Polls the condition every 10 ms; true when it held before the time-out.
bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs);

}  // namespace testsupport
