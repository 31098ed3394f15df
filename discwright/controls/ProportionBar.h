// The proportion bar: how a title's stream divides into re-encoded and passed-through
// stretches along its timeline, with what lies outside the chosen range hatched, kept as
// a 24-bit picture of the client size that WM_PAINT copies out.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "discwright/controls/ProportionBarLayout.h"
#include "discwright/framework/Window.h"
#include "discwright/host/UiKit.h"
#include "editor/media/core/Segment.h"

namespace dw {

class ProportionBar : public Window {
public:
  static constexpr char kClassName[] = "DwProportionBar";
  // Controls of the parent whose captions name the two kinds in the text.
  static constexpr int kFirstCaptionId = 1035;
  static constexpr int kSecondCaptionId = 1037;

  ProportionBar() = default;
  ~ProportionBar() override;

  bool Create(const RECT& rect, HWND parent, int id, DWORD style = WS_VISIBLE);
  // Ignored when count <= 0. Copies the list (value = share of the bar, kind = colour
  // index: 0 re-encoded, 1 passed through, 2 button face, other values colours) and the
  // range as fractions of the whole, and paints the picture at once.
  void SetSegments(const Segment* list, int count, double rangeStart, double rangeEnd);
  // The share text (at most 127 characters) into buffer.
  void ComposeText(char* buffer, size_t cap = bar::kTextCapacity) const;

  // Copies the picture into dc at (0, 0).
  void PaintTo(HDC dc);
  // The picture (null before the window has a size).
  kit::Image* Picture() const { return picture_; }

  // The button-face colour, read once per process.
  static COLORREF ButtonFace();

protected:
  bool OnPaint(HDC dc, const PAINTSTRUCT& paint) override;
  bool OnSize(UINT type, int cx, int cy) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  void Render();

  std::vector<bar::BarSegment> segments_;
  double rangeStart_ = 0;
  double rangeEnd_ = 0;
  kit::Image* picture_ = nullptr;
};

}  // namespace dw
