// The skinned window frame of DiscWright's top-level windows: the system caption and
// border are taken off, and the frame paints the whole non-client area from the skin
// images (border, caption strip, caption buttons, size grip), draws the caption text,
// answers hit tests and runs the minimise, maximise/restore and close buttons itself.
// The geometry and the buttons' state machine are FrameGeometry's; this is their window.
#pragma once

#include <windows.h>

#include <string>

#include "discwright/controls/FrameGeometry.h"
#include "discwright/pages/SkinnedPage.h"

namespace dw {

class SkinnedFrameDialog : public SkinnedPage {
public:
  static constexpr UINT kPositionMessage = 2031;
  static constexpr int kCaptionBandSetting = 308;

  // Which of the images the record owns.
  enum Ownership : int { kOwnsNone = 0, kOwnsAll = 1, kOwnsCaption = 2 };
  struct FrameImages {
    kit::Image* border = nullptr;
    kit::Image* caption = nullptr;
    kit::Image* buttons = nullptr;
    kit::Image* grip = nullptr;
    int ownership = kOwnsNone;
  };

  SkinnedFrameDialog() = default;
  SkinnedFrameDialog(MediaProfile* profile, AppearanceRecord* appearance) : SkinnedPage(profile, appearance) {}
  ~SkinnedFrameDialog() override;

  // The caption image `id` of `module` with the border, buttons and grip the kit derives
  // from it; on failure no images remain. Repaints the frame.
  bool LoadFrameImage(int id, HMODULE module);
  // The same from a caption image already loaded; the frame owns it from here on.
  bool SetFrameImage(kit::Image* caption);
  bool HasImages() const { return images_ != nullptr; }

  void SetCaptionColours(COLORREF inactive, COLORREF active);
  void SetCaptionText(const char* text);
  // The receiver of message 2031 while the window is moved or sized; null: the parent.
  void SetMoveTarget(HWND target) { moveTarget_ = target; }
  // Buttons shown disabled (bit i for button i: minimise, maximise, close).
  void SetDisabledButtons(unsigned mask) { buttons_.SetDisabled(mask); }
  // Which caption buttons the frame has at all (frame::kMinimiseButton, kMaximiseButton,
  // kCloseButton): an absent button is neither drawn nor pressed, and the caption reaches
  // over its place. The buttons are drawn again.
  void SetCaptionButtons(unsigned present);

  unsigned FrameFlags() const { return frameFlags_; }
  int PressedButton() const { return buttons_.Pressed(); }
  const frame::ButtonStates& LastDrawnButtons() const { return buttons_.LastDrawn(); }
  frame::FrameLayout Layout() const;

  // Paints the whole non-client area into dc (a context of the window's size), as a full
  // WM_NCPAINT does.
  void PaintFrameTo(HDC dc);

protected:
  bool OnInitDialog() override;
  bool OnTimer(UINT_PTR id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
  void ReleaseImages();
  frame::FrameImageSizes ImageSizes() const;
  geo::Size WindowSize() const;
  geo::Point WindowPointFromScreen(LPARAM lParam) const;
  geo::Point WindowPointFromClient(LPARAM lParam) const;
  bool Maximised() const { return IsZoomed(Hwnd()) != FALSE; }
  void PaintFrame(HDC dc, HRGN updateInWindow, bool full);
  void DrawButtons(HDC dc, const frame::ButtonStates& states);
  void Apply(const frame::ButtonActions& actions);
  void RepaintFrame();

  FrameImages* images_ = nullptr;
  unsigned frameFlags_ = frame::kInitialFrameFlags;
  std::string captionText_;
  COLORREF inactiveTextColour_ = RGB(150, 165, 180);
  COLORREF activeTextColour_ = RGB(235, 240, 245);
  frame::ModalBracket modal_;
  frame::CaptionButtons buttons_;
  HWND moveTarget_ = nullptr;
  bool rewritingStyle_ = false;
};

}  // namespace dw
