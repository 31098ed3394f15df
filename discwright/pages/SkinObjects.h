// The look's process-wide objects: the page and label fonts, the brushes of the control
// colours, the separator images. Each is made on first use and all are released by
// ReleaseSkinObjects at the library's shutdown (a step of its start-up sequence), so that
// unloading the library leaves no GDI object behind.
#pragma once

#include <windows.h>

#include "discwright/host/UiKit.h"

namespace dw {

// Height -12, weight 400, face text 46002.
HFONT PageFont();
// Height minus the number in text 46003, weight 400, face text 46002.
HFONT LabelFont();
// The colour a text names (three integers); black when the text is missing.
COLORREF TextColour(int textId);
// A brush of the colour text `textId` names, made once.
HBRUSH TextColourBrush(int textId);
// Image 104 (vertical) or 105 (horizontal) of the language module, loaded once.
kit::Image* SeparatorImage(bool vertical);

void ReleaseSkinObjects();

}  // namespace dw
