/*
 * Gives the control tests a recording parent window, striped images and two ways to empty the
 * message queue. All parents write to the one global list, which is cleared when a parent is made
 * and when it goes, so a test should have only one at a time. Sent messages are recorded at once;
 * posted ones only when Pump dispatches them, while TakePosted removes them before a window
 * procedure sees them.
 */
#include "ControlsTestSupport.h"

#include <algorithm>

#include "testing/support/TestWindow_win.h"

namespace controlstest {
namespace {

constexpr char kParentClass[] = "DwControlsTestParent";
std::vector<Received> g_received;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_LBUTTONDOWN:
    case WM_SYSCOMMAND:
    case 2031:
      // Recorded messages stop here: a WM_SYSCOMMAND, for instance, is noted but does not move or
      // close the window.
      g_received.push_back({message, wParam, lParam});
      return 0;
    case WM_ERASEBKGND:
      return testsupport::EraseWithColour(hwnd, reinterpret_cast<HDC>(wParam), RGB(59, 81, 101));
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

RecordingParent::RecordingParent(int width, int height, DWORD style) {
  g_received.clear();
  hwnd_ = testsupport::MakeTestWindow({kParentClass, ParentProc, LoadCursor(nullptr, IDC_ARROW)}, "controls", 30, 30,
                                      width, height, style);
}

RecordingParent::~RecordingParent() {
  if (hwnd_) DestroyWindow(hwnd_);
  g_received.clear();
}

std::vector<Received>& RecordingParent::Messages() { return g_received; }

std::vector<Received> RecordingParent::Take(UINT message) {
  std::vector<Received> taken;
  // Copied before the erase, so both the taken and the remaining messages keep their order of
  // arrival.
  for (const Received& r : g_received)
    if (r.message == message) taken.push_back(r);
  g_received.erase(std::remove_if(g_received.begin(), g_received.end(),
                                  [&](const Received& r) { return r.message == message; }),
                   g_received.end());
  return taken;
}

kit::Image* QuarterImage(int width, int height, const COLORREF quarters[4], int border, COLORREF frame) {
  kit::Image* image = kit::Image::New24(width, height);
  if (!image) return nullptr;
  unsigned char* bits = image->Bits();
  const int quarter = width / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The last stripe takes the remainder: at width 10 a quarter is 2 and columns 6 to 9 use the
      // fourth colour. Below width 4 everything does.
      const int q = std::min(3, quarter > 0 ? x / quarter : 3);
      COLORREF c = quarters[q];
      if (q == 0 && border > 0 && (x < border || x >= quarter - border || y < border || y >= height - border))
        c = frame;
      // Rows are Stride() bytes apart, which may exceed width × 3; each pixel is stored blue,
      // green, red.
      unsigned char* p = bits + static_cast<size_t>(y) * image->Stride() + x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return image;
}

void Pump(DWORD ms) {
  // The sum may wrap round; the signed difference in the loop's test still gives the time left.
  // The queue is emptied at least once, even for 0 ms.
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

std::vector<MSG> TakePosted(HWND window, UINT message) {
  std::vector<MSG> posted;
  MSG msg;
  while (PeekMessageA(&msg, window, message, message, PM_REMOVE)) posted.push_back(msg);
  return posted;
}

}  // namespace controlstest
