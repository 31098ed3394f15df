#include "updater/ui/UpdateDialog_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "updater/app/Flavour.h"
#include "updater/engine/ManifestReader_win.h"
#include "updater/engine/Places_win.h"
#include "updater/engine/Settings_win.h"
#include "updater/engine/Texts_win.h"
#include "updater/resources/resource.h"
#include "updater/ui/HelpAndLinks_win.h"
#include "updater/ui/WindowTitle_win.h"

namespace patchling {

namespace {

constexpr UINT_PTR kProgressTimer = 1500;  // 100 ms while the worker runs
constexpr UINT_PTR kStartTimer = 1501;     // 300 ms after the window opens

// The status line and the other labels hold at most 127 characters.
constexpr size_t kLineSize = 128;

constexpr int kMargin = 30;
constexpr int kLineHeight = 18;
constexpr int kButtonHeight = 26;
constexpr int kButtonMinWidth = 95;
constexpr int kButtonGap = 30;

void MoveControl(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A button is as wide as its caption in its own font, plus a little, but never
// narrower than the built-in captions need.
int ButtonWidth(HWND button) {
  char caption[256] = {};
  GetWindowTextA(button, caption, sizeof caption);
  UniqueMemoryDC dc(nullptr);
  if (!dc.Get()) return kButtonMinWidth;
  // No font of its own means the system font.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0));
  ScopedSelectObject selected(dc.Get(), font ? font : GetStockObject(SYSTEM_FONT));
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc.Get(), caption, static_cast<int>(std::strlen(caption)), &extent);
  return std::max<int>(kButtonMinWidth, extent.cx + 10);
}

}  // namespace

UpdateDialog::UpdateDialog() = default;

UpdateDialog::~UpdateDialog() {
  // The editor reads the time of the last finished check; a download that did not
  // finish leaves it empty so that the editor offers the update again.
  if (downloadFailed_) WriteSetting("UpdateTime", "");
  DestroyWithoutHandlers();
  font_.Reset();
  richEdit2_.Free();
}

bool UpdateDialog::OnInitDialog() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(Hwnd(), GWLP_HINSTANCE));
  icon_ = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PATCHLING));
  SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetTitleFromCodePage(Hwnd(), BuiltInTitle(), kBuiltInTitleCodePage);

  CreateTextBox();
  SetItemText(IDC_HELPBUTTON, LoadText(IDS_HELP));
  SetItemText(IDC_BUTTON1, LoadText(IDS_DOWNLOAD));
  SetItemText(IDC_CLOSE, LoadText(IDS_CLOSE));
  CreateWindowFont();
  LayOut();

  if (CompletionMarkerExists()) {
    // Everything is staged and waits for the editor's next start: nothing to check.
    EnableItem(IDC_BUTTON1, false);
    SetButton1(LoadText(IDS_DOWNLOAD));
    SetStatus(LoadText(IDS_INSTALLED));
    SetTextBox(LoadText(IDS_ALL_DOWNLOADED));
    // A quiet check has nothing to show and nothing to do: end the process.
    if (quiet_) PostMessageA(Hwnd(), WM_COMMAND, IDCANCEL, 0);
  } else {
    SetTimer(Hwnd(), kStartTimer, 300, nullptr);
  }
  return true;
}

void UpdateDialog::CreateTextBox() {
  richEdit2_.Attach(LoadLibraryA("RICHED20.DLL"));
  if (richEdit2_) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(Hwnd(), GWLP_HINSTANCE));
    HWND old = Item(IDC_TEXTBOX);
    HWND box = CreateWindowExA(
        WS_EX_STATICEDGE, "RichEdit20A", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE, 0, 0,
        10, 10, Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TEXTBOX)), instance,
        nullptr);
    // Without the 2.0 control the template's 1.0 control stays: no links, same texts.
    if (box) {
      if (old) DestroyWindow(old);
      SendMessageA(box, EM_SETEVENTMASK, 0, ENM_LINK);
      SendMessageA(box, EM_AUTOURLDETECT, TRUE, 0);
    }
  }
  SendMessageA(Item(IDC_TEXTBOX), EM_SETBKGNDCOLOR, 0,
               static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
}

void UpdateDialog::CreateWindowFont() {
  const int height = ParseFontHeight(LoadText(IDS_FONT_HEIGHT), 12);
  font_.Reset(CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                          LoadText(IDS_FONT_FACE)));
  if (!font_) return;
  for (HWND child = GetWindow(Hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  }
}

void UpdateDialog::LayOut() {
  // The template's dialog units give way to pixels from the text table, so that a
  // translation can make room for longer texts.
  int width = 500;
  int height = 310;
  ParseWindowSize(LoadText(IDS_WINDOW_SIZE), width, height);
  SetWindowPos(Hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(Item(IDC_STATUS), nullptr, kMargin, 25, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  RECT client;
  GetClientRect(Hwnd(), &client);
  const int cw = client.right;
  const int ch = client.bottom;
  MoveControl(Item(IDC_TEXTBOX), kMargin, 50, cw - 2 * kMargin, 120);
  MoveControl(Item(IDC_PROGRESS), kMargin, 205, cw - 2 * kMargin, kLineHeight);
  MoveControl(Item(IDC_SIZELINE), cw - 180, 185, 150, kLineHeight);
  MoveControl(Item(IDC_HINT), kMargin, 185, cw - 2 * kMargin, kLineHeight);

  // Right to left: Close, then button 1, then Help, each as wide as its caption needs.
  const int top = ch - 42;
  const int closeWidth = ButtonWidth(Item(IDC_CLOSE));
  const int closeLeft = cw - kMargin - closeWidth;
  const int button1Width = ButtonWidth(Item(IDC_BUTTON1));
  const int button1Left = closeLeft - kButtonGap - button1Width;
  const int helpWidth = ButtonWidth(Item(IDC_HELPBUTTON));
  const int helpLeft = button1Left - kButtonGap - helpWidth;
  MoveControl(Item(IDC_CLOSE), closeLeft, top, closeWidth, kButtonHeight);
  MoveControl(Item(IDC_BUTTON1), button1Left, top, button1Width, kButtonHeight);
  MoveControl(Item(IDC_HELPBUTTON), helpLeft, top, helpWidth, kButtonHeight);
}

bool UpdateDialog::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDC_BUTTON1:
      // The second click of a double click on Download would abort at once.
      if (control && flow_.WorkerRunning() &&
          GetTickCount() - abortShownAt_ < GetDoubleClickTime()) {
        return true;
      }
      OnButton1();
      return true;
    case IDCANCEL:
      OnClose();
      return true;
    case IDC_HELPBUTTON:
      OnHelp();
      return true;
    default:
      return false;
  }
}

void UpdateDialog::OnButton1() {
  if (flow_.WaitingForLateWorker()) return;  // a run is about to start
  if (flow_.WorkerRunning()) {
    flow_.AbortJob();  // the button reads "Abort" while a run is in progress
    return;
  }
  if (downloadDone_) {
    DestroyNow();
    return;
  }
  if (flow_.HasOffer()) {
    RunDownload();
  } else {
    RunCheck();
    if (!Hwnd()) return;
  }
  // The user confirmed closing while this check or download ran.
  if (closeRequested_) DestroyNow();
}

void UpdateDialog::RunCheck() {
  EnableItem(IDC_BUTTON1, false);
  SetStatus(LoadText(IDS_CHECKING));
  char address[256];
  CopyText(address, sizeof address, GetServerBase());
  AppendText(address, sizeof address, ManifestScript());
  const CheckOutcome outcome = flow_.CheckForUpdates(address);
  WriteUpdateTime();

  const FlowState state = outcome.state();
  if (state == FlowState::UpdateAvailable) {
    SetTextBox(outcome.notes.c_str());
    char summary[kLineSize];
    FormatSummary(outcome.totalBytes, outcome.stagedBytes, LoadText(IDS_REMAINING), summary,
                  sizeof summary);
    SetProgressPosition(outcome.stagedBytes > 0
                            ? StagedProgressPosition(outcome.stagedBytes, outcome.totalBytes)
                            : 0);
    char status[kLineSize];
    FormatSummaryStatus(LoadText(IDS_NEWER_VERSION), summary, status, sizeof status);
    SetStatus(status);
  } else {
    ShowResult(outcome.code);
    SetProgressPosition(state == FlowState::UpToDate ? kCheckTimeoutTicks : 0);
  }
  ShowState(state);
  if (state == FlowState::UpdateAvailable) {
    SendMessageA(Hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_BUTTON1)), TRUE);
    // This is when a quiet check's window becomes visible.
    ShowWindow(Hwnd(), SW_SHOW);
  }
  if (quiet_ && QuietCheckEnds(state)) DestroyNow();
}

void UpdateDialog::RunDownload() {
  ShowState(FlowState::Downloading);
  abortShownAt_ = GetTickCount();
  downloadFailed_ = false;
  SetStatus(LoadText(IDS_DOWNLOADING));
  sampler_ = SpeedSampler{};
  // The size line shares the hint line's row during the download.
  SetItemText(IDC_SIZELINE, "");
  ShowItem(IDC_SIZELINE, true);
  SetHintWidth(210);

  const DownloadOutcome outcome = flow_.DownloadUpdates();

  ShowItem(IDC_SIZELINE, false);
  SetHintWidth(2 * kMargin);
  if (outcome.state() == FlowState::Staged) {
    char sizes[kLineSize];
    FormatFinishedSizeLine(outcome.totalBytes, sizes, sizeof sizes);
    SetItemText(IDC_SIZELINE, sizes);
    SetTextBox(LoadText(IDS_ALL_DOWNLOADED));
    SetStatus(LoadText(IDS_INSTALLED));
    downloadDone_ = true;
  } else {
    ShowResult(outcome.code);
    SetTextBox(LoadText(IDS_DOWNLOAD_PAGE));
    downloadFailed_ = true;
  }
  ShowState(outcome.state());
  SetTitleFromCodePage(Hwnd(), BuiltInTitle(), kBuiltInTitleCodePage);
}

// Button 1 and the hint line of each state (see engine/FlowRules.h).
void UpdateDialog::ShowState(FlowState state) {
  switch (state) {
    case FlowState::Checking:
      EnableItem(IDC_BUTTON1, false);
      break;
    case FlowState::UpdateAvailable:
      SetButton1(LoadText(IDS_DOWNLOAD));
      SetHint(LoadText(downloadFailed_ ? IDS_HINT_DOWNLOAD_AGAIN : IDS_HINT_DOWNLOAD));
      EnableItem(IDC_BUTTON1, true);
      break;
    case FlowState::Downloading:
      SetButton1(LoadText(IDS_ABORT));
      SetHint("");
      EnableItem(IDC_BUTTON1, true);
      break;
    case FlowState::Staged:
      SetButton1(LoadText(IDS_DOWNLOAD));
      SetHint("");
      EnableItem(IDC_BUTTON1, false);
      break;
    case FlowState::UpToDate:
      SetButton1(LoadText(IDS_CHECK));
      EnableItem(IDC_BUTTON1, false);
      break;
    case FlowState::Retry:
      SetButton1(LoadText(IDS_RETRY));
      SetHint(LoadText(IDS_HINT_RETRY));
      EnableItem(IDC_BUTTON1, true);
      break;
  }
}

void UpdateDialog::OnClose() {
  if (flow_.WaitingForLateWorker()) {
    // Nothing runs yet: the window goes once the late worker has ended.
    closeRequested_ = true;
    return;
  }
  if (!flow_.WorkerRunning()) {
    DestroyNow();
    return;
  }
  // The transfer pauses while the user decides.
  const int32_t remembered = flow_.Hold();
  const int answer = MessageBoxA(Hwnd(), LoadText(IDS_CANCEL_QUESTION),
                                 LoadText(IDS_QUESTION_CAPTION), MB_OKCANCEL | MB_ICONQUESTION);
  flow_.Resume(remembered);
  if (answer != IDOK) return;
  flow_.AbortJob();
  // The window goes when the interrupted check or download returns to OnButton1.
  closeRequested_ = true;
}

void UpdateDialog::OnHelp() { ShowHelpTopic(Hwnd()); }

bool UpdateDialog::OnNotify(int id, NMHDR* header, LRESULT& result) {
  if (id != IDC_TEXTBOX || header->code != EN_LINK) return false;
  if (!OpenNotifiedLink(header->hwndFrom, *reinterpret_cast<const ENLINK*>(header))) return false;
  result = 0;
  return true;
}

bool UpdateDialog::OnTimer(UINT_PTR id) {
  if (id == kStartTimer) {
    KillTimer(Hwnd(), kStartTimer);
    PostMessageA(Hwnd(), WM_COMMAND, IDC_BUTTON1, 0);
    return true;
  }
  if (id == kProgressTimer) {
    OnProgressTick();
    return true;
  }
  return false;
}

void UpdateDialog::OnProgressTick() {
  const UpdateJob* running = flow_.Job();
  if (!running || !running->WorkerRunning()) return;
  const UpdateJob& job = *running;
  const int32_t total = job.totalBytes.load();
  HWND progress = Item(IDC_PROGRESS);

  if (total <= 0) {
    // The check: the bar creeps one step a tick, and its end is the time-out. It
    // stands still while the close question is open.
    if (job.control.load() == kControlHold) return;
    const int position = static_cast<int>(SendMessageA(progress, PBM_GETPOS, 0, 0));
    SendMessageA(progress, PBM_SETPOS, static_cast<WPARAM>(position + 1), 0);
    if (position >= kCheckTimeoutTicks) flow_.GiveUp(kResultUnreachable);
    return;
  }

  const int32_t done = job.doneBytes.load();
  char text[kLineSize];
  FormatSizeLine(done, total, text, sizeof text);
  SetTextIfChanged(Item(IDC_SIZELINE), text);

  char title[kLineSize];
  FormatProgressTitle(TitlePercentage(done, total), BuiltInTitle(), title, sizeof title);
  SetTitleFromCodePage(Hwnd(), title, kBuiltInTitleCodePage);

  if (sampler_.Tick(done, job.skippedBytes.load(), total, LoadText(IDS_SPEED), text,
                    sizeof text)) {
    SetTextIfChanged(Item(IDC_HINT), text);
  }
  SetProgressPosition(done);
}

bool UpdateDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_HELP:
      OnHelp();
      result = TRUE;
      return true;
    case WM_PAINT: {
      if (!IsIconic(Hwnd())) return false;
      // Minimised: the icon, centred.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Hwnd(), &paint);
      SendMessageA(Hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      RECT client;
      GetClientRect(Hwnd(), &client);
      const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
      const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
      DrawIcon(dc, x, y, icon_);
      EndPaint(Hwnd(), &paint);
      result = 0;
      return true;
    }
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(icon_);
      return true;
    default:
      return false;
  }
}

void UpdateDialog::OnDestroy() {
  KillTimer(Hwnd(), kProgressTimer);
  KillTimer(Hwnd(), kStartTimer);
  // The main window's end is the process's end.
  PostQuitMessage(0);
}

bool UpdateDialog::WaitForLateWorker(UpdateJob& job) {
  if (closeRequested_) return false;
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
      return false;
    }
    if (!IsDialogMessageA(Hwnd(), &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  } else {
    HANDLE thread = job.ThreadHandle();
    MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT);
  }
  return !closeRequested_;
}

void UpdateDialog::RunStarted(int32_t range) {
  SetProgressRange(range);
  SetProgressPosition(0);
  SetTimer(Hwnd(), kProgressTimer, 100, nullptr);
}

void UpdateDialog::WaitForRun(UpdateJob& job) {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Someone ends the application under a transfer: stop it, then pass the quit
      // on to the loop that owns it.
      quitSeen_ = true;
      quitCode_ = message.wParam;
      flow_.AbortJob();
      return;
    }
    if (message.message == WM_KEYDOWN) {
      OnTransferKey(message.wParam);
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  } else {
    HANDLE thread = job.ThreadHandle();
    MsgWaitForMultipleObjects(1, &thread, FALSE, 10, QS_ALLINPUT);
  }
}

void UpdateDialog::RunEnded(bool done, int32_t total) {
  KillTimer(Hwnd(), kProgressTimer);
  if (quitSeen_) {
    quitSeen_ = false;
    PostQuitMessage(static_cast<int>(quitCode_));
  }
  if (done && total > 0) SetProgressPosition(total);
}

void UpdateDialog::OnTransferKey(WPARAM key) {
  switch (key) {
    case VK_TAB:  // with or without Shift: the table does not look at it
    case VK_RIGHT:
      SendMessageA(Hwnd(), WM_NEXTDLGCTL, 0, FALSE);
      break;
    case VK_LEFT:
      SendMessageA(Hwnd(), WM_NEXTDLGCTL, 1, FALSE);
      break;
    case VK_RETURN: {
      HWND focus = GetFocus();
      if (!focus || !IsChild(Hwnd(), focus)) break;
      switch (GetDlgCtrlID(focus)) {
        case IDC_BUTTON1:
          OnButton1();
          break;
        case IDC_CLOSE:
          OnClose();
          break;
        case IDC_HELPBUTTON:
          OnHelp();
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;  // Escape included: a transfer is only stopped on purpose
  }
}

void UpdateDialog::ShowResult(int code) {
  static const int kStatusTexts[] = {IDS_DOWNLOADED,     IDS_UP_TO_DATE,    IDS_ABORTED,
                                     IDS_CANNOT_CONNECT, IDS_UPDATE_FAILED, IDS_CANNOT_SAVE};
  if (code < 0 || code >= static_cast<int>(sizeof kStatusTexts / sizeof kStatusTexts[0])) return;
  SetStatus(LoadText(kStatusTexts[code]));
}

void UpdateDialog::WriteUpdateTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%d",
                static_cast<int>(UpdateTimeStamp(now.wYear, now.wMonth, now.wDay)));
  WriteSetting("UpdateTime", stamp);
}

void UpdateDialog::SetStatus(const char* text) { SetItemText(IDC_STATUS, text); }
void UpdateDialog::SetHint(const char* text) { SetItemText(IDC_HINT, text); }
void UpdateDialog::SetButton1(const char* text) { SetItemText(IDC_BUTTON1, text); }
void UpdateDialog::SetTextBox(const char* text) { SetItemText(IDC_TEXTBOX, text); }

void UpdateDialog::SetProgressRange(int32_t high) {
  SendMessageA(Item(IDC_PROGRESS), PBM_SETRANGE32, 0, high);
}

void UpdateDialog::SetProgressPosition(int32_t position) {
  SendMessageA(Item(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void UpdateDialog::SetHintWidth(int margin) {
  RECT client;
  GetClientRect(Hwnd(), &client);
  SetWindowPos(Item(IDC_HINT), nullptr, 0, 0, client.right - margin, kLineHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpdateDialog::DestroyNow() {
  if (Hwnd()) DestroyWindow(Hwnd());
}

}  // namespace patchling
