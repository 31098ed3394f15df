/*
 * Turns scroll ranges and rectangles into bar positions and scroll distances, with no window calls
 * and no state kept between calls. PlanBars asks BarNeeded about each direction and shares out the
 * edges. ThumbScrollY and ThumbScrollX measure the hidden extent and hand it to ThumbDistance,
 * which scales the thumb position over Steps.
 */
#include "discwright/controls/SkinnedListViewLayout.h"

namespace dw::listview {

// The maximum is inclusive, so ten rows give max 9: page 10 holds them (9 < 10), page 9 needs a
// bar. Widening both sides keeps a negative max from turning into a huge unsigned number.
bool BarNeeded(const ScrollRange& r) {
  return r.page != 0 && static_cast<int64_t>(r.max) >= static_cast<int64_t>(r.page);
}

BarLayout PlanBars(const geo::Rect& client, const ScrollRange& vertical,
                   const ScrollRange& horizontal, int32_t thickness, int32_t headerHeight,
                   bool reportView) {
  BarLayout b;
  const geo::Rect& r = client;
  const int w = thickness;
  b.vertical = BarNeeded(vertical);
  b.horizontal = BarNeeded(horizontal);
  b.verticalRect = {r.right - w, r.top, r.right, r.bottom};
  b.horizontalRect = {r.left, r.bottom - w, r.right, r.bottom};
  if (b.horizontal) b.verticalRect.bottom -= w;
  if (b.vertical) b.horizontalRect.right -= w;
  if (reportView) b.verticalRect.top += headerHeight + 1;
  b.corner = b.vertical && b.horizontal;
  b.cornerRect = {r.right - w, r.bottom - w, r.right, r.bottom};
  return b;
}

namespace {

int64_t Steps(const ScrollRange& range) {
  int64_t n = static_cast<int64_t>(range.max) - static_cast<int64_t>(range.page) + 1;
  return n > 0 ? n : 1;
}

int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The scroll that brings the content's leading edge to pos's share of the hidden extent.
int32_t ThumbDistance(int32_t pos, int64_t leading, int64_t extent, const ScrollRange& range) {
  // Rows 1600 px high in a 320 px view leave extent 1280; with 80 steps, pos 40 asks for 640. If
  // the content already sits 160 px up (leading -160), the distance is 480.
  if (extent < 0) extent = 0;
  int64_t p = pos < 0 ? 0 : pos;
  return Clamp32(leading + p * extent / Steps(range));
}

}  // namespace

int32_t ThumbScrollY(int32_t pos, const geo::Rect& content, const geo::Rect& client,
                     int32_t rowsTop, const ScrollRange& range) {
  int64_t extent = static_cast<int64_t>(content.bottom) - content.top - (client.bottom - rowsTop);
  return ThumbDistance(pos, static_cast<int64_t>(content.top) - rowsTop, extent, range);
}

int32_t ThumbScrollX(int32_t pos, const geo::Rect& content, const geo::Rect& client,
                     const ScrollRange& range, bool listView) {
  if (listView) return Clamp32(static_cast<int64_t>(pos) - range.pos);
  int64_t extent = static_cast<int64_t>(content.right) + client.left - content.left - client.right;
  return ThumbDistance(pos, content.left, extent, range);
}

}  // namespace dw::listview
