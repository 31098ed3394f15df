// The common part of the kit's skin controls: a standard control subclassed so that it
// paints itself from the skin images while its class keeps answering its own messages.
// The object lives as long as its window and goes with WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <string>

#include "discwright/host/UiKit.h"

namespace rskit {

// The ground of the editor's pages, on which the skin controls stand.
constexpr COLORREF kPageColour = RGB(59, 81, 101);
// Fills `rect` of dc with the page colour; the dc's colours stay as they were.
void FillWithPage(HDC dc, const RECT& rect);

class SkinControl {
public:
  SkinControl() = default;
  virtual ~SkinControl();
  SkinControl(const SkinControl&) = delete;
  SkinControl& operator=(const SkinControl&) = delete;

  // Subclasses the window; on failure the caller still owns the object.
  bool Attach(HWND hwnd);
  HWND Hwnd() const { return hwnd_; }
  // True while one of the window's messages is being handled by us.
  bool InMessage() const { return depth_ > 0; }
  static SkinControl* From(HWND hwnd);

  // Draws the whole client area into dc.
  virtual void Paint(HDC dc) = 0;

  // Image buttons only; false for the others.
  virtual bool SetButtonImage(int imageId, HMODULE module) { return false; }
  virtual bool SetColours(COLORREF normal, COLORREF hot, COLORREF disabled) { return false; }

  bool SetTooltip(const char* text);
  HWND Tooltip() const { return tooltip_; }

protected:
  // Return true and set result to answer a message; false passes it to the control.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return false;
  }
  LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
  // For a change the class may draw at once in its own look: lets the class answer, then
  // draws ours over it straight away (unless the answer destroyed the window).
  LRESULT CallDefaultAndRedraw(UINT message, WPARAM wParam, LPARAM lParam);
  void Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); }
  // The control's image: id from `module` (null: the language module). Owned.
  kit::Image* LoadImage(int id, HMODULE module);

  // WM_PAINT, through a memory bitmap so that nothing flickers.
  void PaintBuffered(HDC dc);
  // The font the window was given (WM_SETFONT), else the default GUI font.
  HFONT Font() const;
  // Draws `text` in `colour` and `font` over what is there, and puts the dc's text settings back.
  static void PaintText(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour,
                        HFONT font);

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR id, DWORD_PTR data);
  void DestroyTooltip();

  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  int depth_ = 0;      // messages of ours being handled right now
  bool dead_ = false;  // the window went while one was

};

// Owner of a kit image inside the kit.
class OwnedImage {
public:
  OwnedImage() = default;
  ~OwnedImage() { Reset(); }
  OwnedImage(const OwnedImage&) = delete;
  OwnedImage& operator=(const OwnedImage&) = delete;
  void Reset(kit::Image* image = nullptr) {
    if (image_) image_->Release();
    image_ = image;
  }
  kit::Image* Get() const { return image_; }
  kit::Image* operator->() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }

private:
  kit::Image* image_ = nullptr;
};

// The parts of each kind (SkinScrollBar_win.cpp and the others).
SkinControl* NewScrollBar(HWND hwnd, HMODULE module);
SkinControl* NewButton(HWND hwnd, HMODULE module, kit::SkinKind kind);
SkinControl* NewProgress(HWND hwnd, HMODULE module);

}  // namespace rskit
