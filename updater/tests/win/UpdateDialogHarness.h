// The real main window, run as Patchling runs it, on a thread of its own: the thread
// creates UpdateDialog from dialog 102 and pumps the application's message loop
// until the window is destroyed, like the process would. The test thread drives it
// with the messages a user's actions produce and reads its state back.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "testing/support/DialogDriver_win.h"
#include "testing/support/Waiting.h"

namespace patchling {

using testsupport::WaitUntil;
using testsupport::WithNewlines;

class DialogHost : public testsupport::DialogDriver {
public:
  // Before the window's thread starts, every text, the places and the server base
  // are looked up once here, so that both threads only ever read those caches.
  explicit DialogHost(bool quiet = false);
  // Ends the window if it still runs: closes it, answering a close question with OK.
  ~DialogHost();
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  // True once the window's thread has ended (the window was destroyed).
  bool WaitForEnd(DWORD timeoutMs);
  bool Ended() { return WaitForEnd(0); }
  // Whether the window was ever shown.
  bool EverShown() const { return everShown_.load(); }

  // What the window shows.
  std::string Status() const;                // control 1000
  std::string Hint() const;                  // control 1003
  std::string Button1() const;               // caption of button 1
  std::wstring Title() const;                // the title as stored and shown (UTF-16)
  int ProgressPosition() const;
  // The close question, once it is open (nullptr after the time-out).
  HWND WaitForQuestionBox(DWORD timeoutMs) const { return WaitForOwnedDialog(timeoutMs); }
  static std::string BoxText(HWND box) { return testsupport::MessageBoxText(box); }

  // A test that fails must not leave a window open; also used to close cleanly.
  void CloseAndWait();

private:
  static DWORD WINAPI ThreadMain(void* parameter);
  static LRESULT CALLBACK WatchShow(int code, WPARAM wParam, LPARAM lParam);

  bool quiet_;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HANDLE created_ = nullptr;
  HWND window_ = nullptr;
  std::atomic<bool> everShown_{false};
};

}  // namespace patchling
