// A program started by a test, as a real process.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// A started process, terminated at the end if it still runs.
class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program in its own folder; arguments follow its quoted path.
  bool Start(const std::string& program, const std::string& arguments);
  // True when the process ended within the time-out.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  // A dialog window of the process (a visible one only if asked), waiting for it.
  // A hidden window may still be in the middle of its creation.
  HWND WaitForWindow(DWORD timeoutMs, bool visibleOnly);
  DWORD Id() const { return info_.dwProcessId; }

private:
  PROCESS_INFORMATION info_ = {};
};

}  // namespace testsupport
