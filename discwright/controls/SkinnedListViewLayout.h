#pragma once
// The skinned list view's arithmetic, apart from its windows: where the two skin scroll
// bars and the corner square go for a client rectangle and the list's scroll ranges, and
// how far a dragged thumb scrolls the list.

#include <cstdint>

#include "discwright/controls/PixelRect.h"

namespace dw::listview {

// The part of a scroll bar's information the layout needs (as SCROLLINFO holds it).
struct ScrollRange {
  int32_t min = 0;
  int32_t max = 0;
  uint32_t page = 0;
  int32_t pos = 0;
};

// A bar is needed when its range reaches its page and the page is not empty.
bool BarNeeded(const ScrollRange& r);

struct BarLayout {
  bool vertical = false, horizontal = false, corner = false;
  geo::Rect verticalRect, horizontalRect, cornerRect;
};
// client: the list's client rectangle; thickness: the bars' width; headerHeight: the
// header image's height (report view only: the vertical bar starts below the header).
BarLayout PlanBars(const geo::Rect& client, const ScrollRange& vertical,
                   const ScrollRange& horizontal, int32_t thickness, int32_t headerHeight,
                   bool reportView);

// The scroll distance for a thumb dragged to pos. content: the rectangle of every row in
// list coordinates; client: the list's client rectangle; rowsTop: where the rows' area
// starts (the header's bottom in report view, else client.top), so that the header never
// counts as scrollable; range: the list's own scroll information of that direction;
// listView: the list-view mode (columns scroll by positions, not pixels). The arithmetic
// is 64-bit, so large lists cannot overflow; an empty range counts as one step and a
// content smaller than the view as no extent.
int32_t ThumbScrollY(int32_t pos, const geo::Rect& content, const geo::Rect& client,
                     int32_t rowsTop, const ScrollRange& range);
int32_t ThumbScrollX(int32_t pos, const geo::Rect& content, const geo::Rect& client,
                     const ScrollRange& range, bool listView);

// The bar thickness for a horizontal bar image of this height (its three states stacked).
inline int32_t ThicknessForBarImage(int32_t imageHeight) { return imageHeight / 3; }

}  // namespace dw::listview
