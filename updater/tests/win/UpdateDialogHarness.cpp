/*
 * Runs the updater's main window on a second thread so that a test can drive it from its own. The
 * constructor starts ThreadMain and waits for created_, which InitInstance sets once the window
 * handle is stored; Bind then gives window and thread to the driver. The message loop runs until
 * the window is destroyed, and the destructor closes a window that is still open before it
 * releases the handles. A global pointer links the message hook to the host, so only one host may
 * exist at a time.
 */
#include "updater/tests/win/UpdateDialogHarness.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/engine/Texts_win.h"
#include "updater/framework/Application.h"
#include "updater/resources/resource.h"
#include "updater/ui/UpdateDialog_win.h"
#include "updater/ui/WindowTitle_win.h"

namespace patchling {

namespace {

// A hook procedure gets no parameter of its own, so WatchShow finds its host here.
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
    // Set even when creation failed, so the constructor need not sit out its 20 seconds. The
    // handle is written before the event, which makes it visible to the waiting thread.
    SetEvent(created_);
    if (!made) return false;
    SetMainWindow(dialog_->Hwnd());
    if (!quiet_) ShowWindow(dialog_->Hwnd(), SW_SHOW);
    return true;
  }
  int ExitInstance() override {
    // Destroys the dialog on the thread that created it.
    dialog_.reset();
    return 0;
  }

private:
  bool quiet_;
  HANDLE created_;
  HWND& window_;
  std::unique_ptr<UpdateDialog> dialog_;
};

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
  Bind(window_, threadId_);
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
  // Installed before the application creates its window and limited to this thread, so that a
  // first, brief showing is caught too.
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
    // The handle is null until Create has returned, so messages sent during creation match
    // nothing.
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
  // Posted, not sent: a close question runs its own message loop, and a sent message would not
  // return until it was answered.
  PostMessageA(window_, WM_COMMAND, IDCANCEL, 0);
  HWND answered = nullptr;
  const DWORD start = GetTickCount();
  while (!WaitForEnd(50) && GetTickCount() - start < 30000) {
    HWND box = WaitForQuestionBox(0);
    // Remembers the box already answered, so that one still closing does not get a second OK.
    if (box && box != answered) {
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      answered = box;
    }
  }
}

std::string DialogHost::Status() const { return Text(IDC_STATUS); }
std::string DialogHost::Hint() const { return Text(IDC_HINT); }
std::string DialogHost::Button1() const { return Text(IDC_BUTTON1); }
std::wstring DialogHost::Title() const { return StoredTitleOf(Window()); }

int DialogHost::ProgressPosition() const {
  return static_cast<int>(SendTo(IDC_PROGRESS, PBM_GETPOS));
}

}  // namespace patchling
