// What the controls' tests share: a parent window that records what its children tell
// it, test images made in memory, and pixel helpers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "discwright/host/UiKit.h"

namespace controlstest {

// One message a child sent or posted to the recording parent.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A visible top-level window on the test display that records WM_COMMAND, WM_NOTIFY,
// WM_LBUTTONDOWN, WM_SYSCOMMAND and message 2031, and fills itself with the page colour.
class RecordingParent {
public:
  explicit RecordingParent(int width = 400, int height = 300, DWORD style = WS_POPUP | WS_VISIBLE);
  ~RecordingParent();
  RecordingParent(const RecordingParent&) = delete;
  RecordingParent& operator=(const RecordingParent&) = delete;

  HWND Hwnd() const { return hwnd_; }
  std::vector<Received>& Messages();
  std::vector<Received> Take(UINT message);

private:
  HWND hwnd_ = nullptr;
};

// A kit image of width x height whose four quarters (side by side) are filled with
// `quarters`; the first quarter gets a `border`-pixel frame of `frame` colour.
kit::Image* QuarterImage(int width, int height, const COLORREF quarters[4], int border = 0,
                         COLORREF frame = 0);

// Owner of a kit image in a test.
struct ImageOwner {
  kit::Image* image = nullptr;
  explicit ImageOwner(kit::Image* i) : image(i) {}
  ~ImageOwner() {
    if (image) image->Release();
  }
  ImageOwner(const ImageOwner&) = delete;
  ImageOwner& operator=(const ImageOwner&) = delete;
};

// Lets queued and posted messages run for `ms` milliseconds.
void Pump(DWORD ms);
// Removes and returns the posted messages of one kind waiting for the window.
std::vector<MSG> TakePosted(HWND window, UINT message);

}  // namespace controlstest
