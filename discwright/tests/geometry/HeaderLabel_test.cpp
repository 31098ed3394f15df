/*
 * Checks the arithmetic behind a painted column header and a label without opening a window: sizes
 * and rectangles go in, and a paint plan, text flags or a mouse action comes out. The header and
 * background tests are tables whose rows each isolate one rule. Only the mouse tracker carries
 * state from call to call, so its rows run in order on one object and each must leave it
 * unpressed.
 */
#include "discwright/controls/HeaderGeometry.h"
#include "discwright/controls/LabelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace dw {
namespace {

using geo::Rect;
using geo::Size;

const Rect kHeaderClient{0, 0, 300, 18};
const Size kHeaderImage{160, 18};   // four states of 40 x 18

// One piece comes back per column, in column order, followed by a filler marked with item -1. The
// filler starts at the last column's right edge, or at 0 without columns, and ends 3 pixels past
// the client: 300 + 3 = 303.
TEST(HeaderGeometry, ZeroOneAndThreeColumns)
{
    struct Case {
        std::vector<Rect> items;
        Rect filler;
    } cases[] = {
        {{}, {0, 0, 303, 18}},
        {{{0, 0, 100, 18}}, {100, 0, 303, 18}},
        {{{0, 0, 100, 18}, {100, 0, 150, 18}, {150, 0, 220, 18}}, {220, 0, 303, 18}},
    };
    for (const Case& c : cases) {
        auto pieces = header::PlanHeaderPaint(kHeaderClient, c.items, kHeaderImage);
        // This has to stop the test on a mismatch, because the loop below indexes pieces by the
        // number of columns.
        ASSERT_EQ(pieces.size(), c.items.size() + 1);
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_FALSE(pieces[i].filler);
            EXPECT_EQ(pieces[i].item, int(i));
            EXPECT_EQ(pieces[i].dest, c.items[i]);
        }
        EXPECT_TRUE(pieces.back().filler);
        EXPECT_EQ(pieces.back().item, -1);
        EXPECT_EQ(pieces.back().dest, c.filler) << c.items.size() << " columns";
    }
}

TEST(HeaderGeometry, ColumnsWiderThanTheHeaderLeaveNoFiller)
{
    // The column ends at 400, beyond the filler's end at 303, so nothing is left to fill. The last
    // piece is therefore not certain to be a filler.
    auto pieces = header::PlanHeaderPaint(kHeaderClient, {{0, 0, 400, 18}}, kHeaderImage);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FALSE(pieces[0].filler);
}

TEST(HeaderGeometry, SourceInnerPartsAndTinyImages)
{
    // Starting at 10 rather than 0 keeps destination coordinates apart from source coordinates,
    // which start at 0.
    const Rect item{10, 0, 110, 18};
    // A middle exists only if something remains after taking 3 pixels from each side. A quarter of
    // 160 is 40 and leaves 34, a quarter of 24 is 6 and leaves none; an item 7 wide still leaves
    // one pixel, 13 to 14.
    struct Case { Size image; Rect item; bool inner; } cases[] = {
        {kHeaderImage, item, true},
        {{24, 18}, item, false},     // a quarter 6 wide has no middle
        {{160, 6}, item, false},     // nor one 6 high
        {{0, 0}, item, false},
        {kHeaderImage, {10, 0, 16, 18}, false},   // an item 6 wide has no room for one
        {kHeaderImage, {10, 0, 17, 18}, true},
    };
    for (const Case& c : cases) {
        auto pieces = header::PlanHeaderPaint(kHeaderClient, {c.item}, c.image);
        ASSERT_FALSE(pieces.empty());
        const header::HeaderPiece& p = pieces[0];
        EXPECT_EQ(p.drawInner, c.inner) << c.image.width << "x" << c.image.height << " item " << c.item.Width();
        EXPECT_EQ(p.source, (Rect{0, 0, c.image.width / 4, c.image.height}));
        if (p.drawInner) {
            EXPECT_EQ(p.innerSource, (Rect{3, 3, c.image.width / 4 - 3, c.image.height - 3}));
            // Vertically the destination is inset by 2 while the source is inset by 3, so 12
            // source rows (3 to 15) cover 14 rows (2 to 16).
            EXPECT_EQ(p.innerDest, (Rect{c.item.left + 3, 2, c.item.right - 3, 16}));
        }
        // This holds for the rows without a middle too, so innerDest is filled in even when
        // drawInner is false.
        EXPECT_EQ(p.textRect, p.innerDest);
    }
}

TEST(HeaderGeometry, TextFlagsFromTheColumnFormat)
{
    // The last row sets both alignment bits: centring wins and the right flag is left out.
    struct Case { uint32_t format; uint32_t flags; } cases[] = {
        {0, header::kTextSingleLine},
        {header::kFormatRight, header::kTextSingleLine | header::kTextRight},
        {header::kFormatCenter, header::kTextSingleLine | header::kTextCenter},
        {header::kFormatCenter | header::kFormatRight, header::kTextSingleLine | header::kTextCenter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(header::TextFlags(c.format), c.flags) << c.format;
}

TEST(LabelLayout, BackgroundChoice)
{
    const Size client{120, 20};
    struct Case {
        // An empty size stands for an absent picture. The stretched picture wins over the halves,
        // and the solid colour is used when both are absent. Enabled draws the whole halves
        // picture, disabled only its right half moved to the left edge. With an odd width of 81
        // the half starts at 81 / 2 = 40 and is 41 wide.
        Size stretch, halves;
        bool enabled;
        label::Background background;
        Rect dest, source;
    } cases[] = {
        {{}, {}, true, label::Background::Solid, {0, 0, 120, 20}, {}},
        {{30, 10}, {}, true, label::Background::Stretch, {0, 0, 120, 20}, {0, 0, 30, 10}},
        {{30, 10}, {80, 20}, false, label::Background::Stretch, {0, 0, 120, 20}, {0, 0, 30, 10}},
        {{}, {80, 20}, true, label::Background::Halves, {0, 0, 80, 20}, {0, 0, 80, 20}},
        {{}, {80, 20}, false, label::Background::Halves, {0, 0, 40, 20}, {40, 0, 80, 20}},
        {{}, {81, 16}, false, label::Background::Halves, {0, 0, 41, 16}, {40, 0, 81, 16}},
    };
    for (const Case& c : cases) {
        label::LabelPaintPlan plan = label::PlanLabelPaint(client, c.stretch, c.halves, c.enabled, 0, true);
        EXPECT_EQ(plan.background, c.background);
        EXPECT_EQ(plan.dest, c.dest);
        // A solid background has no picture, so its source rectangle carries no meaning and is not
        // compared.
        if (c.background != label::Background::Solid) {
            EXPECT_EQ(plan.source, c.source);
        }
        EXPECT_TRUE(plan.drawText);
        EXPECT_EQ(plan.textRect, (Rect{0, 0, 120, 20}));
    }
    // Red sits in the low byte, then green, then blue, the order of a Windows COLORREF.
    EXPECT_EQ(label::kDefaultBackColour, 33u | 51u << 8 | 71u << 16);
    // Text is dropped when the last argument is false, and also for a client of zero width even
    // when it is true.
    EXPECT_FALSE(label::PlanLabelPaint(client, {}, {}, true, 0, false).drawText);
    EXPECT_FALSE(label::PlanLabelPaint({0, 20}, {}, {}, true, 0, true).drawText);
}

TEST(LabelLayout, TextFlags)
{
    // 0x4000 is DT_PATH_ELLIPSIS and 0x0800 is DT_NOPREFIX. The centred style adds 0x25:
    // DT_CENTER, DT_VCENTER and DT_SINGLELINE.
    EXPECT_EQ(label::TextFlags(0), 0x4800u);                           // path ellipsis, no prefix
    EXPECT_EQ(label::TextFlags(label::kStyleCenter), 0x4825u);         // and centred on one line
    EXPECT_EQ(label::PlanLabelPaint({10, 10}, {}, {}, true, 0x0002 /* SS_RIGHT */, true).textFlags, 0x4800u);
}

TEST(LabelMouse, PassToParentAndButtonLike)
{
    // Without the button style a press is handed on and not remembered, so the release that
    // follows cannot become a click.
    label::LabelMouse pass;
    EXPECT_TRUE(pass.LeftDown(true).forwardToParent);
    EXPECT_FALSE(pass.Pressed());
    EXPECT_FALSE(pass.LeftUp(true).click);
    EXPECT_FALSE(pass.LeftDown(false).forwardToParent);   // no parent to hand it to

    label::LabelMouse button(label::kButtonLike);
    struct Case { bool press; bool cancel; bool inside; bool click; } cases[] = {
        {true, false, true, true},
        {true, false, false, false},   // released off the label
        {true, true, true, false},     // capture lost in between
        {false, false, true, false},   // a release without a press
    };
    for (const Case& c : cases) {
        if (c.press) {
            label::LabelMouseAction down = button.LeftDown(true);
            EXPECT_FALSE(down.forwardToParent);
            EXPECT_TRUE(button.Pressed());
        }
        if (c.cancel)
            button.Cancel();
        // A click needs a press that is still held and a release inside. The release clears the
        // pressed state whether or not it clicks, which the next row depends on.
        EXPECT_EQ(button.LeftUp(c.inside).click, c.click);
        EXPECT_FALSE(button.Pressed());
    }
}

TEST(LabelMouse, PackPointKeepsNegativeCoordinates)
{
    // x fills the low 16 bits and y the high 16. For (-5, 10) that is 0xFFFB and 0x000A; without
    // cutting x to 16 bits, its sign bits would overwrite y.
    struct Case { int x, y; uint32_t packed; } cases[] = {
        {0, 0, 0}, {5, 7, 0x00070005u}, {-5, 10, 0x000AFFFBu}, {12, -1, 0xFFFF000Cu}, {-32768, 32767, 0x7FFF8000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label::PackPoint(c.x, c.y), c.packed) << c.x << "," << c.y;
}

}  // namespace
}  // namespace dw
