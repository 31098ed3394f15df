/*
 * Checks the layout of a bar that shows segments in proportion: the filled spans, the hatching
 * outside a chosen range, the re-encoded share and the caption made from it. Segments are built
 * from a size and a kind, and the kind becomes a colour that later decides which share a segment
 * counts towards. Exact cases mostly use a bar 100 wide, whose inner area runs from 1 to 99. The
 * last tests feed extreme numbers and mismatched strides to show that spans, text and pixel writes
 * stay in bounds.
 */
#include "discwright/controls/ProportionBarLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace dw::bar {
namespace {

using geo::Rect;
using geo::Size;

// The same value goes to SegmentColour and to PlanBar or ComposeShareText, since a first segment
// in the face colour is recognised by comparing colours.
constexpr uint32_t kFace = 0x00C0C0C0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<BarSegment> Segments(std::initializer_list<std::pair<double, int32_t>> list)
{
    std::vector<BarSegment> out;
    for (auto& [size, kind] : list)
        out.push_back({size, SegmentColour(kind, kFace)});
    return out;
}

// Spans inside the inner area, left to right, never overlapping.
void ExpectWellFormed(const BarPlan& plan)
{
    // Starting from the inner left edge makes the first span's check cover the frame as well. Each
    // later span may touch the one before it but not overlap it, and must be at least one pixel
    // wide.
    int previousRight = plan.inner.left;
    for (const FillSpan& s : plan.fills) {
        EXPECT_LT(s.left, s.right);
        EXPECT_GE(s.left, previousRight);
        EXPECT_LE(s.right, plan.inner.right);
        previousRight = s.right;
    }
    for (const Rect& h : {plan.hatchLeft, plan.hatchRight})
        if (!h.Empty()) {
            // The intersection equals the rectangle only if it lies wholly inside. Empty
            // rectangles mean no hatching, so their position is not checked.
            EXPECT_EQ(h.Intersect(plan.inner), h);
        }
}

// Colours hold red in the low byte, so RGB(255,50,50) is 0x003232FF. Kinds 0, 1 and 2 select fixed
// colours or the face colour, while the larger value in the last row is returned as the colour
// itself.
TEST(ProportionBar, SegmentColours)
{
    EXPECT_EQ(SegmentColour(0, kFace), 0x003232FFu);   // RGB(255,50,50)
    EXPECT_EQ(SegmentColour(1, kFace), 0x00FF3232u);   // RGB(50,50,255)
    EXPECT_EQ(SegmentColour(2, kFace), kFace);
    EXPECT_EQ(SegmentColour(0x00123456, kFace), 0x00123456u);
}

// A leading segment in the face colour leaves the bar blank: frame and inner area are still
// planned, one pixel apart on each side, but there are no fills and the caption is empty.
TEST(ProportionBar, ButtonFaceFirstSegmentPaintsOnlyTheFrame)
{
    auto s = Segments({{1.0, 2}});
    BarPlan plan = PlanBar({100, 12}, s.data(), s.size(), 0, 0, kFace);
    EXPECT_EQ(plan.frame, (Rect{0, 0, 100, 12}));
    EXPECT_EQ(plan.inner, (Rect{1, 1, 99, 11}));
    EXPECT_TRUE(plan.fills.empty());
    char text[kTextCapacity];
    ComposeShareText(text, sizeof text, s.data(), s.size(), 0, 0, kFace, "A ", "B ");
    EXPECT_STREQ(text, "");
}

TEST(ProportionBar, SpansOfTypicalLists)
{
    // Sizes are scaled by the full width of 100, not the inner 98, and laid out from 1. For 0.25,
    // 0.25 and 0.5 the edges are 1, 26, 51 and 101, and the last is cut to 99.
    struct Case {
        std::vector<BarSegment> segments;
        std::vector<FillSpan> fills;
    } cases[] = {
        // Halves: 50 pixels each, the last one to the inner right edge.
        {Segments({{0.5, 0}, {0.5, 1}}), {{1, 51, kReencodedColour}, {51, 99, kPassedColour}}},
        // Rounded widths over the inner width: the second starts where W x 0.505 ends.
        {Segments({{0.505, 0}, {0.505, 1}}), {{1, 51, kReencodedColour}, {51, 99, kPassedColour}}},
        // A sliver still gets one pixel, and the next starts after it.
        {Segments({{0.001, 0}, {0.999, 1}}), {{1, 2, kReencodedColour}, {2, 99, kPassedColour}}},
        {Segments({{0.25, 1}, {0.25, 0}, {0.5, 1}}),
         {{1, 26, kPassedColour}, {26, 51, kReencodedColour}, {51, 99, kPassedColour}}},
    };
    for (const Case& c : cases) {
        BarPlan plan = PlanBar({100, 12}, c.segments.data(), c.segments.size(), 0, 0, kFace);
        ExpectWellFormed(plan);
        // The loop below reads plan.fills at the expected indices, so a different count must end
        // the test here.
        ASSERT_EQ(plan.fills.size(), c.fills.size());
        for (size_t i = 0; i < c.fills.size(); ++i) {
            EXPECT_EQ(plan.fills[i].left, c.fills[i].left) << i;
            EXPECT_EQ(plan.fills[i].right, c.fills[i].right) << i;
            EXPECT_EQ(plan.fills[i].colour, c.fills[i].colour) << i;
        }
    }
}

TEST(ProportionBar, RangeHatchingAndShare)
{
    auto s = Segments({{0.5, 0}, {0.5, 1}});
    // Each hatch is scaled from the bar's full width and placed against its own inner edge: 0.25 x
    // 100 = 25 gives 1 to 26 on the left, and 1 - 0.75 gives 74 to 99 on the right.
    BarPlan plan = PlanBar({100, 12}, s.data(), s.size(), 0.25, 0.75, kFace);
    EXPECT_EQ(plan.hatchLeft, (Rect{1, 1, 26, 11}));
    EXPECT_EQ(plan.hatchRight, (Rect{74, 1, 99, 11}));
    EXPECT_DOUBLE_EQ(ReencodedShare(s.data(), s.size(), 0.25, 0.75), 0.5);

    // Hatching marks what lies outside the range, so a range touching 0 or 1 has none on that
    // side. A start that is not below the end counts as no range.
    struct Case { double start, end; bool left, right; } ranges[] = {
        {0, 0, false, false},      // no range
        {0, 1, false, false},      // the whole
        {0, 0.5, false, true},
        {0.5, 1, true, false},
        {0.75, 0.25, false, false},   // backwards: no range
        {0.5, 0.5, false, false},
    };
    for (const Case& r : ranges) {
        BarPlan p = PlanBar({100, 12}, s.data(), s.size(), r.start, r.end, kFace);
        EXPECT_EQ(!p.hatchLeft.Empty(), r.left) << r.start << ".." << r.end;
        EXPECT_EQ(!p.hatchRight.Empty(), r.right) << r.start << ".." << r.end;
    }
}

TEST(ProportionBar, ShareOfReencodedMaterial)
{
    auto s = Segments({{0.25, 0}, {0.5, 1}, {0.25, 0}});
    // With a range, the share is the re-encoded length inside it divided by the range's length.
    // From 0.125 to 0.375 the first segment gives 0.125 of 0.25, which is 0.5.
    struct Case { double start, end, share; } cases[] = {
        {0, 0, 0.5},          // no range: the sum of the re-encoded sizes
        {0, 0.25, 1.0},
        {0.25, 0.75, 0.0},
        {0.125, 0.375, 0.5},
        {0.5, 1.0, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReencodedShare(s.data(), s.size(), c.start, c.end), c.share, 1e-12) << c.start;
    // The sizes add up to 1.6, which would otherwise print as 160%.
    auto over = Segments({{0.8, 0}, {0.8, 0}});
    EXPECT_DOUBLE_EQ(ReencodedShare(over.data(), over.size(), 0, 0), 1.0);   // capped
}

TEST(ProportionBar, PercentText)
{
    // One decimal is kept after rounding and dropped when it is zero: 0.125 gives 12.5, while
    // 0.99999 is 99.999 percent, rounds to 100.0 and prints as 100.
    struct Case { double share; const char* text; } cases[] = {
        {0.5, "50"}, {0.125, "12.5"}, {1.0 / 3, "33.3"}, {1.0, "100"}, {0.0, "0"}, {0.99999, "100"}, {0.001, "0.1"},
    };
    for (const Case& c : cases) {
        char out[16];
        FormatPercent(out, sizeof out, c.share);
        EXPECT_STREQ(out, c.text) << c.share;
    }
}

TEST(ProportionBar, ComposedText)
{
    struct Case {
        std::vector<BarSegment> segments;
        double start, end;
        const char* text;
    } cases[] = {
        {Segments({{0.5, 0}, {0.5, 1}}), 0.25, 0.75, "New 50%, Copied 50%"},
        {Segments({{1.0, 1}}), 0, 0, "Copied 100%"},
        {Segments({{1.0, 0}}), 0, 0, "New 100%"},
        {Segments({{0.25, 0}, {0.75, 1}}), 0, 0, "New 25%, Copied 75%"},
    };
    for (const Case& c : cases) {
        char text[kTextCapacity];
        ComposeShareText(text, sizeof text, c.segments.data(), c.segments.size(), c.start, c.end, kFace, "New ",
                         "Copied ");
        EXPECT_STREQ(text, c.text);
    }
    // Cut at the capacity, always terminated.
    auto s = Segments({{0.5, 0}, {0.5, 1}});
    // Filling with 'x' makes a missing terminator visible. Ten bytes hold nine characters and the
    // zero, which cuts the text right after the comma and space.
    char small[10];
    std::memset(small, 'x', sizeof small);
    ComposeShareText(small, sizeof small, s.data(), s.size(), 0, 0, kFace, "New ", "Copied ");
    EXPECT_STREQ(small, "New 50%, ");
    // The first caption alone is longer than the buffer, so the text must fill it up to the last
    // byte, which holds the terminator.
    std::string longCaption(300, 'c');
    char text[kTextCapacity];
    ComposeShareText(text, sizeof text, s.data(), s.size(), 0, 0, kFace, longCaption.c_str(), "x");
    EXPECT_EQ(std::strlen(text), kTextCapacity - 1);
}

// The pattern: white wherever x + y meets the strip's top-left corner's phase, mod 3.
TEST(ProportionBar, HatchPattern)
{
    const int w = 9, h = 4;
    const size_t stride = 28;   // 27 bytes of pixels and a padding byte
    std::vector<uint8_t> bits(stride * h, 0);
    // The strip leaves a border of untouched pixels on several sides. Inside it (2,1), (5,1) and
    // (4,2) are white, as their offsets from the corner add up to 0, 3 and 3.
    const Rect strip{2, 1, 8, 4};
    HatchStrip(bits.data(), stride, w, h, strip);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool white = strip.Contains({x, y}) && (x - strip.left + y - strip.top) % 3 == 0;
            const uint8_t* p = &bits[size_t(y) * stride + size_t(x) * 3];
            EXPECT_EQ(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF, white) << x << "," << y;
            if (!white) {
                // The picture starts zeroed, so a zero here shows that the hatch leaves the pixels
                // between its white ones alone and does not paint a background.
                EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
            }
        }
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(bits[size_t(y) * stride + 27], 0) << "padding of row " << y;
}

// Whatever the width, range and segment list, the plan stays inside the bar, and painting it
// with the hatch writes only inside the picture's bits (checked by guard bytes around them).
TEST(ProportionBar, NoWriteOutsideTheBitsForAnyInput)
{
    // The lists cover sums above 1, NaN, negative and infinite sizes, a sum that overflows to
    // infinity, slivers that each want a pixel, and far more segments than the bar has pixels.
    const std::vector<std::vector<BarSegment>> lists = {
        Segments({{0.5, 0}, {0.5, 1}}),
        Segments({{2.0, 0}, {3.0, 1}}),
        Segments({{kNaN, 0}, {0.5, 1}}),
        Segments({{-1.0, 0}, {kInf, 1}, {0.1, 0}}),
        Segments({{1e308, 0}, {1e308, 1}, {1e308, 0}}),
        Segments({{0.0001, 0}, {0.0001, 1}, {0.0001, 0}, {0.0001, 1}, {0.0001, 0}, {0.0001, 1}}),
        std::vector<BarSegment>(500, BarSegment{0.0, kReencodedColour}),
        std::vector<BarSegment>(500, BarSegment{0.01, kPassedColour}),
    };
    // Besides ordinary ranges these include ends outside 0 to 1 and NaN or infinity at either end.
    // NaN fails every ordering comparison, so a bounds test written the wrong way round would let
    // it through.
    const double ranges[][2] = {{0, 0},    {0.25, 0.75}, {-1, 2},   {kNaN, 0.5}, {0.5, kNaN},
                                {kInf, 1}, {0, kInf},    {-kInf, 0.5}, {1e300, 1e301}, {0.999, 1}};
    // Widths below 3 leave no room between the two frame edges. Width 333 gives 999 bytes of
    // pixels and so a padded row of 1,000.
    const int widths[] = {0, 1, 2, 3, 4, 7, 100, 333};
    for (int w : widths)
        for (int h : {0, 1, 2, 3, 12})
            for (const auto& list : lists)
                for (const auto& r : ranges) {
                    BarPlan plan = PlanBar({w, h}, list.data(), list.size(), r[0], r[1], kFace);
                    ExpectWellFormed(plan);
                    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
                    const size_t guard = 64;
                    // 0x5A differs from both the zeroed picture and the 0xFF of the hatch, so a
                    // stray write into a guard shows up.
                    std::vector<uint8_t> buffer(guard + stride * size_t(h) + guard, 0x5A);
                    uint8_t* bits = buffer.data() + guard;
                    std::memset(bits, 0, stride * size_t(h));
                    // The third strip sticks out by 5 pixels on every side, so HatchStrip must
                    // clip for itself and cannot lean on the plan being inside the bar.
                    for (const Rect& strip : {plan.hatchLeft, plan.hatchRight, Rect{-5, -5, w + 5, h + 5}})
                        HatchStrip(bits, stride, w, h, strip);
                    for (size_t i = 0; i < guard; ++i) {
                        ASSERT_EQ(buffer[i], 0x5A) << "before the bits, width " << w;
                        ASSERT_EQ(buffer[guard + stride * size_t(h) + i], 0x5A) << "after the bits, width " << w;
                    }
                    char text[kTextCapacity];
                    ComposeShareText(text, sizeof text, list.data(), list.size(), r[0], r[1], kFace, "a", "b");
                    EXPECT_LT(std::strlen(text), kTextCapacity);
                    double share = ReencodedShare(list.data(), list.size(), r[0], r[1]);
                    // A NaN share would fail this comparison and the next, so the pair also proves
                    // that the share is a number.
                    EXPECT_GE(share, 0.0);
                    EXPECT_LE(share, 1.0);
                }
}

TEST(ProportionBar, StrideNarrowerThanTheWidthIsRespected)
{
    // A picture that claims 10 pixels but whose rows hold 4: nothing past byte 12 of a row.
    std::vector<uint8_t> bits(2 * 16, 0);
    // Ten pixels would need 30 bytes, but a row has 16. A loop bounded by the width alone would
    // run into the next row and, from the second row, past the end of the buffer.
    HatchStrip(bits.data(), 16, 10, 2, {0, 0, 10, 2});
    for (int y = 0; y < 2; ++y)
        for (int b = 12; b < 16; ++b)
            EXPECT_EQ(bits[size_t(y) * 16 + size_t(b)], 0);
}

}  // namespace
}  // namespace dw::bar
