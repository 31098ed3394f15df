// The stand-in editor's main window. It answers the messages DiscWright's sheet sends
// to the editor (2025, 2026, 2027, 2030 and WM_MOVE), logging each with its arguments
// and answering from a table a script or test fills.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "editor/app/HostLog_win.h"

namespace reelsmith {

class HostWindow {
public:
  explicit HostWindow(HostLog& log) : log_(log) {}
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool Create(bool visible);
  HWND Hwnd() const { return hwnd_; }

  // The answer to message `message` with code `code` (2030 codes 75, 77, 97; 2025/71;
  // 2027/75 and /76). Unset answers are 0.
  void SetAnswer(UINT message, WPARAM code, LRESULT answer) { answers_[{message, code}] = answer; }
  // The path 2025/71 puts in the sheet's buffer (answer 1); empty: answer 0.
  void SetPreparedFile(const std::string& path) { preparedFile_ = path; }

  static const char* ClassName() { return "ReelsmithMainWindow"; }

  // The editor's menu: the File menu's commands go to handler (kMenu... ids); closing the
  // window ends the message loop.
  enum : int { kMenuOpen = 40001, kMenuWrite = 40002, kMenuExit = 40003 };
  bool AddMenu(std::function<void(int)> handler);

private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Answer(UINT message, WPARAM code) const;
  LRESULT OnQuery(WPARAM code, LPARAM lParam);
  LRESULT OnRecord(WPARAM code, LPARAM lParam);
  LRESULT OnSheetMessage(WPARAM code, LPARAM lParam);

  HostLog& log_;
  HWND hwnd_ = nullptr;
  std::map<std::pair<UINT, WPARAM>, LRESULT> answers_;
  std::string preparedFile_;
  std::function<void(int)> menuHandler_;
};

}  // namespace reelsmith
