/*
 * Works out what a label paints and how it answers the left button, handing back plain values for
 * the caller to carry out. The paint plan depends on its arguments alone. The mouse part remembers
 * one press between LeftDown and LeftUp, so a release without a remembered press returns an empty
 * action.
 */
#include "discwright/controls/LabelLayout.h"

namespace dw::label {

using geo::Rect;

uint32_t TextFlags(uint32_t style)
{
    uint32_t flags = kTextPathEllipsis | kTextNoPrefix;
    if (style & kStyleCenter)
        flags |= kTextCenter | kTextVCenter | kTextSingleLine;
    return flags;
}

LabelPaintPlan PlanLabelPaint(geo::Size client, geo::Size stretchImage, geo::Size halvesImage, bool enabled,
                              uint32_t style, bool hasText)
{
    LabelPaintPlan plan;
    const Rect r{0, 0, client.width > 0 ? client.width : 0, client.height > 0 ? client.height : 0};
    if (stretchImage.width > 0 && stretchImage.height > 0) {
        plan.background = Background::Stretch;
        plan.dest = r;
        plan.source = {0, 0, stretchImage.width, stretchImage.height};
    } else if (halvesImage.width > 0 && halvesImage.height > 0) {
        // Enabled: the image at full width; disabled: its right half only, at the left.
        plan.background = Background::Halves;
        const int half = halvesImage.width / 2;
        // An odd width leaves the extra column in the right half: 101 pixels split at 50, so the
        // disabled source is 51 wide, and dest takes that same size.
        plan.source = enabled ? Rect{0, 0, halvesImage.width, halvesImage.height}
                              : Rect{half, 0, halvesImage.width, halvesImage.height};
        plan.dest = {0, 0, plan.source.Width(), halvesImage.height};
    } else {
        plan.background = Background::Solid;
        plan.dest = r;
    }
    plan.drawText = hasText && !r.Empty();
    plan.textRect = r;
    plan.textFlags = TextFlags(style);
    return plan;
}

LabelMouseAction LabelMouse::LeftDown(bool hasParent)
{
    LabelMouseAction a;
    if (!hasParent)
        return a;
    if (mode_ == kButtonLike)
        pressed_ = true;
    else
        a.forwardToParent = true;
    return a;
}

LabelMouseAction LabelMouse::LeftUp(bool insideLabel)
{
    LabelMouseAction a;
    if (!pressed_)
        return a;
    pressed_ = false;
    // The mode is checked again because SetMode may have changed it since the press.
    a.click = mode_ == kButtonLike && insideLabel;
    return a;
}

uint32_t PackPoint(int x, int y)
{
    // Narrowing to 16 bits first keeps a negative x out of the high word: (-1, 2) packs to
    // 0x0002FFFF.
    return uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16;
}

}  // namespace dw::label
