// The skinned list view's bar layout and thumb arithmetic.
#include "discwright/controls/SkinnedListViewLayout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace dw::listview;
using dw::geo::Rect;

bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SkinnedListViewLayout, BarsAndCornerFollowTheOverflow) {
  const Rect client{0, 0, 300, 200};
  const ScrollRange fits{0, 4, 10, 0};        // 5 rows, 10 visible
  const ScrollRange overflows{0, 39, 9, 0};   // 40 rows, 9 visible
  const ScrollRange noPage{0, 39, 0, 0};      // an empty page never needs a bar
  struct Case {
    ScrollRange v, h;
    bool report;
    bool wantV, wantH, wantCorner;
    Rect vRect, hRect;
  } const kCases[] = {
      {fits, fits, true, false, false, false, {282, 19, 300, 200}, {0, 182, 300, 200}},
      {fits, overflows, true, false, true, false, {282, 19, 300, 182}, {0, 182, 300, 200}},
      {overflows, fits, true, true, false, false, {282, 19, 300, 200}, {0, 182, 282, 200}},
      {overflows, overflows, true, true, true, true, {282, 19, 300, 182}, {0, 182, 282, 200}},
      {overflows, overflows, false, true, true, true, {282, 0, 300, 182}, {0, 182, 282, 200}},
      {noPage, noPage, true, false, false, false, {282, 19, 300, 200}, {0, 182, 300, 200}},
      {ScrollRange{0, 10, 10, 0}, fits, true, true, false, false, {282, 19, 300, 200}, {0, 182, 282, 200}},
  };
  for (const Case& c : kCases) {
    BarLayout b = PlanBars(client, c.v, c.h, 18, 18, c.report);
    EXPECT_EQ(c.wantV, b.vertical);
    EXPECT_EQ(c.wantH, b.horizontal);
    EXPECT_EQ(c.wantCorner, b.corner);
    EXPECT_TRUE(Same(c.vRect, b.verticalRect));
    EXPECT_TRUE(Same(c.hRect, b.horizontalRect));
    EXPECT_TRUE(Same(Rect{282, 182, 300, 200}, b.cornerRect));
  }
  EXPECT_EQ(18, ThicknessForBarImage(54));
}

TEST(SkinnedListViewLayout, ThumbDragsScrollToTheirShareOfTheHiddenRows) {
  // 40 rows of 20 pixels below a 20-pixel header, 9 rows visible in a 200-pixel view.
  const Rect client{0, 0, 300, 200};
  const int32_t rowsTop = 20;
  const ScrollRange range{0, 39, 9, 0};  // n = 31 positions
  struct Case {
    int32_t scrolledRows, pos, wantDy;
  } const kCases[] = {
      {0, 0, 0},
      {0, 31, 620},    // the end: 800 − 180 pixels hidden
      {10, 0, -200},   // back to the top
      {10, 10, 0},     // where it already is
      {0, 1, 20},
      {31, 31, 0},
      {0, 100, 2000},  // a position past the end is the list's to clamp
      {0, -5, 0},
  };
  for (const Case& c : kCases) {
    Rect content{0, rowsTop - 20 * c.scrolledRows, 280, rowsTop - 20 * c.scrolledRows + 800};
    EXPECT_EQ(c.wantDy, ThumbScrollY(c.pos, content, client, rowsTop, range))
        << c.scrolledRows << " rows scrolled, thumb at " << c.pos;
  }
  // Rows that fit: no extent, nothing scrolls; an empty range is one step, never a
  // division by zero.
  Rect small{0, 20, 280, 120};
  EXPECT_EQ(0, ThumbScrollY(3, small, client, rowsTop, range));
  EXPECT_EQ(0, ThumbScrollY(3, small, client, rowsTop, ScrollRange{0, 0, 0, 0}));
  // Huge lists stay exact: 100,000 rows of 40 pixels.
  Rect huge{0, 20, 280, 20 + 4000000};
  ScrollRange big{0, 99999, 4, 0};
  EXPECT_EQ(4000000 - 180, ThumbScrollY(99996, huge, client, rowsTop, big));

  // Horizontal: pixels in report view, positions in list view.
  Rect wide{-100, 20, 500, 220};  // 600 wide, scrolled 100 to the right
  ScrollRange h{0, 599, 300, 100};
  EXPECT_EQ(-100, ThumbScrollX(0, wide, client, h, false));
  EXPECT_EQ(200, ThumbScrollX(300, wide, client, h, false));
  EXPECT_EQ(-96, ThumbScrollX(4, wide, client, h, true));
  EXPECT_EQ(0, ThumbScrollX(4, Rect{0, 0, 100, 10}, client, ScrollRange{0, 0, 0, 0}, false));
}

}  // namespace
