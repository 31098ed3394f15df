/*
 * Caches the fonts, brushes and separator images in file-level variables that all callers share.
 * Each getter fills its slot on first use and hands out the same object afterwards, so callers
 * must not delete what they receive. ReleaseSkinObjects empties the slots, and handles obtained
 * earlier are invalid from then on.
 */
#include "discwright/pages/SkinObjects.h"

#include "discwright/pages/AppearanceValues.h"

namespace dw {
namespace {

HFONT g_pageFont = nullptr;
HFONT g_labelFont = nullptr;
kit::Image* g_separators[2] = {nullptr, nullptr};

// The brushes of the control colours, by text id.
struct ColourBrush {
  int textId;
  HBRUSH brush;
};
constexpr int kMaxBrushes = 8;
ColourBrush g_brushes[kMaxBrushes];
int g_brushCount = 0;

HFONT MakeFont(int height) {
  char face[LF_FACESIZE] = "";
  kit::Text(46002, face, sizeof face);
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

HFONT PageFont() {
  if (!g_pageFont) g_pageFont = MakeFont(-12);
  return g_pageFont;
}

HFONT LabelFont() {
  // A null slot means not made yet, so a failed creation is tried again on the next call.
  if (!g_labelFont) {
    char text[13];
    int height = 0;
    if (kit::Text(46003, text, sizeof text)) look::ParseInteger(text, &height);
    // A negative height asks for character height rather than cell height: 11 in the text becomes
    // -11.
    g_labelFont = MakeFont(-height);
  }
  return g_labelFont;
}

COLORREF TextColour(int textId) {
  char text[31];
  uint32_t colour = 0;
  if (!kit::Text(textId, text, sizeof text) || !look::ParseColour(text, &colour)) return RGB(0, 0, 0);
  return colour;
}

HBRUSH TextColourBrush(int textId) {
  for (int i = 0; i < g_brushCount; ++i)
    if (g_brushes[i].textId == textId) return g_brushes[i].brush;
  HBRUSH brush = CreateSolidBrush(TextColour(textId));
  if (brush && g_brushCount < kMaxBrushes) g_brushes[g_brushCount++] = {textId, brush};
  return brush;
}

kit::Image* SeparatorImage(bool vertical) {
  // A reference to the slot, so the assignment below fills the cache itself; vertical is slot 0.
  kit::Image*& image = g_separators[vertical ? 0 : 1];
  if (!image) image = kit::Image::FromId(vertical ? 104 : 105, kit::LanguageModule());
  return image;
}

void ReleaseSkinObjects() {
  if (g_pageFont) DeleteObject(g_pageFont);
  if (g_labelFont) DeleteObject(g_labelFont);
  // Cleared so that a later call makes new fonts instead of returning deleted ones.
  g_pageFont = g_labelFont = nullptr;
  for (kit::Image*& image : g_separators) {
    if (image) image->Release();
    image = nullptr;
  }
  while (g_brushCount > 0) DeleteObject(g_brushes[--g_brushCount].brush);
}

}  // namespace dw
