/*
 * Lays texts of the language module over the built-in look and owns the image and font made on the
 * way. A value is replaced only when its text exists and parses whole, so a missing or malformed
 * text leaves the default standing. The font height has to be read before the font is created; the
 * other overrides can run in any order.
 */
#include "discwright/pages/AppearanceRecord.h"

#include "discwright/pages/AppearanceValues.h"

namespace dw {
namespace {

void IntegerOverride(int textId, int* value) {
  // Twelve characters and the NUL: room for "-2147483648", the longest value without blanks.
  char text[13];
  int parsed = 0;
  if (kit::Text(textId, text, sizeof text) && look::ParseInteger(text, &parsed)) *value = parsed;
}

void ColourOverride(int textId, COLORREF* value) {
  char text[31];
  uint32_t parsed = 0;
  if (kit::Text(textId, text, sizeof text) && look::ParseColour(text, &parsed)) *value = parsed;
}

}  // namespace

AppearanceRecord::AppearanceRecord(HMODULE resourceModule) : module(resourceModule) {
  backgroundImage = kit::Image::FromId(kBackgroundImageId, module);
  char face[LF_FACESIZE] = "";
  kit::Text(kFontFaceText, face, sizeof face);
  int height = 0;
  IntegerOverride(kFontHeightText, &height);
  // The minus sign makes GDI match character height instead of cell height; 0 lets it pick a
  // default size.
  font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  IntegerOverride(kMarginLeftText, &marginLeft);
  IntegerOverride(kMarginTopText, &marginTop);
  IntegerOverride(kMarginRightText, &marginRight);
  IntegerOverride(kMarginBottomText, &marginBottom);
  IntegerOverride(kBackgroundImageText, &useBackgroundImage);
  ColourOverride(kColourAText, &colourA);
  ColourOverride(kColourBText, &colourB);
  ColourOverride(kColourCText, &colourC);
  ColourOverride(kBackColourText, &backColour);
  ColourOverride(kButtonTextNormalText, &buttonTextNormal);
  ColourOverride(kButtonTextHotText, &buttonTextHot);
  ColourOverride(kButtonTextDisabledText, &buttonTextDisabled);
}

AppearanceRecord::~AppearanceRecord() {
  if (backgroundImage) backgroundImage->Release();
  if (font) DeleteObject(font);
}

}  // namespace dw
