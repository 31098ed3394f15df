// The proportion bar without Windows: segment colours, the spans each segment fills, the
// hatched strips outside the chosen range and the hatch itself written into the picture's
// bits, the share of re-encoded material and the text that states it.
//
// Whatever the width, range and segment list, nothing is placed outside the bar's inner
// area and no pixel is written outside the picture: sizes and range ends that are negative,
// not finite or past the whole count as what they can mean on the bar.
#pragma once

#include "discwright/controls/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dw::bar {

// COLORREF values (0x00BBGGRR).
constexpr uint32_t kReencodedColour = 0x003232FF;     // RGB(255,50,50), segment kind 0
constexpr uint32_t kPassedColour = 0x00FF3232;        // RGB(50,50,255), segment kind 1
constexpr uint32_t kFrameColour = 0x00626262;         // RGB(98,98,98)

// Kind 0, 1 and 2 (button face) become their colours; any other value is a colour already.
uint32_t SegmentColour(int32_t kind, uint32_t buttonFace);

struct BarSegment {
    double size = 0;        // fraction of the whole bar
    uint32_t colour = 0;    // after SegmentColour
};

struct FillSpan {
    int left = 0;
    int right = 0;          // exclusive; the span covers the inner area's height
    uint32_t colour = 0;
};

struct BarPlan {
    geo::Rect frame;                  // the client rectangle: 1-pixel frame, button-face inside
    geo::Rect inner;                  // the frame's inside
    std::vector<FillSpan> fills;      // segments, left to right, never overlapping
    geo::Rect hatchLeft, hatchRight;  // strips outside the range (empty when none)
};

// A range counts when it starts or ends above 0 and starts before it ends.
bool RangeIsValid(double rangeStart, double rangeEnd);

BarPlan PlanBar(geo::Size client, const BarSegment* segments, size_t count, double rangeStart, double rangeEnd,
                uint32_t buttonFace);

// White one-pixel diagonals (one pixel left for each pixel down) every third pixel along the
// strip's top edge and on down its right edge, into 24-bit top-down bits. Only pixels inside
// both the strip and the picture (width x height, rows of `stride` bytes) are written.
void HatchStrip(uint8_t* bits, size_t stride, int width, int height, const geo::Rect& strip);

// Share of re-encoded material (colour kReencodedColour): within a valid range the overlap
// with it divided by its length, else the sum of those segments; at most 1.
double ReencodedShare(const BarSegment* segments, size_t count, double rangeStart, double rangeEnd);

// The bar's text: "<firstCaption><n>%" for the re-encoded share and, after ", ",
// "<secondCaption><n>%" for the rest, each only above kShareThreshold; empty when the first
// segment has the button-face colour. The percentage has one decimal without trailing zeros
// or point ("50", "12.5"). Writes at most cap - 1 characters and a terminator.
constexpr double kShareThreshold = 0.0005;
constexpr size_t kTextCapacity = 128;
void ComposeShareText(char* out, size_t cap, const BarSegment* segments, size_t count, double rangeStart,
                      double rangeEnd, uint32_t buttonFace, const char* firstCaption, const char* secondCaption);

// A percentage of share (0..1) as above, into out (at least 8 bytes).
void FormatPercent(char* out, size_t cap, double share);

}  // namespace dw::bar
