// The real main window, run as Patchling runs it, on a thread of its own: the thread
// creates UpdateDialog from dialog 102 and pumps the application's message loop
// until the window is destroyed, like the process would. The test thread drives it
// with the messages a user's actions produce and reads its state back.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

class DialogHost {
public:
  // Before the window's thread starts, every text, the places and the server base
  // are looked up once here, so that both threads only ever read those caches.
  explicit DialogHost(bool quiet = false);
  // Ends the window if it still runs: closes it, answering a close question with OK.
  ~DialogHost();
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  HWND Window() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  DWORD ThreadId() const { return threadId_; }

  // True once the window's thread has ended (the window was destroyed).
  bool WaitForEnd(DWORD timeoutMs);
  bool Ended() { return WaitForEnd(0); }
  // Whether the window was ever shown.
  bool EverShown() const { return everShown_.load(); }

  // What a user does.
  void Press(int id);                        // a button click (WM_COMMAND from the button)
  void PressKey(WPARAM key);                 // a key-down to the focused control
  void Focus(int id);                        // moves the focus, as a click on it would

  // What the window shows.
  std::string Text(int id) const;            // a control's text (id 0: the title)
  std::string Status() const;                // control 1000
  std::string Hint() const;                  // control 1003
  std::string Button1() const;               // caption of button 1
  bool Enabled(int id) const;
  bool Visible(int id) const;
  int ProgressPosition() const;
  RECT ItemRect(int id) const;               // in client coordinates
  int FocusId() const;                       // id of the focused control, 0 when none
  // A sent message, answered by the window's thread (or -1 after 10 s).
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendTo(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // The close question, once it is open (nullptr after the time-out).
  HWND WaitForQuestionBox(DWORD timeoutMs) const;
  static std::string BoxText(HWND box);  // the question's text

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

// Polls the condition every 10 ms; true when it held before the time-out.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// RichEdit hands its text back with "\r" or "\r\n" line ends: make them "\n".
std::string WithNewlines(const std::string& text);
