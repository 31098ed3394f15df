// Driving a real dialog from a test thread with the messages a user's actions
// produce, and reading its state back. The dialog runs on a thread of its own (or in
// another process); every sent message has a time-out, so a hung window fails the
// test instead of hanging it.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class DialogDriver {
public:
  static constexpr DWORD kSendTimeoutMs = 10000;

  DialogDriver() = default;
  DialogDriver(HWND window, DWORD threadId) : window_(window), threadId_(threadId) {}

  HWND Window() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  DWORD ThreadId() const { return threadId_; }

  // What a user does.
  void Press(int id) const;          // a button click (WM_COMMAND BN_CLICKED from the button)
  void PressKey(WPARAM key) const;   // key down and up to the focused control
  void Focus(int id) const;          // moves the focus, as a click on the control would

  // What the window shows.
  std::string Text(int id) const;    // a control's text (id 0: the window's title)
  bool Enabled(int id) const;
  bool Visible(int id) const;
  RECT ItemRect(int id) const;       // in client coordinates
  int FocusId() const;               // id of the focused control, 0 when none

  // A sent message, answered by the window's thread (or -1 after kSendTimeoutMs).
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendTo(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // A visible dialog (a message box, a question) that the window owns, once it is
  // open; nullptr after the time-out.
  HWND WaitForOwnedDialog(DWORD timeoutMs) const;

protected:
  void Bind(HWND window, DWORD threadId) {
    window_ = window;
    threadId_ = threadId;
  }

private:
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

// Watches a process for a visible dialog with a given caption (a message box) and
// presses a button on it, as the user would, recording what it said and when.
class BoxWatcher {
public:
  BoxWatcher(DWORD processId, std::string caption, int button);
  ~BoxWatcher() { Stop(); }
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  void Stop();
  bool Seen();
  std::string Text();
  DWORD SeenAfterMs();

private:
  const std::string caption_;
  const DWORD start_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  bool seen_ = false;
  std::string text_;
  DWORD seenAfterMs_ = 0;
  std::thread thread_;
};

// A visible dialog of the process with exactly this caption, or nullptr.
HWND FindProcessDialog(DWORD processId, const char* caption);

// A window's text through a sent message with a time-out ("<no window>" when none).
std::string WindowTextOf(HWND window);
// The text of a message box (its first non-empty static text).
std::string MessageBoxText(HWND box);
// Rich edit controls hand their text back with "\r" or "\r\n" line ends: make them "\n".
std::string WithNewlines(const std::string& text);

}  // namespace testsupport
