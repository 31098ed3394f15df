// The image kit: bitmaps of a module or a file, and 24-bit images whose pixels the caller
// writes; whole, part, stretched and nine-piece draws; a caption image's derived frame
// images, owned by it.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "discwright/host/UiKit.h"
#include "editor/kit/KitState_win.h"

namespace rskit {
namespace {

// Runs a draw with the image's bitmap selected into a memory context made for dc.
template <typename Draw>
void WithSource(HDC dc, HBITMAP bitmap, Draw draw) {
  // The memory context exists for this one draw; if it cannot be made, the draw is skipped
  // silently and the caller is not told.
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ previous = SelectObject(source, bitmap);
  draw(source);
  // The bitmap must leave the context before the context goes: GDI allows a bitmap in one memory
  // context at a time and will not delete a selected one, so the next draw and the destructor both
  // depend on this.
  SelectObject(source, previous);
  DeleteDC(source);
}

// Splits a span of `length` into (start border, end border) no larger than asked and
// together no larger than the span.
void FitBorders(int length, int* first, int* last) {
  *first = std::max(0, *first);
  *last = std::max(0, *last);
  // Borders that fit are left alone. Otherwise the start border is cut to half the span and the
  // end border gets the rest: 8 and 6 in a span of 10 become 5 and 5, while 2 and 12 become 2 and
  // 8.
  if (*first + *last > length) {
    const int half = std::max(0, length) / 2;
    *first = std::min(*first, half);
    *last = std::min(*last, std::max(0, length) - *first);
  }
}

// Owns its bitmap and its derived images, and deletes both with itself. The module handle is only
// kept for loading derived images and is not freed here, so it has to stay loaded until
// DeriveFrameImages has run.
class KitImage final : public kit::Image {
public:
  KitImage(HBITMAP bitmap, int width, int height, unsigned char* bits, int stride, int id,
           HMODULE module)
      : bitmap_(bitmap), width_(width), height_(height), bits_(bits), stride_(stride),
        id_(id), module_(module) {}
  ~KitImage() {
    for (KitImage* derived : derived_)
      if (derived) derived->Release();
    if (bitmap_) DeleteObject(bitmap_);
  }

  // Deletes the object, so it must have come from new, and neither the pointer, its Bits() nor its
  // derived images may be used afterwards.
  void Release() override { delete this; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  HBITMAP Bitmap() const override { return bitmap_; }
  // Null for images loaded from a resource or file, and Stride() is then 0; only New24 passes
  // pixels in. The memory belongs to the bitmap and goes with it.
  unsigned char* Bits() override { return bits_; }
  int Stride() const override { return bits_ ? stride_ : 0; }

  void Draw(HDC dc, int x, int y) const override {
    const RECT whole = {0, 0, width_, height_};
    DrawPart(dc, x, y, whole);
  }

  // The source is clipped to the image and the destination moves by what was cut off, so the
  // remaining pixels land where they would have been. With x = 100 and a source from -5 to 10,
  // columns 0 to 10 are drawn at 105.
  void DrawPart(HDC dc, int x, int y, const RECT& source) const override {
    RECT part;
    const RECT whole = {0, 0, width_, height_};
    if (!dc || !IntersectRect(&part, &source, &whole)) return;
    WithSource(dc, bitmap_, [&](HDC from) {
      BitBlt(dc, x + part.left - source.left, y + part.top - source.top,
             part.right - part.left, part.bottom - part.top, from, part.left, part.top,
             SRCCOPY);
    });
  }

  // A null source means the whole image. Unlike DrawPart, clipping the source does not shrink the
  // destination: whatever part remains is stretched over all of dest.
  void DrawStretched(HDC dc, const RECT& dest, const RECT* source) const override {
    const RECT whole = {0, 0, width_, height_};
    RECT part = whole;
    if (source && !IntersectRect(&part, source, &whole)) return;
    if (!dc || dest.right <= dest.left || dest.bottom <= dest.top) return;
    WithSource(dc, bitmap_, [&](HDC from) { Stretch(dc, dest, from, part); });
  }

  // Draws a three by three grid: corners keep their size, edges stretch along one axis and the
  // centre along both. The borders are given in pixels and taken by value, so fitting them here
  // does not reach the caller.
  void DrawFramed(HDC dc, const RECT& dest, const RECT& source, int left, int top, int right,
                  int bottom) const override {
    const RECT whole = {0, 0, width_, height_};
    RECT part;
    if (!dc || !IntersectRect(&part, &source, &whole)) return;
    if (dest.right <= dest.left || dest.bottom <= dest.top) return;
    // The same borders on both sides of the draw, fitted to the smaller of the two.
    const int across = std::min(part.right - part.left, dest.right - dest.left);
    const int down = std::min(part.bottom - part.top, dest.bottom - dest.top);
    FitBorders(across, &left, &right);
    FitBorders(down, &top, &bottom);
    // A source with no middle left is stretched whole along that axis, so that the dest
    // is still covered.
    if (left + right >= part.right - part.left && left + right < dest.right - dest.left) left = right = 0;
    if (top + bottom >= part.bottom - part.top && top + bottom < dest.bottom - dest.top) top = bottom = 0;
    // The cut lines of the grid, in source and destination. A source 30 wide with borders of 10,
    // drawn 100 wide from 0, is cut at 0, 10, 20, 30 and lands at 0, 10, 90, 100, so only the
    // middle column stretches, from 10 to 80.
    const int sx[4] = {part.left, part.left + left, part.right - right, part.right};
    const int sy[4] = {part.top, part.top + top, part.bottom - bottom, part.bottom};
    const int dx[4] = {dest.left, dest.left + left, dest.right - right, dest.right};
    const int dy[4] = {dest.top, dest.top + top, dest.bottom - bottom, dest.bottom};
    WithSource(dc, bitmap_, [&](HDC from) {
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
          const RECT d = {dx[column], dy[row], dx[column + 1], dy[row + 1]};
          const RECT s = {sx[column], sy[row], sx[column + 1], sy[row + 1]};
          // Cells are empty when a border is 0 or the borders meet. A source 30 wide with borders
          // of 10 drawn 12 wide gets borders of 6 and 6 and no middle column.
          if (d.right > d.left && d.bottom > d.top && s.right > s.left && s.bottom > s.top)
            Stretch(dc, d, from, s);
        }
    });
  }

  void DrawFrame(HDC dc, const RECT& dest, HRGN clip, int cornerWidth,
                 int cornerHeight) const override {
    if (!dc) return;
    // GetClipRgn fills an existing region, so an empty one is made first to receive the copy.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const int hadClip = saved ? GetClipRgn(dc, saved) : -1;
    if (clip) ExtSelectClipRgn(dc, clip, RGN_AND);
    const RECT whole = {0, 0, width_, height_};
    DrawFramed(dc, dest, whole, cornerWidth, cornerHeight, cornerWidth, cornerHeight);
    // GetClipRgn answers 1 only when the context had a clip region; with 0 there was none, and
    // null takes the narrowed clip away again. The context copies the region, so saved can be
    // deleted next.
    SelectClipRgn(dc, hadClip == 1 ? saved : nullptr);
    if (saved) DeleteObject(saved);
  }

  // Derived ids are the image's own id times ten plus 1 to 3: image 12 loads 121, 122 and 123.
  // Slots already filled are kept, so a repeated call loads just the missing ones. False means at
  // least one is absent, though the others stay available.
  bool DeriveFrameImages() override {
    if (!module_ || id_ <= 0) return false;
    for (int index = 0; index < 3; ++index)
      if (!derived_[index])
        derived_[index] = static_cast<KitImage*>(kit::Image::FromId(id_ * 10 + 1 + index, module_));
    return derived_[0] && derived_[1] && derived_[2];
  }
  // Null until DeriveFrameImages has loaded it. This image keeps ownership, so the caller must not
  // release what it gets here; the same holds for the next two.
  kit::Image* Border() const override { return derived_[0]; }
  kit::Image* Buttons() const override { return derived_[1]; }
  kit::Image* Grip() const override { return derived_[2]; }

private:
  static void Stretch(HDC dc, const RECT& d, HDC from, const RECT& s) {
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw == sw && dh == sh) {
      BitBlt(dc, d.left, d.top, dw, dh, from, s.left, s.top, SRCCOPY);
    } else {
      // COLORONCOLOR drops or repeats pixels instead of combining their bits, which the default
      // mode would do. The caller's mode is put back afterwards.
      const int mode = SetStretchBltMode(dc, COLORONCOLOR);
      StretchBlt(dc, d.left, d.top, dw, dh, from, s.left, s.top, sw, sh, SRCCOPY);
      SetStretchBltMode(dc, mode);
    }
  }

  HBITMAP bitmap_;
  int width_;
  int height_;
  unsigned char* bits_;
  int stride_;
  int id_;
  HMODULE module_;
  KitImage* derived_[3] = {nullptr, nullptr, nullptr};
};

// Takes ownership of the bitmap whatever happens: the image owns it on success, and it is deleted
// here on failure. Callers can therefore pass a load result straight in, null included.
kit::Image* FromBitmap(HBITMAP bitmap, int id, HMODULE module) {
  if (!bitmap) return nullptr;
  BITMAP info = {};
  if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
    DeleteObject(bitmap);
    return nullptr;
  }
  auto* image = new (std::nothrow)
      KitImage(bitmap, info.bmWidth, std::abs(info.bmHeight), nullptr, 0, id, module);
  if (!image) DeleteObject(bitmap);
  return image;
}

}  // namespace
}  // namespace rskit

namespace kit {

Image* Image::FromId(int id, HMODULE module) {
  // Resource ids are 16 bits wide, so a larger one would be cut to a different id. This also makes
  // derived ids above 65535 fail to load.
  if (!module || id <= 0 || id > 0xFFFF) return nullptr;
  HANDLE bitmap = LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  return rskit::FromBitmap(static_cast<HBITMAP>(bitmap), id, module);
}

Image* Image::FromTextFile(int textId) {
  char name[MAX_PATH];
  if (!Text(textId, name, sizeof name) || !name[0]) return nullptr;
  char path[MAX_PATH];
  // A leading backslash or a colon in second place counts as absolute and is used as it stands;
  // "skins\a.bmp" is looked up beside the language module.
  const bool absolute = name[0] == '\\' || (name[0] && name[1] == ':');
  if (absolute) {
    if (!rskit::CopyWhole(path, sizeof path, name)) return nullptr;
  } else {
    // Beside the language module.
    HMODULE language = LanguageModule();
    if (!language || !GetModuleFileNameA(language, path, sizeof path)) return nullptr;
    char* slash = std::strrchr(path, '\\');
    if (!slash) return nullptr;
    slash[1] = '\0';
    // The sum has to stay below the buffer size to leave room for the terminator, because strcat
    // does not check.
    if (std::strlen(path) + std::strlen(name) >= sizeof path) return nullptr;
    std::strcat(path, name);
  }
  HANDLE bitmap = LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // With id 0 and no module, DeriveFrameImages returns false for images from files.
  return rskit::FromBitmap(static_cast<HBITMAP>(bitmap), 0, nullptr);
}

Image* Image::Shared(int number) {
  // The editor keeps its shared images with the skin, as bitmaps 3000 + number of the
  // language module.
  if (number <= 0 || number >= 1000) return nullptr;
  return FromId(3000 + number, LanguageModule());
}

Image* Image::New24(int width, int height) {
  // The upper limit also keeps the size arithmetic within an int: 16384 by 16384 needs 49152 bytes
  // a row and 805306368 in all.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  // Callers must step rows by Stride(), not by width * 3.
  const int stride = ((width * 3) + 3) & ~3;
  std::memset(bits, 0, static_cast<size_t>(stride) * height);
  auto* image = new (std::nothrow) rskit::KitImage(bitmap, width, height,
                                                   static_cast<unsigned char*>(bits), stride, 0, nullptr);
  if (!image) DeleteObject(bitmap);
  return image;
}

}  // namespace kit
