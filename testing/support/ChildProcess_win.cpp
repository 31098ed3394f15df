/*
 * Starts a program for a test, waits for its exit or its dialog, and ends it if it is still
 * running when the object goes. Start fills info_, whose process handle and id the other methods
 * use, so it has to succeed first. Windows are found by polling the top-level windows for the
 * process id.
 */
#include "testing/support/ChildProcess_win.h"

#include <cstring>

namespace testsupport {

ChildProcess::~ChildProcess() {
  if (info_.hProcess) {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      // Termination is asynchronous, so this waits, for at most five seconds, until the process is
      // gone.
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
}

bool ChildProcess::Start(const std::string& program, const std::string& arguments) {
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  const std::string folder = program.substr(0, program.find_last_of('\\'));
  return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info_) != 0;
}

bool ChildProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

namespace {

struct WindowSearch {
  DWORD processId;
  bool visibleOnly;
  HWND found;
};

// TRUE goes on to the next window and FALSE ends the search with the match in found.
BOOL CALLBACK FindProcessWindow(HWND window, LPARAM lParam) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  // The dialog class: skip the IME and other helper windows of the process.
  if (std::strcmp(className, "#32770") != 0) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND ChildProcess::WaitForWindow(DWORD timeoutMs, bool visibleOnly) {
  const DWORD start = GetTickCount();
  // The body runs before the time is tested, so a time-out of 0 still looks once.
  do {
    WindowSearch search = {info_.dwProcessId, visibleOnly, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(20);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

}  // namespace testsupport
