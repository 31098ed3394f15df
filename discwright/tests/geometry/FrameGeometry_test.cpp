/*
 * Checks the arithmetic of a self-drawn window frame with plain numbers, without creating a
 * window. Style bits become flags; flags and window size give the client area and the layout; hit
 * tests, button handling and the paint plan all work from that layout. The Frame helper runs those
 * steps in order, so a test starts from a consistent set. CaptionButtons remembers the pressed
 * button, the hover timer, the last hit code and the last drawn states between calls, so the order
 * of calls within a test matters. Its answers are ButtonActions, which say what the caller should
 * do about timer, capture and commands.
 */
#include "discwright/controls/FrameGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dw::frame {
namespace {

using geo::Point;
using geo::Rect;
using geo::Size;

constexpr uint32_t kAllBoxes = kStyleSysMenu | kStyleThickFrame | kStyleMinimizeBox | kStyleMaximizeBox;
// Caption 3 x 28 wide, buttons 4 x 51 by 2 x 16, grip 8 x 8: the frame images of the skin.
const FrameImageSizes kImages{{84, 24}, {204, 32}, {8, 8}};
// The expected rectangles derive from this size: the client area ends at 380 - 3 = 377 and 375 -
// 10 = 365.
constexpr Size kWindow{380, 375};

// Bundles what a window would keep about its frame. The member order matters: client is computed
// from flags, and members are initialised in the order they are declared.
struct Frame {
    unsigned flags;
    Rect client;
    FrameLayout layout;
    CaptionButtons buttons;

    explicit Frame(uint32_t style, unsigned disabled = 0)
        : flags(FlagsFromStyle(kInitialFrameFlags, style) | kActive), client(ClientArea(kWindow, flags))
    {
        // The same mask goes to the buttons and, through ShownButtons, to the layout, so both
        // agree on which buttons exist.
        buttons.SetDisabled(disabled);
        // The layout is computed once here; a test that changes flags afterwards has to compute it
        // again.
        layout = LayoutFrame(kWindow, flags, kImages, ShownButtons(flags, disabled));
    }
    int Hit(Point p, bool maximised = false, bool bandOff = false) const
    {
        return HitTest(kWindow, client, layout, flags, maximised, bandOff, p);
    }
};

// Halves round down: the close button from 360 to 377 and 4 to 20 gives (368, 12), still well
// inside.
Point Centre(const Rect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(FrameGeometry, LayoutOfAFullFrame)
{
    Frame f(kAllBoxes);
    EXPECT_EQ(f.client, (Rect{3, 24, 377, 365}));
    // The button image holds 204 / 4 = 51 by 32 / 2 = 16 pixels per state, so the strip runs from
    // 377 - 51 = 326 to 377 and from 4 to 20. Each of the three buttons gets 17 of the 51.
    EXPECT_EQ(f.layout.strip, (Rect{326, 4, 377, 20}));
    EXPECT_EQ(f.layout.stripInUse, f.layout.strip);
    EXPECT_EQ(f.layout.buttons[kMinimise], (Rect{326, 4, 343, 20}));
    EXPECT_EQ(f.layout.buttons[kClose], (Rect{360, 4, 377, 20}));
    EXPECT_EQ(f.layout.logo, (Rect{0, 0, 28, 24}));
    // The caption text fills the room between the logo's right edge, 28, and the strip at 326.
    EXPECT_EQ(f.layout.captionText, (Rect{28, 3, 326, 20}));
    EXPECT_EQ(f.layout.icon, (Rect{3, 3, 21, 21}));
    // Dragging starts at the icon's right edge, 21, not at the logo's 28, so the two areas overlap
    // in part.
    EXPECT_EQ(f.layout.dragArea, (Rect{21, 3, 326, 21}));
    EXPECT_EQ(f.layout.grip, (Rect{370, 365, 378, 373}));
}

TEST(FrameGeometry, CloseOnlyFrameCaptionReachesTheCloseButton)
{
    Frame f(kStyleSysMenu);
    // With close alone the strip in use shrinks from 326..377 to 360..377, and the drag area grows
    // up to 360.
    EXPECT_EQ(f.layout.stripInUse, f.layout.buttons[kClose]);
    EXPECT_EQ(f.layout.dragArea.right, f.layout.buttons[kClose].left);
    EXPECT_TRUE(f.layout.grip.Empty());   // not resizable
    Frame none(0, 0);
    // The constructor has already laid the frame out, so after clearing the close flag the layout
    // is made anew with the same inputs.
    none.flags &= ~kCloseButton;
    none.layout = LayoutFrame(kWindow, none.flags, kImages, ShownButtons(none.flags, 0));
    EXPECT_TRUE(none.layout.stripInUse.Empty());
    EXPECT_EQ(none.layout.dragArea, (Rect{3, 3, 377, 21}));   // no icon, no buttons
}

TEST(FrameGeometry, HitTestTable)
{
    const Frame resizable(kAllBoxes);
    // Lacks the thick frame style, so it has neither sizing borders nor a grip.
    const Frame fixed(kStyleSysMenu | kStyleMinimizeBox | kStyleMaximizeBox);
    // Many points come in pairs around an edge. The band below the client covers rows 365 to 369,
    // so 369 is caption and 370 border. On the resizable frame it ends at 377 - 10 = 367, so x =
    // 366 is inside and 367 is not.
    struct Case {
        const Frame* frame;
        Point p;
        bool maximised;
        bool bandOff;   // setting 308
        int expected;
    } cases[] = {
        {&resizable, {100, 100}, false, false, kHitClient},
        {&resizable, {3, 24}, false, false, kHitClient},
        {&resizable, {100, 366}, false, false, kHitCaption},      // band below the client
        {&resizable, {100, 369}, false, false, kHitCaption},      // five pixels high
        {&resizable, {100, 370}, false, false, kHitBorder},
        {&resizable, {366, 366}, false, false, kHitCaption},      // band ends 10 short of the right
        {&resizable, {367, 366}, false, false, kHitBorder},
        {&fixed, {372, 366}, false, false, kHitCaption},           // full band without the grip
        {&resizable, {100, 366}, false, true, kHitBorder},        // setting 308 on: no band
        {&resizable, {100, 366}, true, false, kHitBorder},        // maximised: no band
        {&resizable, {10, 10}, false, false, kHitIcon},
        {&resizable, {100, 10}, false, false, kHitCaption},
        {&resizable, {100, 23}, false, false, kHitCaption},       // caption reaches 3 below itself
        {&resizable, {100, 10}, true, false, kHitBorder},         // drag area of a maximised window
        {&resizable, {330, 10}, false, false, kHitBorder},        // buttons are the frame's own
        {&resizable, {1, 5}, false, false, kHitTopLeft},
        {&resizable, {1, 100}, false, false, kHitLeft},
        {&resizable, {1, 370}, false, false, kHitBottomLeft},
        {&resizable, {378, 5}, false, false, kHitTopRight},
        {&resizable, {378, 100}, false, false, kHitRight},
        {&resizable, {378, 370}, false, false, kHitBottomRight},
        {&resizable, {200, 1}, false, false, kHitTop},
        {&resizable, {200, 373}, false, false, kHitBottom},
        {&resizable, {200, 371}, false, false, kHitBorder},
        {&resizable, {1, 100}, true, false, kHitBorder},          // maximised: no sizing
        {&fixed, {1, 100}, false, false, kHitBorder},             // not resizable
        {&fixed, {200, 373}, false, false, kHitBorder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame->Hit(c.p, c.maximised, c.bandOff), c.expected)
            << "(" << c.p.x << "," << c.p.y << ") maximised " << c.maximised << " 308 " << c.bandOff;
}

TEST(FrameGeometry, StyleAdoptionAndRewrite)
{
    unsigned flags = FlagsFromStyle(kInitialFrameFlags, kAllBoxes);
    EXPECT_EQ(flags, kInitialFrameFlags | kResizable | kIconArea);
    // A style bit that is gone clears its flag again: starting from a frame with everything on,
    // only close and icon area remain.
    EXPECT_EQ(FlagsFromStyle(flags, kStyleSysMenu), kCloseButton | kIconArea);

    // The visible bit and 0x0004 stand for bits the rewrite has no business with; they must come
    // through unchanged.
    const uint32_t style = kStyleChild | kStyleCaption | kAllBoxes | 0x10000000u /* visible */ | 0x0004u;
    const uint32_t rewritten = FrameStyleOnInit(style);
    // Child, caption, thick frame and both box bits are removed and popup is added, while the
    // system menu bit stays.
    EXPECT_EQ(rewritten, kStylePopup | kStyleSysMenu | 0x10000000u | 0x0004u);
    EXPECT_EQ(FrameStyleOnCreate(style), rewritten | kStyleThickFrame);
    // The thick frame is added at creation only along with a system menu; without one, both
    // functions give the same style.
    EXPECT_EQ(FrameStyleOnCreate(style & ~kStyleSysMenu), FrameStyleOnInit(style & ~kStyleSysMenu));

    // The change the frame makes itself leaves a resizable window resizable, buttons and all.
    EXPECT_EQ(FlagsAfterStyleChange(flags, rewritten, true), flags);
    EXPECT_EQ(FlagsAfterStyleChange(flags, rewritten, false) & kResizable, 0u);
    EXPECT_EQ(FlagsAfterStyleChange(flags, kStyleThickFrame, false) & (kResizable | kIconArea), kResizable);
}

TEST(FrameGeometry, ClientAreaWithTheFrameOffIsTheWindow)
{
    EXPECT_EQ(ClientArea({200, 100}, kFrameOff), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(ClientArea({200, 100}, 0), (Rect{3, 24, 197, 90}));
    // Borders of 3 on each side don't fit into a width of 4: the right edge would be 4 - 3 = 1,
    // left of 3. The rectangle must come out empty and not inverted, which the next line checks.
    EXPECT_TRUE(ClientArea({4, 20}, 0).Empty());
    EXPECT_GE(ClientArea({4, 20}, 0).right, ClientArea({4, 20}, 0).left);
}

TEST(CaptionButtons, HoverShowsHotAndStartsTheTimerOnce)
{
    Frame f(kAllBoxes);
    ButtonActions a = f.buttons.NcMouseMove(f.layout, f.flags, Centre(f.layout.buttons[kClose]));
    // The first move over a button asks for the timer; the second, further down, must not, since
    // it is already running.
    EXPECT_TRUE(a.startHoverTimer);
    // States are listed as minimise, maximise, close.
    EXPECT_EQ(a.states, (ButtonStates{kNormal, kNormal, kHot}));
    a = f.buttons.NcMouseMove(f.layout, f.flags, Centre(f.layout.buttons[kMinimise]));
    EXPECT_FALSE(a.startHoverTimer);
    EXPECT_EQ(a.states, (ButtonStates{kHot, kNormal, kNormal}));
    // This point is in the drag area, so no button may stay hot.
    a = f.buttons.NcMouseMove(f.layout, f.flags, {100, 10});
    EXPECT_EQ(a.states, (ButtonStates{kNormal, kNormal, kNormal}));
}

TEST(CaptionButtons, HoverIsClearedByItsTimer)
{
    Frame f(kAllBoxes);
    const Point over = Centre(f.layout.buttons[kMaximise]);
    f.buttons.NcMouseMove(f.layout, f.flags, over);
    ASSERT_TRUE(f.buttons.HoverTimerRunning());

    // While the pointer rests on the button, a timer tick changes nothing and the timer runs on.
    ButtonActions stay = f.buttons.HoverTimer(f.layout, f.flags, true, over);
    EXPECT_FALSE(stay.redraw);
    EXPECT_FALSE(stay.stopHoverTimer);

    // Two ways to leave: the point is still over the button but belongs to another window, or the
    // pointer is over the window but off the buttons.
    struct Case { bool overWindow; Point p; } gone[] = {{false, over}, {true, {100, 100}}};
    for (const Case& c : gone) {
        f.buttons.NcMouseMove(f.layout, f.flags, over);
        ButtonActions a = f.buttons.HoverTimer(f.layout, f.flags, c.overWindow, c.p);
        EXPECT_TRUE(a.stopHoverTimer);
        EXPECT_EQ(a.states, (ButtonStates{kNormal, kNormal, kNormal}));
        EXPECT_FALSE(f.buttons.HoverTimerRunning());
        // The next move starts it again.
        EXPECT_TRUE(f.buttons.NcMouseMove(f.layout, f.flags, over).startHoverTimer);
    }
}

TEST(CaptionButtons, ReleaseOnThePressedButtonPostsItsCommand)
{
    // The maximise button appears twice because its command depends on the window: maximise
    // normally, restore when maximised.
    struct Case { int button; bool maximised; uint32_t command; } cases[] = {
        {kMinimise, false, kCommandMinimise}, {kMaximise, false, kCommandMaximise},
        {kMaximise, true, kCommandRestore},   {kClose, false, kCommandClose},
    };
    for (const Case& c : cases) {
        // A new frame for each row, so no pressed or hot state carries over.
        Frame f(kAllBoxes);
        const Point p = Centre(f.layout.buttons[c.button]);
        // Over a button the hit code is plain border, so which button is meant has to come from
        // the point.
        const int hit = f.Hit(p, c.maximised);
        ButtonActions down = f.buttons.NcLButtonDown(f.layout, f.flags, c.maximised, hit, p);
        EXPECT_TRUE(down.handled);
        EXPECT_TRUE(down.capture);
        EXPECT_EQ(down.states[c.button], kPressed);
        // Pressed() is the index plus one, which keeps 0 free for no button.
        EXPECT_EQ(f.buttons.Pressed(), c.button + 1);
        ButtonActions up = f.buttons.ButtonUp(f.layout, f.flags, c.maximised, p);
        EXPECT_EQ(up.sysCommand, c.command) << c.button;
        EXPECT_TRUE(up.releaseCapture);
        // The pointer is still over the button after the release, so it goes to hot and not to
        // normal.
        EXPECT_EQ(up.states[c.button], kHot);
        EXPECT_EQ(f.buttons.Pressed(), 0);
    }
}

TEST(CaptionButtons, PressMoveOffReleasePostsNothing)
{
    Frame f(kAllBoxes);
    const Point on = Centre(f.layout.buttons[kClose]);
    f.buttons.NcLButtonDown(f.layout, f.flags, false, f.Hit(on), on);

    // The press asked for the mouse capture, so later moves arrive as client mouse messages and go
    // through MouseMove instead of NcMouseMove.
    ButtonActions off = f.buttons.MouseMove(f.layout, f.flags, {200, 200});
    EXPECT_EQ(off.states, (ButtonStates{kNormal, kNormal, kNormal}));
    ButtonActions other = f.buttons.MouseMove(f.layout, f.flags, Centre(f.layout.buttons[kMinimise]));
    EXPECT_EQ(other.states, (ButtonStates{kNormal, kNormal, kNormal}));   // no hover while pressed
    ButtonActions back = f.buttons.MouseMove(f.layout, f.flags, on);
    // Moving off doesn't cancel the press: back on the same button it shows pressed again, and a
    // release there would still count.
    EXPECT_EQ(back.states, (ButtonStates{kNormal, kNormal, kPressed}));

    f.buttons.MouseMove(f.layout, f.flags, {200, 200});
    ButtonActions up = f.buttons.ButtonUp(f.layout, f.flags, false, {200, 200});
    EXPECT_EQ(up.sysCommand, 0u);
    // The capture is given up even when no command results; otherwise the window would go on
    // holding the mouse.
    EXPECT_TRUE(up.releaseCapture);
    EXPECT_EQ(f.buttons.Pressed(), 0);

    // Released over another button: nothing either.
    f.buttons.NcLButtonDown(f.layout, f.flags, false, f.Hit(on), on);
    EXPECT_EQ(f.buttons.ButtonUp(f.layout, f.flags, false, Centre(f.layout.buttons[kMinimise])).sysCommand, 0u);
    // And a release without a press is not the frame's.
    EXPECT_FALSE(f.buttons.ButtonUp(f.layout, f.flags, false, on).handled);
}

// Windows without minimise and maximise, and a dialog that shows them disabled: a click
// where they would be is a caption click, and posts nothing.
TEST(CaptionButtons, CloseOnlyWindowsPostNothingWhereTheOtherButtonsWouldBe)
{
    Frame noBoxes(kStyleSysMenu);
    // One bit per button index, so this mask is 3 and leaves close as the one button shown.
    Frame disabledBoxes(kAllBoxes, (1u << kMinimise) | (1u << kMaximise));
    for (Frame* f : {&noBoxes, &disabledBoxes}) {
        EXPECT_EQ(f->layout.shown, (std::array<bool, 3>{false, false, true}));
        for (int b : {kMinimise, kMaximise}) {
            const Point p = Centre(f->layout.strip);
            // The middle of the place a hidden button would take, 17 pixels each: 326 + 8 = 334
            // for minimise and 326 + 17 + 8 = 351 for maximise.
            const Point where{f->layout.strip.left + b * 17 + 8, p.y};
            EXPECT_EQ(f->Hit(where), kHitCaption);
            ButtonActions down = f->buttons.NcLButtonDown(f->layout, f->flags, false, kHitCaption, where);
            EXPECT_FALSE(down.handled);   // the caption drag of the default handling
            EXPECT_EQ(f->buttons.Pressed(), 0);
            EXPECT_EQ(f->buttons.ButtonUp(f->layout, f->flags, false, where).sysCommand, 0u);
            EXPECT_FALSE(f->buttons.NcMouseMove(f->layout, f->flags, where).states[b] == kHot);
        }
        const Point close = Centre(f->layout.buttons[kClose]);
        // Close must still work after the ignored clicks, on the same button object.
        f->buttons.NcLButtonDown(f->layout, f->flags, false, f->Hit(close), close);
        EXPECT_EQ(f->buttons.ButtonUp(f->layout, f->flags, false, close).sysCommand, kCommandClose);
    }
}

TEST(CaptionButtons, CaptionPressOfAMaximisedWindowIsSwallowed)
{
    Frame f(kAllBoxes);
    ButtonActions a = f.buttons.NcLButtonDown(f.layout, f.flags, true, kHitCaption, {100, 366});
    // Handled means the default processing, which would start a caption drag, is not reached. The
    // hit code is recorded all the same.
    EXPECT_TRUE(a.handled);
    EXPECT_EQ(f.buttons.LastHitCode(), kHitCaption);
    ButtonActions b = f.buttons.NcLButtonDown(f.layout, f.flags, false, kHitLeft, {1, 100});
    // A press on a sizing border is left to the default handling, again with its code kept.
    EXPECT_FALSE(b.handled);
    EXPECT_EQ(f.buttons.LastHitCode(), kHitLeft);
}

TEST(CaptionButtons, DoubleClicks)
{
    Frame f(kAllBoxes);
    Frame noMaximise(kStyleSysMenu | kStyleMinimizeBox);
    // In a maximised window the drag area hits as border, yet a double click there restores, so
    // the point has to be considered as well as the code. Without a maximise box the caption
    // double click gives no command.
    struct Case { Frame* frame; bool maximised; int hit; Point p; uint32_t command; } cases[] = {
        {&f, false, kHitIcon, {10, 10}, kCommandDefault},
        {&f, true, kHitBorder, {100, 10}, kCommandRestore},
        {&f, false, kHitCaption, {100, 10}, kCommandMaximise},
        {&noMaximise, false, kHitCaption, {100, 10}, 0},
        {&f, false, kHitClient, {100, 100}, 0},
    };
    for (const Case& c : cases) {
        ButtonActions a = c.frame->buttons.NcLButtonDblClk(c.frame->layout, c.frame->flags, c.maximised, c.hit, c.p);
        EXPECT_EQ(a.sysCommand, c.command) << c.p.x << "," << c.p.y;
        // Handled exactly when there is a command, so other double clicks still get the default
        // handling.
        EXPECT_EQ(a.handled, c.command != 0);
    }
}

TEST(CaptionButtons, SameTripleIsDrawnOnceUnlessTheWholeFrameIsPainted)
{
    CaptionButtons b;
    const ButtonStates normal{kNormal, kNormal, kNormal};
    // Nothing has been drawn yet, so the first triple is due even though it is the resting one.
    EXPECT_TRUE(b.NeedsDraw(normal, false));
    EXPECT_FALSE(b.NeedsDraw(normal, false));
    // kLeave keeps a button as last drawn, so three of them ask for nothing new.
    EXPECT_FALSE(b.NeedsDraw({kLeave, kLeave, kLeave}, false));
    EXPECT_TRUE(b.NeedsDraw({kLeave, kLeave, kHot}, false));
    // The kept entries are stored as the states they stand for: leave, leave, hot after three
    // normals is remembered as normal, normal, hot.
    EXPECT_EQ(b.LastDrawn(), (ButtonStates{kNormal, kNormal, kHot}));
    EXPECT_TRUE(b.NeedsDraw(b.LastDrawn(), true));   // a full non-client paint always draws
}

TEST(FramePaint, ExcludesExactlyWhatItDraws)
{
    // The mask 3 turns minimise and maximise off, leaving close as the one button.
    struct Case { uint32_t style; unsigned disabled; bool maximised; } cases[] = {
        {kAllBoxes, 0, false},
        {kAllBoxes, 0, true},
        {kStyleSysMenu, 0, false},
        {kStyleSysMenu | kStyleThickFrame, 3, false},
        {kStyleMinimizeBox, 0, false},
    };
    for (const Case& c : cases) {
        Frame f(c.style, c.disabled);
        const ButtonStates states = f.buttons.RestingStates(f.flags);
        FramePaintPlan plan = PlanFramePaint(f.layout, f.flags, c.maximised, kImages, states);
        // The lists are compared in order, so the plan must exclude the logo first, then the
        // buttons, then the grip.
        std::vector<Rect> drawn{plan.logo};
        Rect buttonsDrawn;
        for (const ButtonDraw& b : plan.buttons) {
            if (!b.draw)
                continue;
            // The buttons sit side by side with the same top and bottom, so joining them needs
            // just the smallest left and the largest right.
            buttonsDrawn = buttonsDrawn.Empty() ? b.dest
                                                : Rect{std::min(buttonsDrawn.left, b.dest.left), b.dest.top,
                                                       std::max(buttonsDrawn.right, b.dest.right), b.dest.bottom};
        }
        if (!buttonsDrawn.Empty())
            drawn.push_back(buttonsDrawn);
        if (plan.drawGrip)
            drawn.push_back(plan.grip);
        // Only the first excludedCount entries of the array belong to the plan.
        std::vector<Rect> excluded(plan.excluded.begin(), plan.excluded.begin() + plan.excludedCount);
        EXPECT_EQ(excluded, drawn) << "style " << std::hex << c.style;
        // The grip follows the resizable flag alone; the second row expects it on a maximised
        // window too.
        EXPECT_EQ(plan.drawGrip, (f.flags & kResizable) != 0);
    }
}

TEST(FramePaint, ButtonSourcesFollowStateAndRow)
{
    // A source starts at state x 51 + index x 17: close hot is 2 x 51 + 2 x 17 = 136. The restore
    // glyph sits in the second row, 16 pixels down.
    const Size image = kImages.buttons;
    struct Case { int index; int state; bool restore; Rect expected; } cases[] = {
        {kMinimise, kNormal, false, {0, 0, 17, 16}},
        {kMinimise, kPressed, false, {51, 0, 68, 16}},
        {kClose, kHot, false, {102 + 34, 0, 102 + 51, 16}},
        {kClose, kDisabled, false, {153 + 34, 0, 204, 16}},
        {kMaximise, kNormal, true, {17, 16, 34, 32}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonSource(c.index, c.state, image, c.restore), c.expected) << c.index << " " << c.state;

    Frame f(kAllBoxes);
    for (bool maximised : {false, true}) {
        FramePaintPlan plan = PlanFramePaint(f.layout, f.flags, maximised, kImages, {kNormal, kNormal, kNormal});
        // Being maximised moves just the maximise button to the second row; minimise keeps the
        // first.
        EXPECT_EQ(plan.buttons[kMaximise].source.top, maximised ? 16 : 0);
        EXPECT_EQ(plan.buttons[kMinimise].source.top, 0);
    }
    // The kRestoreGlyph flag selects the restore picture even though the window is not passed as
    // maximised.
    FramePaintPlan glyph = PlanFramePaint(f.layout, f.flags | kRestoreGlyph, false, kImages, {1, 1, 1});
    EXPECT_EQ(glyph.buttons[kMaximise].source.top, 16);
    // The logo comes from the active column while active, else the inactive one.
    EXPECT_EQ(glyph.logoSource, (Rect{28, 0, 56, 24}));
    EXPECT_EQ(PlanFramePaint(f.layout, f.flags & ~kActive, false, kImages, {1, 1, 1}).logoSource,
              (Rect{0, 0, 28, 24}));
}

TEST(FrameMoving, PositionChangesGoToTheReceiverOnlyInsideTheMoveLoop)
{
    // Both conditions are needed: being in the move or size loop, and the second argument being
    // true.
    EXPECT_TRUE(ReportsPositionChange(kInMoveSize, true));
    EXPECT_FALSE(ReportsPositionChange(kInMoveSize, false));   // the default size tracking runs
    EXPECT_FALSE(ReportsPositionChange(0, true));
}

TEST(FrameModal, BracketIsEndedExactlyOnce)
{
    // Guards a pair of calls that must match. A second Begin is refused and leaves the first
    // cookie, 42, in place, and End succeeds once per Begin.
    ModalBracket m;
    intptr_t cookie = 0;
    EXPECT_FALSE(m.End(&cookie));
    EXPECT_TRUE(m.Begin(42));
    EXPECT_FALSE(m.Begin(43));
    EXPECT_TRUE(m.End(&cookie));
    EXPECT_EQ(cookie, 42);
    EXPECT_FALSE(m.End(&cookie));
    // Whether the bracket is open can't be judged by the cookie's value, so it has to be kept
    // separately.
    EXPECT_TRUE(m.Begin(0));   // a zero cookie is a cookie too
    EXPECT_TRUE(m.Open());
    // The cookie may be left uncollected; a null pointer still closes the bracket.
    EXPECT_TRUE(m.End(nullptr));
}

}  // namespace
}  // namespace dw::frame
