// The skinned window frame without Windows: where its parts lie, what the non-client hit
// test answers, which parts a paint draws and leaves out of the border's clip region, and
// the caption buttons' hover, press and release behaviour. SkinnedFrameDialog feeds these
// from its messages and carries out the actions they return.
//
// Coordinates are window coordinates: origin at the window's top-left corner.
#pragma once

#include "discwright/controls/PixelRect.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dw::frame {

// frameFlags bits.
enum : unsigned {
    kMinimiseButton = 0x001,   // from WS_MINIMIZEBOX
    kMaximiseButton = 0x002,   // from WS_MAXIMIZEBOX
    kCloseButton = 0x004,
    kActive = 0x008,           // last WM_NCACTIVATE
    kResizable = 0x010,        // from WS_THICKFRAME: size grip and resize borders
    kIconArea = 0x020,         // from WS_SYSMENU
    kHoverTimer = 0x040,
    kFrameOff = 0x080,         // frame handling switched off
    kRestoreGlyph = 0x200,     // middle button shows the restore glyph even when not maximised
    kInMoveSize = 0x400,
};
constexpr unsigned kInitialFrameFlags = kMinimiseButton | kMaximiseButton | kCloseButton;

// Window style bits, spelled out so that this file needs no system header.
constexpr uint32_t kStylePopup = 0x80000000u;
constexpr uint32_t kStyleChild = 0x40000000u;
constexpr uint32_t kStyleCaption = 0x00C00000u;
constexpr uint32_t kStyleSysMenu = 0x00080000u;
constexpr uint32_t kStyleThickFrame = 0x00040000u;
constexpr uint32_t kStyleMinimizeBox = 0x00020000u;
constexpr uint32_t kStyleMaximizeBox = 0x00010000u;

// The four flag bits a style gives (minimise, maximise, resizable, icon area); the other
// bits of `flags` are kept.
unsigned FlagsFromStyle(unsigned flags, uint32_t style);

// The style the frame gives its window at dialog initialisation: no caption, thick frame,
// minimise or maximise box, no child or popup bit, then WS_POPUP; the system-menu bit stays.
uint32_t FrameStyleOnInit(uint32_t style);
// The same at window creation, where a window with WS_SYSMENU keeps WS_THICKFRAME.
uint32_t FrameStyleOnCreate(uint32_t style);

// Frame flags after WM_STYLECHANGED. The change the frame makes itself (the rewrite above)
// is not adopted: it removes the very bits the frame took over, and adopting it would
// leave a resizable window without its resize borders and its buttons.
unsigned FlagsAfterStyleChange(unsigned flags, uint32_t newStyle, bool frameOwnRewrite);

// Non-client hit codes the frame answers (the system's HT* numbers).
enum HitCode : int {
    kHitClient = 1,
    kHitCaption = 2,
    kHitIcon = 5,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
    kHitBorder = 18,
};

// System commands the buttons post.
enum : uint32_t {
    kCommandMinimise = 0xF020,
    kCommandMaximise = 0xF030,
    kCommandClose = 0xF060,
    kCommandRestore = 0xF120,
    kCommandDefault = 0xF160,
};

enum Button : int { kMinimise = 0, kMaximise = 1, kClose = 2 };

// Button states: -1 leave as drawn, 0 disabled, 1 normal, 2 pressed, 3 hot.
enum : int { kLeave = -1, kDisabled = 0, kNormal = 1, kPressed = 2, kHot = 3 };
using ButtonStates = std::array<int, 3>;

struct FrameImageSizes {
    geo::Size caption;   // three equal columns: inactive, active, spare
    geo::Size buttons;   // four state columns of three buttons, two rows
    geo::Size grip;
};

// The page base's client area for a skinned frame: the caption band above, three pixels at
// the sides and a ten-pixel band below (five of it a move handle, the rest the resize edge).
// With the frame switched off the whole window is client area.
constexpr int kClientInsetLeft = 3;
constexpr int kClientInsetTop = 24;
constexpr int kClientInsetRight = 3;
constexpr int kClientInsetBottom = 10;
geo::Rect ClientArea(geo::Size window, unsigned flags);

struct FrameLayout {
    geo::Rect strip;              // the whole button strip
    geo::Rect stripInUse;         // the part of it that shows buttons: empty, the close third, or all
    std::array<geo::Rect, 3> buttons;
    std::array<bool, 3> shown{};  // which buttons are drawn
    geo::Rect logo;
    geo::Rect captionText;
    geo::Rect icon;               // empty without kIconArea
    geo::Rect dragArea;           // the caption rectangle
    geo::Rect grip;               // empty when not resizable or without a grip image
};

// Which buttons are drawn: minimise and maximise unless both are absent or disabled; close
// when present (a disabled close shows its disabled look). `disabled` has bit i for button i.
std::array<bool, 3> ShownButtons(unsigned flags, unsigned disabled);

FrameLayout LayoutFrame(geo::Size window, unsigned flags, const FrameImageSizes& images,
                        const std::array<bool, 3>& shown);

// WM_NCHITTEST for a point relative to the window. `captionBandOff` is the answer of the
// editor's setting 308 (non-zero: the band below the client area does not move the window).
int HitTest(geo::Size window, const geo::Rect& client, const FrameLayout& layout, unsigned flags,
            bool maximised, bool captionBandOff, geo::Point p);

struct ButtonDraw {
    bool draw = false;
    geo::Rect dest;
    geo::Rect source;   // in the button image
};

struct FramePaintPlan {
    geo::Rect logo;
    geo::Rect logoSource;
    std::array<ButtonDraw, 3> buttons;
    bool drawGrip = false;
    geo::Rect grip;
    geo::Rect captionText;
    // What the border draw must not paint over: exactly the rectangles drawn above.
    std::array<geo::Rect, 5> excluded;
    int excludedCount = 0;
};

// Source rectangle of button `index` in state `state` (0..3) in the button image.
geo::Rect ButtonSource(int index, int state, geo::Size buttonImage, bool restoreRow);

FramePaintPlan PlanFramePaint(const FrameLayout& layout, unsigned flags, bool maximised,
                              const FrameImageSizes& images, const ButtonStates& states);

// What the frame does after a message, for its window layer to carry out.
struct ButtonActions {
    bool handled = false;        // the message ends here, without default processing
    bool redraw = false;         // draw `states`
    ButtonStates states{kLeave, kLeave, kLeave};
    uint32_t sysCommand = 0;     // post WM_SYSCOMMAND with it when non-zero
    bool startHoverTimer = false;
    bool stopHoverTimer = false;
    bool capture = false;
    bool releaseCapture = false;
};

constexpr unsigned kHoverTimerId = 1734;
constexpr unsigned kHoverTimerMs = 30;

// The three caption buttons: hover, press, move off, release, and the hover timer.
class CaptionButtons {
public:
    // Buttons the owner shows disabled (bit i for button i), e.g. a dialog that keeps only
    // its close button. A disabled button is never pressed and never posts.
    void SetDisabled(unsigned mask) { disabled_ = mask & 7u; }
    unsigned Disabled() const { return disabled_; }

    ButtonActions NcMouseMove(const FrameLayout& layout, unsigned flags, geo::Point p);
    ButtonActions NcLButtonDown(const FrameLayout& layout, unsigned flags, bool maximised, int hitCode,
                                geo::Point p);
    // WM_MOUSEMOVE while a button is held (the point converted to window coordinates).
    ButtonActions MouseMove(const FrameLayout& layout, unsigned flags, geo::Point p);
    // WM_LBUTTONUP or WM_NCLBUTTONUP.
    ButtonActions ButtonUp(const FrameLayout& layout, unsigned flags, bool maximised, geo::Point p);
    ButtonActions HoverTimer(const FrameLayout& layout, unsigned flags, bool cursorOverWindow, geo::Point p);
    ButtonActions NcLButtonDblClk(const FrameLayout& layout, unsigned flags, bool maximised, int hitCode,
                                  geo::Point p);

    // The states a paint shows when nothing is under the cursor.
    ButtonStates RestingStates(unsigned flags) const;
    // Whether a request to draw `request` must draw: not when it repeats the last triple
    // drawn, unless the whole non-client area is being painted. Remembers what it allows.
    bool NeedsDraw(const ButtonStates& request, bool fullPaint);
    const ButtonStates& LastDrawn() const { return lastDrawn_; }

    int Pressed() const { return pressed_; }              // 0 none, 1..3 = button + 1
    int LastHitCode() const { return lastHitCode_; }
    bool HoverTimerRunning() const { return hoverTimer_; }

    bool Usable(unsigned flags, int index) const;
    int ButtonAt(const FrameLayout& layout, geo::Point p) const;   // -1 when none

private:
    ButtonStates StatesFor(unsigned flags, int under) const;

    unsigned disabled_ = 0;
    int pressed_ = 0;
    int lastHitCode_ = kHitBorder;
    bool hoverTimer_ = false;
    ButtonStates lastDrawn_{kLeave, kLeave, kLeave};
};

// While the window is moved or sized, WM_WINDOWPOSCHANGING goes to the move receiver as
// message 2031 and ends there; without a receiver the default tracking runs.
bool ReportsPositionChange(unsigned flags, bool hasReceiver);

// The modal bracket a frame owns: begun once, ended exactly once, whichever of its
// window's destruction and its own comes first.
class ModalBracket {
public:
    bool Begin(intptr_t cookie);          // false when already begun
    bool End(intptr_t* cookie);           // true once per Begin, with its cookie
    bool Open() const { return open_; }

private:
    intptr_t cookie_ = 0;
    bool open_ = false;
};

}  // namespace dw::frame
