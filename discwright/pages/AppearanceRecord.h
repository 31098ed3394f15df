// The look every window of the authoring sheet shares: margins, background, colours and
// the font, each overridable by a text of the language module, so that a translation or
// another skin changes the look without new code. The sheet builds one and hands it to
// every page.
#pragma once

#include <windows.h>

#include "discwright/host/UiKit.h"

namespace dw {

class AppearanceRecord {
public:
  // Text ids of the overrides.
  enum : int {
    kMarginLeftText = 42000, kMarginTopText = 42001, kMarginRightText = 42002, kMarginBottomText = 42003,
    kBackgroundImageText = 43000,
    kColourAText = 45000, kColourBText = 45001, kColourCText = 45002, kBackColourText = 45003,
    kButtonTextNormalText = 45012, kButtonTextHotText = 45013, kButtonTextDisabledText = 45014,
    kFontFaceText = 46002, kFontHeightText = 46003,
  };
  static constexpr int kBackgroundImageId = 101;

  // The defaults, then image 101 of the module, the font, and the overrides in order.
  explicit AppearanceRecord(HMODULE module);
  ~AppearanceRecord();
  AppearanceRecord(const AppearanceRecord&) = delete;
  AppearanceRecord& operator=(const AppearanceRecord&) = delete;

  HMODULE module;
  int marginLeft = 6;
  int marginTop = 6;
  int marginRight = 6;
  int marginBottom = 14;
  int useBackgroundImage = 0;
  COLORREF colourA = RGB(60, 60, 60);
  COLORREF colourB = RGB(255, 255, 255);
  COLORREF colourC = RGB(0, 0, 0);
  COLORREF backColour = RGB(59, 81, 101);
  COLORREF buttonTextNormal = 0;
  COLORREF buttonTextHot = 0;
  COLORREF buttonTextDisabled = 0;
  kit::Image* backgroundImage = nullptr;  // owned
  HFONT font = nullptr;                   // owned
};

}  // namespace dw
