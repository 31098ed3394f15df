/*
 * Keeps a 24-bit picture in memory that GDI can paint and the program can read directly. The
 * constructor makes the device context and the bitmap; if either fails, bits_ stays null and the
 * drawing, reading and saving methods test that first. Pixels lie in memory as blue, green, red,
 * so Save swaps them into RGB order for SaveRgbScreenshot.
 */
#include "testing/support/DibCanvas_win.h"

#include <vector>

#include "testing/support/Screenshot_win.h"

namespace testsupport {

// DIB rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
DibCanvas::DibCanvas(int width, int height, COLORREF fill)
    : width_(width), height_(height), stride_(((width * 3) + 3) & ~3) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // Negative height puts the top row first, so y * stride_ finds a row without flipping.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!bitmap_) return;
  bits_ = static_cast<unsigned char*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

DibCanvas::~DibCanvas() {
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

void DibCanvas::Fill(COLORREF colour) {
  if (!bits_) return;
  GdiFlush();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      unsigned char* p = bits_ + static_cast<size_t>(y) * stride_ + x * 3;
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
}

COLORREF DibCanvas::Pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  // GDI may batch drawing calls; flushing makes them reach the memory before it is read.
  GdiFlush();
  const unsigned char* p = bits_ + static_cast<size_t>(y) * stride_ + x * 3;
  return RGB(p[2], p[1], p[0]);
}

bool DibCanvas::Save(const std::string& name) const {
  if (!bits_) return false;
  GdiFlush();
  std::vector<unsigned char> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const unsigned char* p = bits_ + static_cast<size_t>(y) * stride_ + x * 3;
      unsigned char* q = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  return SaveRgbScreenshot(name, width_, height_, rgb.data());
}

}  // namespace testsupport
