// The skinned label without Windows: what its paint draws (stretched image, one half of a
// two-halves image, or its colour), how its text is placed, and what its mouse handlers do.
#pragma once

#include "discwright/controls/PixelRect.h"

#include <cstdint>

namespace dw::label {

constexpr uint32_t kDefaultBackColour = 0x00473321;   // RGB(33,51,71)
constexpr uint32_t kDefaultTextColour = 0x00000000;

// DrawText flags (the system's numbers).
constexpr uint32_t kTextCenter = 0x0001;        // DT_CENTER
constexpr uint32_t kTextVCenter = 0x0004;       // DT_VCENTER
constexpr uint32_t kTextSingleLine = 0x0020;    // DT_SINGLELINE
constexpr uint32_t kTextNoPrefix = 0x0800;      // DT_NOPREFIX
constexpr uint32_t kTextPathEllipsis = 0x4000;  // DT_PATH_ELLIPSIS
constexpr uint32_t kStyleCenter = 0x0001;       // SS_CENTER

enum class Background { Stretch, Halves, Solid };

struct LabelPaintPlan {
    Background background = Background::Solid;
    geo::Rect dest;           // where the background goes (the client rectangle for Stretch and Solid)
    geo::Rect source;         // part of the image drawn (Stretch: the whole image)
    bool drawText = false;
    geo::Rect textRect;
    uint32_t textFlags = 0;
};

// `stretchImage` / `halvesImage`: sizes of the label's images, {0, 0} when it has none.
LabelPaintPlan PlanLabelPaint(geo::Size client, geo::Size stretchImage, geo::Size halvesImage, bool enabled,
                              uint32_t style, bool hasText);

uint32_t TextFlags(uint32_t style);

// Mouse presses and releases. Mode 1 hands a left press on to the parent; mode 2 behaves
// like a button and reports a click.
enum Mode : int { kPassToParent = 1, kButtonLike = 2 };

struct LabelMouseAction {
    bool forwardToParent = false;   // send WM_LBUTTONDOWN to the parent at the converted point
    bool click = false;             // send WM_COMMAND with the label's id to the parent
};

class LabelMouse {
public:
    explicit LabelMouse(int mode = kPassToParent) : mode_(mode) {}
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    bool Pressed() const { return pressed_; }

    LabelMouseAction LeftDown(bool hasParent);
    // A release reports a click when the press was taken in mode 2 and the cursor is still on
    // the label. (The key state of a release no longer holds the left button, so it cannot
    // tell a left release from another one; the press can.)
    LabelMouseAction LeftUp(bool insideLabel);
    // Capture lost, or any other ending of a press.
    void Cancel() { pressed_ = false; }

private:
    int mode_;
    bool pressed_ = false;
};

// A point as a mouse message carries it: x in the low word, y in the high word, each as a
// signed 16-bit number.
uint32_t PackPoint(int x, int y);

}  // namespace dw::label
