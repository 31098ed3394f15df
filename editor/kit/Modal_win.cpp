// Modal bracketing, help and page resets. Every modal dialog runs between one
// ModalBegin and one ModalEnd; the editor's main window is disabled in between, as a
// modal dialog's owner is.
#include <windows.h>

#include <cstring>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"
#include "editor/kit/kit_test.h"

namespace rskit {
namespace {

constexpr int kMaxDepth = 64;
intptr_t g_cookies[kMaxDepth];
int g_depth = 0;
int g_errors = 0;
intptr_t g_lastCookie = 0;
HWND g_disabled = nullptr;  // the main window, while we hold it disabled

constexpr int kMaxHelp = 32;
char g_helpTopics[kMaxHelp][MAX_PATH];
int g_helpCount = 0;
int g_pageResets = 0;

}  // namespace

void ResetModal() {
  if (g_disabled) EnableWindow(g_disabled, TRUE);
  g_disabled = nullptr;
  g_depth = 0;
  g_errors = 0;
}

void ResetHelp() {
  g_helpCount = 0;
  g_pageResets = 0;
}

}  // namespace rskit

namespace kit {

intptr_t ModalBegin(HWND dialog) {
  using namespace rskit;
  if (g_depth == kMaxDepth) {
    ++g_errors;
    return 0;
  }
  if (g_depth == 0) {
    HWND main = MainWindow();
    if (main && IsWindow(main) && IsWindowEnabled(main) && main != dialog) {
      EnableWindow(main, FALSE);
      g_disabled = main;
    }
  }
  const intptr_t cookie = ++g_lastCookie;
  g_cookies[g_depth++] = cookie;
  return cookie;
}

void ModalEnd(HWND dialog, intptr_t cookie) {
  using namespace rskit;
  // Only the innermost bracket may end, and only once.
  if (g_depth == 0 || g_cookies[g_depth - 1] != cookie) {
    ++g_errors;
    return;
  }
  --g_depth;
  if (g_depth == 0 && g_disabled) {
    if (IsWindow(g_disabled)) EnableWindow(g_disabled, TRUE);
    g_disabled = nullptr;
  }
}

void ShowHelp(const char* topic) {
  using namespace rskit;
  if (g_helpCount < kMaxHelp) {
    if (!CopyWhole(g_helpTopics[g_helpCount], MAX_PATH, topic ? topic : ""))
      g_helpTopics[g_helpCount][0] = '\0';
  }
  ++g_helpCount;
}

void PageReset() { ++rskit::g_pageResets; }

}  // namespace kit

extern "C" {

KIT_TEST_API int __cdecl KitTest_ModalDepth(void) { return rskit::g_depth; }
KIT_TEST_API int __cdecl KitTest_ModalErrors(void) { return rskit::g_errors; }
KIT_TEST_API int __cdecl KitTest_HelpCount(void) { return rskit::g_helpCount; }
KIT_TEST_API int __cdecl KitTest_PageResets(void) { return rskit::g_pageResets; }

KIT_TEST_API int __cdecl KitTest_GetHelpTopic(int index, char* buf, size_t cap) {
  using namespace rskit;
  if (index < 0 || index >= g_helpCount || index >= kMaxHelp) return 0;
  return CopyWhole(buf, cap, g_helpTopics[index]) ? 1 : 0;
}

}  // extern "C"
