// A 24-bit top-down picture with a memory device context, for painting a control into it
// (through the control's PaintTo seam or WM_PRINTCLIENT) and reading pixels back.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

class DibCanvas {
public:
  DibCanvas(int width, int height, COLORREF fill = RGB(255, 0, 255));
  ~DibCanvas();
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  bool Valid() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(COLORREF colour);
  // The pixel at (x, y) as a COLORREF; CLR_INVALID outside the picture.
  COLORREF Pixel(int x, int y) const;
  // Saves the picture as <build root>/screenshots/<name>.png.
  bool Save(const std::string& name) const;

private:
  int width_;
  int height_;
  int stride_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  unsigned char* bits_ = nullptr;
};

}  // namespace testsupport
