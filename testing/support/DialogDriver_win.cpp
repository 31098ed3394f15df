/*
 * Drives a dialog on another thread or in another process. Clicks and keys are posted, so the test
 * goes on even if the dialog answers a click by opening a modal box; focus moves and text reads
 * are sent with a time-out, because they need an answer. BoxWatcher polls for a captioned box from
 * a thread of its own and shares what it saw under a mutex. Dialogs are recognised by their window
 * class and picked out by owner or by process and caption.
 */
#include "testing/support/DialogDriver_win.h"

#include <cstring>
#include <vector>

namespace testsupport {

namespace {

struct OwnedSearch {
  HWND owner;
  HWND found;
};

// The owner test keeps apart the dialogs of one thread: only a visible one owned directly by the
// driven window counts.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM lParam) {
  OwnedSearch* search = reinterpret_cast<OwnedSearch*>(lParam);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (window != search->owner && std::strcmp(className, "#32770") == 0 &&
      GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindBoxText(HWND child, LPARAM lParam) {
  std::string* text = reinterpret_cast<std::string*>(lParam);
  char className[32] = {};
  GetClassNameA(child, className, sizeof className);
  if (_stricmp(className, "Static") != 0) return TRUE;
  // A message box's icon is a Static control too, so it is passed over, as are empty texts.
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
  const std::string found = WindowTextOf(child);
  if (found.empty()) return TRUE;
  *text = found;
  return FALSE;
}

struct CaptionSearch {
  DWORD processId;
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM lParam) {
  CaptionSearch* search = reinterpret_cast<CaptionSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[16] = {};
  char caption[256] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, caption, sizeof caption);
  if (owner == search->processId && std::strcmp(className, "#32770") == 0 &&
      std::strcmp(caption, search->caption) == 0 && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindProcessDialog(DWORD processId, const char* caption) {
  CaptionSearch search = {processId, caption, nullptr};
  EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BoxWatcher::BoxWatcher(DWORD processId, std::string caption, int button)
    : caption_(std::move(caption)), start_(GetTickCount()) {
  // The thread uses this object's members, so it must be joined before they are destroyed; the
  // destructor does that through Stop. It handles one box and then ends.
  thread_ = std::thread([this, processId, button] {
    while (!stop_) {
      if (HWND box = FindProcessDialog(processId, caption_.c_str())) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The text is read before the button is pressed, since the press closes the box. All
          // three results are set under one lock, so whoever sees seen_ true also finds the text
          // and time.
          text_ = MessageBoxText(box);
          seenAfterMs_ = GetTickCount() - start_;
          seen_ = true;
        }
        PostMessageA(box, WM_COMMAND, button, 0);
        return;
      }
      Sleep(20);
    }
  });
}

// Can be called more than once: a thread already joined is no longer joinable. The wait is usually
// short, as the loop tests the flag about every 20 ms.
void BoxWatcher::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool BoxWatcher::Seen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

std::string BoxWatcher::Text() {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

DWORD BoxWatcher::SeenAfterMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seenAfterMs_;
}

void DialogDriver::Press(int id) const {
  PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

void DialogDriver::PressKey(WPARAM key) const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Falls back to the dialog itself when its thread has no focused control.
  HWND target = window_;
  if (GetGUIThreadInfo(threadId_, &info) && info.hwndFocus) target = info.hwndFocus;
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

void DialogDriver::Focus(int id) const {
  // TRUE says that wParam is a control's handle. The dialog manager then moves the focus and keeps
  // the default button in step, which a bare SetFocus would not do.
  Send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

LRESULT DialogDriver::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  // A time-out or a failed send gives -1, which a caller cannot tell from a window that answers
  // -1.
  if (!SendMessageTimeoutA(window_, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

LRESULT DialogDriver::SendTo(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(Item(id), message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs,
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

std::string DialogDriver::Text(int id) const { return WindowTextOf(id == 0 ? window_ : Item(id)); }
bool DialogDriver::Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
bool DialogDriver::Visible(int id) const { return IsWindowVisible(Item(id)) != FALSE; }

RECT DialogDriver::ItemRect(int id) const {
  RECT rect = {};
  GetWindowRect(Item(id), &rect);
  // The rectangle is mapped as two points, from screen to the dialog's client coordinates.
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int DialogDriver::FocusId() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId_, &info) || !info.hwndFocus) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

HWND DialogDriver::WaitForOwnedDialog(DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  // With a time-out of 0 this looks once and returns without sleeping.
  do {
    OwnedSearch search = {window_, nullptr};
    EnumThreadWindows(threadId_, FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (timeoutMs) Sleep(10);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::string WindowTextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!window || !SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL,
                                      DialogDriver::kSendTimeoutMs, &length)) {
    return "<no window>";
  }
  // Zero-filled and longer than the reported length, so the buffer is a valid string even if the
  // second message times out; the result is then empty.
  std::vector<char> buffer(length + 2, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_NORMAL, DialogDriver::kSendTimeoutMs, &copied);
  return std::string(buffer.data());
}

std::string MessageBoxText(HWND box) {
  std::string text;
  EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
  return text;
}

// A "\r\n" pair becomes one line end, and a lone "\r" does too: "a\r\nb\rc" gives "a\nb\nc". A
// "\n" on its own is copied as it is.
std::string WithNewlines(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace testsupport
