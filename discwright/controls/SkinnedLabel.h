// The skinned label: a static text of our own class that paints itself without flicker
// on a stretched image, one half of a two-halves image, or its colour. By default a press
// on it goes on to its parent (so a label on a caption does not block dragging it); in
// button-like mode it reports a click with WM_COMMAND.
#pragma once

#include <windows.h>

#include <cstdint>

#include "discwright/controls/LabelLayout.h"
#include "discwright/framework/Window.h"
#include "discwright/host/UiKit.h"

namespace dw {

class SkinnedLabel : public Window {
public:
  static constexpr char kClassName[] = "DwSkinnedLabel";

  SkinnedLabel() = default;
  ~SkinnedLabel() override;

  // The window, with style | WS_CHILD (SS_CENTER centres the text on one line).
  bool Create(const char* text, DWORD style, const RECT& rect, HWND parent, int id);
  // Changes the text without an erase and shows it at once.
  void SetText(const char* text);
  // The text font, not owned; null: the window's font, else the default GUI font.
  void SetFont(HFONT font);
  // Images are the label's from here on (a second one releases the first).
  void SetBackgroundImage(kit::Image* image);
  void SetHalvesImage(kit::Image* image);

  void SetBackColour(COLORREF colour) { backColour_ = colour; }
  void SetTextColour(COLORREF colour) { textColour_ = colour; }
  void SetMode(int mode) { mouse_.SetMode(mode); }
  COLORREF BackColour() const { return backColour_; }
  int Mode() const { return mouse_.Mode(); }
  bool Pressed() const { return mouse_.Pressed(); }

  // Paints the whole label into dc (what WM_PAINT and SetText show).
  void PaintTo(HDC dc);

protected:
  bool OnPaint(HDC dc, const PAINTSTRUCT& paint) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  void PaintDirect(HDC dc, int width, int height);

  kit::Image* stretchImage_ = nullptr;
  kit::Image* halvesImage_ = nullptr;
  COLORREF backColour_ = label::kDefaultBackColour;
  COLORREF textColour_ = label::kDefaultTextColour;
  label::LabelMouse mouse_;
  HFONT font_ = nullptr;        // SetFont's, not owned
  HFONT windowFont_ = nullptr;  // WM_SETFONT's, not owned
};

}  // namespace dw
