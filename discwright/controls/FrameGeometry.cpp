/*
 * Works out the look and mouse behaviour of a skinned window frame as plain calculations on sizes,
 * flag bits and points, without calling the system. Style bits become frame flags, ShownButtons
 * picks the buttons to draw, and LayoutFrame turns both into rectangles that HitTest,
 * PlanFramePaint and CaptionButtons share, so a layout must be rebuilt when the size, flags or
 * disabled mask change. CaptionButtons keeps the held button, the hover timer flag and the last
 * drawn states between messages, and answers each message with actions for the caller to carry
 * out. ModalBracket separately pairs one begin with one end.
 */
#include "discwright/controls/FrameGeometry.h"

namespace dw::frame {

using geo::Point;
using geo::Rect;
using geo::Size;

namespace {

constexpr uint32_t kInitMask = 0x3F38FFFFu;     // clears popup, child, caption, thick frame, boxes
constexpr uint32_t kCreateMask = 0x3F3CFFFFu;   // the same, keeping the thick frame

// Indexed by the Button values, so the order must stay minimise, maximise, close.
constexpr unsigned kPresence[3] = {kMinimiseButton, kMaximiseButton, kCloseButton};

}  // namespace

unsigned FlagsFromStyle(unsigned flags, uint32_t style)
{
    // Cleared first so that a bit missing from the style also drops its flag. kCloseButton is not
    // in the list: the close button does not depend on the style.
    flags &= ~(kMinimiseButton | kMaximiseButton | kResizable | kIconArea);
    if (style & kStyleMinimizeBox)
        flags |= kMinimiseButton;
    if (style & kStyleMaximizeBox)
        flags |= kMaximiseButton;
    if (style & kStyleThickFrame)
        flags |= kResizable;
    if (style & kStyleSysMenu)
        flags |= kIconArea;
    return flags;
}

uint32_t FrameStyleOnInit(uint32_t style)
{
    return (style & kInitMask) | kStylePopup;
}

uint32_t FrameStyleOnCreate(uint32_t style)
{
    // Both masks only clear bits, so a window created without a thick frame does not gain one
    // here.
    return (style & ((style & kStyleSysMenu) ? kCreateMask : kInitMask)) | kStylePopup;
}

unsigned FlagsAfterStyleChange(unsigned flags, uint32_t newStyle, bool frameOwnRewrite)
{
    return frameOwnRewrite ? flags : FlagsFromStyle(flags, newStyle);
}

Rect ClientArea(Size window, unsigned flags)
{
    if (flags & kFrameOff)
        return {0, 0, window.width, window.height};
    // A 200 by 100 window gives {3, 24, 197, 90}. At a height of 20 the bottom would be 10, above
    // the top at 24, and is raised to 24.
    Rect r{kClientInsetLeft, kClientInsetTop, window.width - kClientInsetRight,
           window.height - kClientInsetBottom};
    // A window smaller than its frame has an empty client area, never an inverted one.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

std::array<bool, 3> ShownButtons(unsigned flags, unsigned disabled)
{
    // One usable side button shows both: with minimise alone present, maximise is drawn too, and
    // StatesFor gives it the disabled look.
    auto usable = [&](int i) { return (flags & kPresence[i]) && !(disabled & (1u << i)); };
    bool sides = usable(kMinimise) || usable(kMaximise);
    return {sides, sides, (flags & kCloseButton) != 0};
}

FrameLayout LayoutFrame(Size window, unsigned flags, const FrameImageSizes& images,
                        const std::array<bool, 3>& shown)
{
    FrameLayout l;
    const int w = window.width;
    const int h = window.height;
    l.shown = shown;

    // For a 400 wide window and a 252 by 36 button image, one state column is 63 wide, the strip
    // is {334, 4, 397, 22} and the buttons start at 334, 355 and 376. If the column does not
    // divide by three, the spare pixels at the right belong to the strip but to no button.
    const int stripRight = w - 3;
    const int stripWidth = images.buttons.width / 4;
    l.strip = {stripRight - stripWidth, 4, stripRight, 4 + images.buttons.height / 2};
    const int third = stripWidth / 3;
    for (int i = 0; i < 3; ++i)
        l.buttons[i] = {l.strip.left + i * third, l.strip.top, l.strip.left + (i + 1) * third, l.strip.bottom};
    if (shown[kMinimise] || shown[kMaximise])
        l.stripInUse = l.strip;
    else if (shown[kClose])
        l.stripInUse = l.buttons[kClose];
    // Without any button the caption reaches the right edge of the frame.
    const int captionRight = l.stripInUse.Empty() ? stripRight : l.stripInUse.left;

    const int logoWidth = images.caption.width / 3;
    // The logo is cut at the strip's left edge, which goes negative in a very narrow window; the
    // reset below then keeps that negative edge out of the caption text.
    l.logo = {0, 0, logoWidth < l.strip.left ? logoWidth : l.strip.left, images.caption.height};
    if (l.logo.Empty())
        l.logo = {};
    l.captionText = {l.logo.right, 3, captionRight, 20};
    if (flags & kIconArea)
        l.icon = {3, 3, 21, 21};
    l.dragArea = {(flags & kIconArea) ? 21 : 3, 3, captionRight, 21};
    if ((flags & kResizable) && images.grip.width > 0 && images.grip.height > 0)
        l.grip = {w - 2 - images.grip.width, h - 2 - images.grip.height, w - 2, h - 2};
    return l;
}

int HitTest(Size window, const Rect& client, const FrameLayout& layout, unsigned flags, bool maximised,
            bool captionBandOff, Point p)
{
    const int w = window.width;
    const int h = window.height;
    const bool resizable = (flags & kResizable) != 0;

    // The order of the tests decides where areas overlap: client, move band, icon, caption, then
    // the resize edges.
    if (client.Contains(p))
        return kHitClient;
    if (!maximised && !captionBandOff) {
        // A resizable window gives up the last 10 pixels of the band, so that the bottom right
        // corner still resizes.
        Rect band{client.left, client.bottom, client.right - (resizable ? 10 : 0), client.bottom + 5};
        if (band.Contains(p))
            return kHitCaption;
    }
    if ((flags & kIconArea) && layout.icon.Contains(p))
        return kHitIcon;
    Rect caption = layout.dragArea;
    // The drag area ends at 21; three more rows reach the client area's top at 24, leaving no dead
    // rows between them.
    caption.bottom += 3;
    if (caption.Contains(p))
        return maximised ? kHitBorder : kHitCaption;
    // The buttons lie inside the 10-pixel edge zone at the top right, so they are left out or
    // pressing them would start a resize.
    if (resizable && !maximised && !layout.stripInUse.Contains(p)) {
        if (p.x < 10)
            return p.y <= 9 ? kHitTopLeft : p.y > h - 10 ? kHitBottomLeft : kHitLeft;
        if (p.x > w - 10)
            return p.y <= 9 ? kHitTopRight : p.y > h - 10 ? kHitBottomRight : kHitRight;
        if (p.y < 10)
            return kHitTop;
        // Only the last three rows resize here, 97 to 99 for a height of 100, because the move
        // band lies just above them.
        if (p.y > h - 4)
            return kHitBottom;
    }
    return kHitBorder;
}

Rect ButtonSource(int index, int state, Size buttonImage, bool restoreRow)
{
    // States 1 to 3 use columns 0 to 2, and anything else the disabled column 3. With a 252 by 36
    // image, a hot close button is column 2, x = 2 * 63 + 2 * 21 = 168, so the source is {168, 0,
    // 189, 18}.
    const int column = (state >= kNormal && state <= kHot) ? state - 1 : 3;
    const int columnWidth = buttonImage.width / 4;
    const int buttonWidth = columnWidth / 3;
    const int rowHeight = buttonImage.height / 2;
    const int x = column * columnWidth + index * buttonWidth;
    const int y = restoreRow ? rowHeight : 0;
    return {x, y, x + buttonWidth, y + rowHeight};
}

FramePaintPlan PlanFramePaint(const FrameLayout& layout, unsigned flags, bool maximised,
                              const FrameImageSizes& images, const ButtonStates& states)
{
    FramePaintPlan plan;
    auto exclude = [&](const Rect& r) {
        // At most three rectangles are added below: logo, buttons and grip. The bound protects the
        // fixed array if more are added.
        if (!r.Empty() && plan.excludedCount < int(plan.excluded.size()))
            plan.excluded[plan.excludedCount++] = r;
    };

    plan.logo = layout.logo;
    if (!plan.logo.Empty()) {
        const int column = (flags & kActive) ? 1 : 0;
        const int columnWidth = images.caption.width / 3;
        // The source is exactly as large as the destination, so a logo cut short by the strip is
        // cropped, not squeezed.
        plan.logoSource = {column * columnWidth, 0, column * columnWidth + plan.logo.Width(), plan.logo.Height()};
        exclude(plan.logo);
    }

    // Minimise and maximise are drawn unless both would show disabled; close when present.
    for (int i = 0; i < 3; ++i) {
        ButtonDraw& b = plan.buttons[i];
        b.draw = layout.shown[i] && states[i] != kLeave && !layout.buttons[i].Empty();
        if (!b.draw)
            continue;
        b.dest = layout.buttons[i];
        const bool restoreRow = i == kMaximise && (maximised || (flags & kRestoreGlyph));
        b.source = ButtonSource(i, states[i], images.buttons, restoreRow);
    }
    // This follows the shown buttons, not the drawn ones: a button left with kLeave is still
    // excluded, so the border does not wipe its earlier picture.
    if (layout.shown[kMinimise] || layout.shown[kMaximise])
        exclude(layout.stripInUse);
    else if (layout.shown[kClose])
        exclude(layout.buttons[kClose]);

    plan.drawGrip = !layout.grip.Empty();
    if (plan.drawGrip) {
        plan.grip = layout.grip;
        exclude(plan.grip);
    }
    plan.captionText = layout.captionText;
    return plan;
}

bool CaptionButtons::Usable(unsigned flags, int index) const
{
    // The range check lets callers pass ButtonAt's -1 directly.
    return index >= 0 && index < 3 && (flags & kPresence[index]) && !(disabled_ & (1u << index));
}

int CaptionButtons::ButtonAt(const FrameLayout& layout, Point p) const
{
    if (!layout.stripInUse.Contains(p))
        return -1;
    for (int i = 0; i < 3; ++i)
        if (layout.shown[i] && layout.buttons[i].Contains(p))
            return i;
    return -1;
}

// While a button is held, only that button can look pressed, and only with the cursor over it; the
// others stay normal instead of turning hot. An `under` of -1 matches no button.
ButtonStates CaptionButtons::StatesFor(unsigned flags, int under) const
{
    ButtonStates s{};
    for (int i = 0; i < 3; ++i) {
        if (!Usable(flags, i))
            s[i] = kDisabled;
        else if (i != under)
            s[i] = kNormal;
        else if (pressed_ == 0)
            s[i] = kHot;
        else
            s[i] = pressed_ == i + 1 ? kPressed : kNormal;
    }
    return s;
}

ButtonStates CaptionButtons::RestingStates(unsigned flags) const
{
    return StatesFor(flags, -1);
}

ButtonActions CaptionButtons::NcMouseMove(const FrameLayout& layout, unsigned flags, Point p)
{
    ButtonActions a;
    a.redraw = true;
    a.states = StatesFor(flags, ButtonAt(layout, p));
    // The flag makes the start request go out once; HoverTimer clears it, and the next move asks
    // again.
    if (!hoverTimer_) {
        hoverTimer_ = true;
        a.startHoverTimer = true;
    }
    return a;
}

ButtonActions CaptionButtons::NcLButtonDown(const FrameLayout& layout, unsigned flags, bool maximised,
                                            int hitCode, Point p)
{
    ButtonActions a;
    // Recorded before the early returns, so that LastHitCode reflects every press.
    lastHitCode_ = hitCode;
    if (hitCode == kHitCaption && maximised) {
        a.handled = true;   // a maximised window is not dragged by its caption
        return a;
    }
    if (!layout.stripInUse.Contains(p))
        return a;
    // A press on a disabled button or a gap in the strip is swallowed too, but holds nothing and
    // takes no capture.
    a.handled = true;
    int under = ButtonAt(layout, p);
    if (Usable(flags, under)) {
        // Stored as index + 1 because 0 means none, and set before StatesFor so that the button is
        // drawn pressed.
        pressed_ = under + 1;
        a.capture = true;
        a.redraw = true;
        a.states = StatesFor(flags, under);
    }
    return a;
}

ButtonActions CaptionButtons::MouseMove(const FrameLayout& layout, unsigned flags, Point p)
{
    if (pressed_ == 0)
        return {};
    ButtonActions a = NcMouseMove(layout, flags, p);
    a.handled = true;
    return a;
}

ButtonActions CaptionButtons::ButtonUp(const FrameLayout& layout, unsigned flags, bool maximised, Point p)
{
    ButtonActions a;
    if (pressed_ == 0)
        return a;
    const int pressed = pressed_ - 1;
    const int under = ButtonAt(layout, p);
    // Cleared before StatesFor, so the button under the cursor turns hot and not pressed.
    pressed_ = 0;
    a.handled = true;
    a.releaseCapture = true;
    a.redraw = true;
    a.states = StatesFor(flags, under);
    // Sliding off before release cancels the click. Usability is checked again because the flags
    // or the disabled mask may have changed during the hold.
    if (under == pressed && Usable(flags, pressed)) {
        switch (pressed) {
        case kMinimise: a.sysCommand = kCommandMinimise; break;
        case kMaximise: a.sysCommand = maximised ? kCommandRestore : kCommandMaximise; break;
        default: a.sysCommand = kCommandClose; break;
        }
    }
    return a;
}

ButtonActions CaptionButtons::HoverTimer(const FrameLayout& layout, unsigned flags, bool cursorOverWindow,
                                         Point p)
{
    ButtonActions a;
    a.handled = true;
    // The timer keeps running while the cursor is over the buttons; once it has left, they are
    // drawn at rest and the timer ends.
    if (cursorOverWindow && layout.stripInUse.Contains(p))
        return a;
    a.redraw = true;
    a.states = StatesFor(flags, -1);
    a.stopHoverTimer = true;
    hoverTimer_ = false;
    return a;
}

ButtonActions CaptionButtons::NcLButtonDblClk(const FrameLayout& layout, unsigned flags, bool maximised,
                                              int hitCode, Point p)
{
    ButtonActions a;
    if (hitCode == kHitIcon && (flags & kIconArea)) {
        a.handled = true;
        a.sysCommand = kCommandDefault;
    } else if (layout.dragArea.Contains(p) && Usable(flags, kMaximise)) {
        a.handled = true;
        a.sysCommand = maximised ? kCommandRestore : kCommandMaximise;
    }
    return a;
}

bool CaptionButtons::NeedsDraw(const ButtonStates& request, bool fullPaint)
{
    // kLeave stands for what is already on screen: after {1, 1, 3}, a request of {-1, -1, 3} is a
    // repeat and is refused.
    ButtonStates next = request;
    for (int i = 0; i < 3; ++i)
        if (next[i] == kLeave)
            next[i] = lastDrawn_[i];
    if (!fullPaint && next == lastDrawn_)
        return false;
    lastDrawn_ = next;
    return true;
}

bool ReportsPositionChange(unsigned flags, bool hasReceiver)
{
    return (flags & kInMoveSize) && hasReceiver;
}

bool ModalBracket::Begin(intptr_t cookie)
{
    // A second Begin must not replace the cookie that End still has to return.
    if (open_)
        return false;
    cookie_ = cookie;
    open_ = true;
    return true;
}

bool ModalBracket::End(intptr_t* cookie)
{
    // When nothing is open, the caller's cookie is left untouched.
    if (!open_)
        return false;
    if (cookie)
        *cookie = cookie_;
    cookie_ = 0;
    open_ = false;
    return true;
}

}  // namespace dw::frame
