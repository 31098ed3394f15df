// The skinned message box. The box types of DiscWright's callers map onto Win32
// buttons: 0 OK; 1 (a decision) and 4 Yes/No; 3 Yes/No/Cancel. Win32's type 1 is
// OK/Cancel, which could never answer Yes (6) as the callers expect, so it is shown
// as Yes/No. Tests script the answers instead of showing a window.
#include <windows.h>

#include <cstring>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"
#include "editor/kit/kit_test.h"

namespace rskit {
namespace {

constexpr int kMaxBoxes = 64;
constexpr int kMaxQueued = 64;

bool g_scripted = false;
int g_queue[kMaxQueued];
int g_queueHead = 0;
int g_queueTail = 0;
KitTestBox g_boxes[kMaxBoxes];
int g_boxCount = 0;
int g_unscripted = 0;

UINT ButtonsFor(unsigned type) {
  switch (type & 15) {
    case 1:
    case 4: return MB_YESNO;
    case 3: return MB_YESNOCANCEL;
    default: return MB_OK;
  }
}

// The answer that commits to least: OK, No, Cancel.
int CautiousAnswer(UINT buttons) {
  switch (buttons) {
    case MB_YESNO: return IDNO;
    case MB_YESNOCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

void Record(HWND owner, const char* text, unsigned type, int answer, bool scripted) {
  if (!scripted) ++g_unscripted;
  if (g_boxCount >= kMaxBoxes) return;
  KitTestBox& box = g_boxes[g_boxCount++];
  box.owner = owner;
  box.type = type;
  box.answer = answer;
  box.scripted = scripted ? 1 : 0;
  const size_t length = std::strlen(text);
  const size_t n = length < sizeof box.text - 1 ? length : sizeof box.text - 1;
  std::memcpy(box.text, text, n);
  box.text[n] = '\0';
}

}  // namespace

void ResetMessageBoxes() {
  g_scripted = false;
  g_queueHead = g_queueTail = 0;
  g_boxCount = 0;
  g_unscripted = 0;
}

}  // namespace rskit

namespace kit {

int SkinMessageBox(HWND owner, const char* text, unsigned type) {
  using namespace rskit;
  if (!text) text = "";
  const UINT buttons = ButtonsFor(type);
  if (g_scripted) {
    const bool queued = g_queueHead != g_queueTail;
    const int answer = queued ? g_queue[g_queueHead++ % kMaxQueued] : CautiousAnswer(buttons);
    Record(owner, text, type, answer, queued);
    return answer;
  }
  HWND parent = owner ? owner : MainWindow();
  const intptr_t cookie = ModalBegin(nullptr);
  const int answer =
      MessageBoxA(parent, text, "Reelsmith", buttons | (type & MB_ICONMASK) | MB_SETFOREGROUND);
  ModalEnd(nullptr, cookie);
  Record(owner, text, type, answer, true);
  return answer;
}

}  // namespace kit

extern "C" {

KIT_TEST_API void __cdecl KitTest_ScriptMessageBoxes(int on) { rskit::g_scripted = on != 0; }

KIT_TEST_API void __cdecl KitTest_QueueAnswer(int answer) {
  using namespace rskit;
  if (g_queueTail - g_queueHead < kMaxQueued) g_queue[g_queueTail++ % kMaxQueued] = answer;
}

KIT_TEST_API int __cdecl KitTest_BoxCount(void) { return rskit::g_boxCount; }
KIT_TEST_API int __cdecl KitTest_UnscriptedBoxes(void) { return rskit::g_unscripted; }

KIT_TEST_API int __cdecl KitTest_GetBox(int index, KitTestBox* box) {
  using namespace rskit;
  if (!box || index < 0 || index >= g_boxCount) return 0;
  *box = g_boxes[index];
  return 1;
}

}  // extern "C"
