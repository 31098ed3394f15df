// The skinned list header: the list view's own header window, subclassed, paints every
// column and the filler to its right from the first quarter of one header image, with the
// column texts on top. Without an image it is the plain header.
#pragma once

#include <windows.h>

#include "discwright/framework/Subclass.h"
#include "discwright/host/UiKit.h"

namespace dw {

class SkinnedHeader : public Subclass {
public:
  SkinnedHeader() = default;
  ~SkinnedHeader() override;

  // The header image `imageId` of `module` (the host image kit); a second image replaces
  // and releases the first. False (and no image) when it cannot be loaded.
  bool setImage(int imageId, HMODULE module);
  // An image made elsewhere; the header owns it from here on. Null removes the image.
  void setImage(kit::Image* image);
  bool HasImage() const { return image_ != nullptr; }

  // The font of the texts, not owned; null: the header window's own font.
  void SetFont(HFONT font) { font_ = font; }

  // Paints the whole header into dc (WM_PAINT does this with the paint context).
  void PaintTo(HDC dc);

protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  kit::Image* image_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace dw
