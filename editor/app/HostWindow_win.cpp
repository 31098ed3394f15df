/*
 * Receives the messages DiscWright sends to the editor's main window, logs them and returns the
 * answers. WindowProc finds the HostWindow stored in the window's user data and passes the four
 * DW_MSG messages to OnHostMessage, which splits them between OnQuery, OnRecord and
 * OnSheetMessage. Replies come from answers_ and preparedFile_, which must be filled before a
 * message arrives, because the answer is the return value of that message. hwnd_ is set by Create
 * and cleared when the window goes, so AddMenu works only after Create.
 */
#include "editor/app/HostWindow_win.h"

#include <cstring>

#include "discwright/entry/DiscWrightApi.h"

namespace reelsmith {
namespace {

// A text from DiscWright, bounded by the buffer size the message defines.
std::string BoundedText(const char* text, size_t cap) {
  if (!text) return "(null)";
  // strnlen stops at cap, so a text that fills its buffer without a terminating zero is still read
  // within bounds.
  return std::string(text, strnlen(text, cap));
}

// OnSheetMessage needs this because wParam carries either a code or a window handle; a code
// missing here could be taken for a handle of the same value.
bool IsKnownSheetCode(WPARAM code) {
  switch (code) {
    case DW_CODE_SHEET_CLOSED: case DW_CODE_JOB_STARTED: case DW_CODE_JOB_ENDED:
    case DW_CODE_USER_MOVE: case DW_CODE_SHEET_ACTIVE: case DW_CODE_FILE_IN_USE:
    case DW_CODE_FORWARD_76: case DW_CODE_EXTRA_TYPE_1: case DW_CODE_EXTRA_TYPE_2:
      return true;
    default:
      return false;
  }
}

}  // namespace

HostWindow::~HostWindow() {
  if (hwnd_) {
    // With the pointer cleared first, the messages sent during DestroyWindow go to DefWindowProcA
    // and never reach this half-destroyed object.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool HostWindow::Create(bool visible) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  // A window class is registered once per process, so a second HostWindow finds it and skips this.
  if (!GetClassInfoA(instance, ClassName(), &windowClass)) {
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = ClassName();
    if (!RegisterClassA(&windowClass)) return false;
  }
  // The last argument travels in CREATESTRUCT to WindowProc, which stores it at WM_NCCREATE.
  hwnd_ = CreateWindowExA(0, ClassName(), "Reelsmith", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          40, 40, 800, 560, nullptr, nullptr, instance, this);
  if (hwnd_ && visible) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK HostWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE, and again after WM_NCDESTROY; those get the
  // default handling.
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self) {
    // An exception must not leave a window procedure through the system's frames, so one thrown by
    // a handler or the log ends here and the message is answered with 0.
    try {
      switch (message) {
        case DW_MSG_HOST_QUERY:
        case DW_MSG_HOST_RECORD:
        case DW_MSG_HOST_FORWARD:
        case DW_MSG_SHEET:
          return self->OnHostMessage(message, wParam, lParam);
        case WM_COMMAND:
          // lParam is 0 for menu commands but holds the control's handle for a control's
          // notification.
          if (self->menuHandler_ && lParam == 0) {
            self->menuHandler_(LOWORD(wParam));
            return 0;
          }
          break;
        case WM_CLOSE:
          // Once a menu is set, closing takes the same path as Exit, and the handler has to
          // destroy the window itself. Without one, DefWindowProcA destroys it.
          if (self->menuHandler_) {
            self->menuHandler_(kMenuExit);
            return 0;
          }
          break;
        case WM_MOVE:
          // The casts keep the sign: left of the primary monitor, a low word of 0xFFF6 is logged
          // as -10, not 65526.
          self->log_.Linef("message WM_MOVE x=%d y=%d", static_cast<short>(LOWORD(lParam)),
                           static_cast<short>(HIWORD(lParam)));
          break;
        case WM_NCDESTROY:
          // This is the last message the window gets. Cutting both links keeps the destructor from
          // destroying the window a second time.
          SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
          self->hwnd_ = nullptr;
          break;
      }
    } catch (...) {
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool HostWindow::AddMenu(std::function<void(int)> handler) {
  if (!hwnd_) return false;
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kMenuOpen, "&Open in DiscWright...\tCtrl+O");
  AppendMenuA(file, MF_STRING, kMenuWrite, "&Write the title");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, kMenuExit, "E&xit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  // Once SetMenu succeeds the window owns the bar and destroys it with itself; until then it must
  // be freed here, which also frees the attached popup.
  if (!SetMenu(hwnd_, bar)) {
    DestroyMenu(bar);
    return false;
  }
  menuHandler_ = std::move(handler);
  return true;
}

LRESULT HostWindow::Answer(UINT message, WPARAM code) const {
  // A lookup with find adds no entry for an unset pair, which operator[] would do.
  auto found = answers_.find({message, code});
  return found == answers_.end() ? 0 : found->second;
}

LRESULT HostWindow::OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DW_MSG_HOST_QUERY: return OnQuery(wParam, lParam);
    case DW_MSG_HOST_RECORD: return OnRecord(wParam, lParam);
    case DW_MSG_HOST_FORWARD: {
      const LRESULT answer = Answer(message, wParam);
      log_.Linef("message 2027 %llu lParam=0x%llx -> %lld", static_cast<unsigned long long>(wParam),
                 static_cast<unsigned long long>(lParam), static_cast<long long>(answer));
      return answer;
    }
    default: return OnSheetMessage(wParam, lParam);
  }
}

LRESULT HostWindow::OnQuery(WPARAM code, LPARAM lParam) {
  char* buffer = reinterpret_cast<char*>(lParam);
  // The size must stay below the buffer's, so that the terminating zero fits too. If a test fails,
  // the sheet's buffer is left untouched and the answer is 0.
  if (code == DW_CODE_PREPARED_FILE && buffer && !preparedFile_.empty() &&
      preparedFile_.size() < DW_PREPARED_FILE_BUFFER) {
    std::memcpy(buffer, preparedFile_.c_str(), preparedFile_.size() + 1);
    log_.Linef("message 2025 %llu -> 1 \"%s\"", static_cast<unsigned long long>(code),
               preparedFile_.c_str());
    return 1;
  }
  log_.Linef("message 2025 %llu -> 0", static_cast<unsigned long long>(code));
  return 0;
}

LRESULT HostWindow::OnRecord(WPARAM code, LPARAM lParam) {
  const auto* block = reinterpret_cast<const ProducedFileBlock*>(lParam);
  // Only this code's lParam is read as a block; for others it is logged as a bare number. The
  // result is 0 either way, without a look at answers_.
  if (code == DW_CODE_PRODUCED_FILE && block) {
    log_.Linef("message 2026 21 count=%d size=%d path=\"%s\" rate=%.6f", block->count,
               block->record.size,
               BoundedText(block->record.path, sizeof block->record.path).c_str(),
               block->record.frameRate);
  } else {
    log_.Linef("message 2026 %llu lParam=0x%llx", static_cast<unsigned long long>(code),
               static_cast<unsigned long long>(lParam));
  }
  return 0;
}

LRESULT HostWindow::OnSheetMessage(WPARAM code, LPARAM lParam) {
  if (!IsKnownSheetCode(code) && IsWindow(reinterpret_cast<HWND>(code)) && lParam) {
    // The sheet is being moved or sized: wParam is the sheet, lParam its WINDOWPOS.
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    log_.Linef("message 2030 sheet=0x%llx windowpos x=%d y=%d cx=%d cy=%d flags=0x%x",
               static_cast<unsigned long long>(code), position->x, position->y, position->cx,
               position->cy, position->flags);
    return 0;
  }
  const LRESULT answer = Answer(DW_MSG_SHEET, code);
  if (code == DW_CODE_FILE_IN_USE) {
    log_.Linef("message 2030 75 \"%s\" -> %lld",
               BoundedText(reinterpret_cast<const char*>(lParam), DW_FILE_IN_USE_BUFFER).c_str(),
               static_cast<long long>(answer));
    return answer;
  }
  // A null lParam marks a query, answered from the table. With a request the paths are logged and
  // the result is 0, whatever the table holds.
  if (code == DW_CODE_EXTRA_TYPE_1 || code == DW_CODE_EXTRA_TYPE_2) {
    const auto* request = reinterpret_cast<const HostRequest*>(lParam);
    if (!request) {
      log_.Linef("message 2030 %llu query -> %lld", static_cast<unsigned long long>(code),
                 static_cast<long long>(answer));
      return answer;
    }
    log_.Linef("message 2030 %llu request source=\"%s\" output=\"%s\" range=%d",
               static_cast<unsigned long long>(code),
               BoundedText(request->sourcePath, MAX_PATH).c_str(),
               BoundedText(request->outputPath, MAX_PATH).c_str(), request->rangeOption);
    return 0;
  }
  log_.Linef("message 2030 %llu lParam=0x%llx -> %lld", static_cast<unsigned long long>(code),
             static_cast<unsigned long long>(lParam), static_cast<long long>(answer));
  return answer;
}

}  // namespace reelsmith
