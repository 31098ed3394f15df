#include "UpdateDialogHarness.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/Places_win.h"
#include "engine/Settings_win.h"
#include "engine/Texts_win.h"
#include "framework/Application.h"
#include "resources/resource.h"
#include "ui/UpdateDialog_win.h"

namespace {

constexpr DWORD kSendTimeoutMs = 10000;

std::atomic<DialogHost*> g_host{nullptr};

// The application object as Patchling's start-up makes it for the main window.
class HostApplication : public Application {
public:
  HostApplication(bool quiet, HANDLE created, HWND& window)
      : quiet_(quiet), created_(created), window_(window) {}

protected:
  bool InitInstance() override {
    dialog_ = std::make_unique<UpdateDialog>();
    dialog_->SetQuiet(quiet_);
    const bool made = dialog_->Create(GetModuleHandleA(nullptr), IDD_UPDATE, nullptr);
    window_ = dialog_->Hwnd();
    SetEvent(created_);
    if (!made) return false;
    SetMainWindow(dialog_->Hwnd());
    if (!quiet_) ShowWindow(dialog_->Hwnd(), SW_SHOW);
    return true;
  }
  int ExitInstance() override {
    dialog_.reset();
    return 0;
  }

private:
  bool quiet_;
  HANDLE created_;
  HWND& window_;
  std::unique_ptr<UpdateDialog> dialog_;
};

struct BoxSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM lParam) {
  BoxSearch* search = reinterpret_cast<BoxSearch*>(lParam);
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
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
  char buffer[512] = {};
  SendMessageTimeoutA(child, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                      SMTO_NORMAL, kSendTimeoutMs, nullptr);
  if (buffer[0] == '\0') return TRUE;
  *text = buffer;
  return FALSE;
}

}  // namespace

DialogHost::DialogHost(bool quiet) : quiet_(quiet) {
  for (int id = 100; id <= 140; ++id) LoadText(id);
  GetServerBase();
  GetConfigFolder();
  ProgramFolder();

  g_host.store(this);
  created_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId_);
  if (thread_) WaitForSingleObject(created_, 20000);
}

DialogHost::~DialogHost() {
  if (thread_) {
    CloseAndWait();
    if (!WaitForEnd(0)) {
      // Only a broken window gets here; the test has failed already.
      TerminateThread(thread_, 1);
    }
    CloseHandle(thread_);
  }
  if (created_) CloseHandle(created_);
  g_host.store(nullptr);
}

DWORD WINAPI DialogHost::ThreadMain(void* parameter) {
  DialogHost* host = static_cast<DialogHost*>(parameter);
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchShow, nullptr, GetCurrentThreadId());
  HostApplication application(host->quiet_, host->created_, host->window_);
  application.Run(GetModuleHandleA(nullptr), "");
  if (hook) UnhookWindowsHookEx(hook);
  return 0;
}

LRESULT CALLBACK DialogHost::WatchShow(int code, WPARAM wParam, LPARAM lParam) {
  DialogHost* host = g_host.load();
  if (code == HC_ACTION && host) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->hwnd && call->hwnd == host->window_) {
      const bool shown =
          (call->message == WM_SHOWWINDOW && call->wParam) ||
          (call->message == WM_WINDOWPOSCHANGING &&
           (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_SHOWWINDOW));
      if (shown) host->everShown_.store(true);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool DialogHost::WaitForEnd(DWORD timeoutMs) {
  return thread_ && WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
}

void DialogHost::CloseAndWait() {
  if (!thread_ || Ended()) return;
  PostMessageA(window_, WM_COMMAND, IDCANCEL, 0);
  HWND answered = nullptr;
  const DWORD start = GetTickCount();
  while (!WaitForEnd(50) && GetTickCount() - start < 30000) {
    HWND box = WaitForQuestionBox(0);
    if (box && box != answered) {
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      answered = box;
    }
  }
}

void DialogHost::Press(int id) {
  PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

void DialogHost::PressKey(WPARAM key) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  HWND target = window_;
  if (GetGUIThreadInfo(threadId_, &info) && info.hwndFocus) target = info.hwndFocus;
  PostMessageA(target, WM_KEYDOWN, key, 1);
  PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

void DialogHost::Focus(int id) {
  Send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

LRESULT DialogHost::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window_, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

LRESULT DialogHost::SendTo(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(Item(id), message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs,
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

std::string DialogHost::Text(int id) const {
  HWND control = id == 0 ? window_ : Item(id);
  DWORD_PTR length = 0;
  if (!control || !SendMessageTimeoutA(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL,
                                       kSendTimeoutMs, &length)) {
    return "<no window>";
  }
  std::vector<char> buffer(length + 2, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(control, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_NORMAL, kSendTimeoutMs, &copied);
  return std::string(buffer.data());
}

std::string DialogHost::Status() const { return Text(IDC_STATUS); }
std::string DialogHost::Hint() const { return Text(IDC_HINT); }
std::string DialogHost::Button1() const { return Text(IDC_BUTTON1); }
bool DialogHost::Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
bool DialogHost::Visible(int id) const { return IsWindowVisible(Item(id)) != FALSE; }

int DialogHost::ProgressPosition() const {
  return static_cast<int>(SendTo(IDC_PROGRESS, PBM_GETPOS));
}

RECT DialogHost::ItemRect(int id) const {
  RECT rect = {};
  GetWindowRect(Item(id), &rect);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int DialogHost::FocusId() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId_, &info) || !info.hwndFocus) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

HWND DialogHost::WaitForQuestionBox(DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  do {
    BoxSearch search = {window_, nullptr};
    EnumThreadWindows(threadId_, FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (timeoutMs) Sleep(10);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

std::string DialogHost::BoxText(HWND box) {
  std::string text;
  EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
  return text;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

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
