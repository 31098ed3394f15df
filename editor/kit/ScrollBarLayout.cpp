/*
 * Does the arithmetic of a scroll bar along one axis, without drawing or keeping state. LayoutBar
 * turns a length, a range and a position into pixel offsets, and the other functions work from
 * that result. HitPart finds the part under a point, CodeForPart turns it into a scroll code, and
 * PositionForThumb goes back from a dragged thumb to a position. Products and range differences
 * are taken in 64 bits so that wide ranges do not overflow.
 */
#include "editor/kit/ScrollBarLayout.h"

#include <algorithm>
#include <cstdint>

namespace rskit::scroll {

// The last position that still shows a full page: 0 to 99 with a page of 10 gives 90. It never
// falls below min, which ClampPosition needs for a valid clamp.
int MaxPosition(const Info& info) {
  const int64_t top = static_cast<int64_t>(info.max) -
                      (info.page > 0 ? static_cast<int64_t>(info.page) - 1 : 0);
  return static_cast<int>(std::max<int64_t>(info.min, top));
}

int ClampPosition(const Info& info, int pos) {
  return std::clamp(pos, info.min, MaxPosition(info));
}

Layout LayoutBar(int length, int thickness, const Info& info, int pos) {
  Layout layout;
  layout.length = std::max(0, length);
  // In a bar too short for both arrows, each shrinks to half the length and the track vanishes.
  layout.arrow = std::min(std::max(0, thickness), layout.length / 2);
  layout.trackStart = layout.arrow;
  layout.trackEnd = layout.length - layout.arrow;
  const int track = layout.trackEnd - layout.trackStart;
  const int64_t range = static_cast<int64_t>(info.max) - info.min + 1;
  const int maxPos = MaxPosition(info);
  // Without a thumb the arrows are still laid out. Passing this test also ensures that the clamp
  // below has ordered limits and that span is not zero.
  if (range <= 0 || maxPos <= info.min || track < kMinThumb) return layout;
  if (info.page > 0 && static_cast<int64_t>(info.page) >= range) return layout;

  int thumb = info.page > 0 ? static_cast<int>(track * static_cast<int64_t>(info.page) / range)
                            : std::max(0, thickness);
  thumb = std::clamp(thumb, kMinThumb, track);
  const int64_t span = static_cast<int64_t>(maxPos) - info.min;
  const int64_t at = static_cast<int64_t>(ClampPosition(info, pos)) - info.min;
  layout.hasThumb = true;
  // The thumb travels over track - thumb pixels: with a track of 200, a thumb of 20 and positions
  // 0 to 90, position 45 starts 90 pixels into the track.
  layout.thumbStart = layout.trackStart + static_cast<int>((track - thumb) * at / span);
  layout.thumbEnd = layout.thumbStart + thumb;
  return layout;
}

Part HitPart(const Layout& layout, int along) {
  // Each part includes its first pixel and excludes its end, so neighbours never overlap.
  if (along < 0 || along >= layout.length) return kNone;
  if (along < layout.trackStart) return kArrowBack;
  if (along >= layout.trackEnd) return kArrowForward;
  if (!layout.hasThumb) return kNone;
  if (along < layout.thumbStart) return kTrackBack;
  if (along >= layout.thumbEnd) return kTrackForward;
  return kThumb;
}

int PositionForThumb(const Layout& layout, const Info& info, int thumbStart) {
  const int free = (layout.trackEnd - layout.trackStart) - (layout.thumbEnd - layout.thumbStart);
  if (!layout.hasThumb || free <= 0) return ClampPosition(info, info.pos);
  const int offset = std::clamp(thumbStart - layout.trackStart, 0, free);
  const int64_t span = static_cast<int64_t>(MaxPosition(info)) - info.min;
  // Adding half of free rounds to the nearest position: 91 of 180 free pixels over a span of 90 is
  // 45.5 and gives 46.
  return ClampPosition(info, info.min + static_cast<int>((offset * span + free / 2) / free));
}

int CodeForPart(Part part) {
  switch (part) {
    case kArrowBack: return kLineBack;
    case kArrowForward: return kLineForward;
    case kTrackBack: return kPageBack;
    case kTrackForward: return kPageForward;
    default: return -1;
  }
}

SourceRect Source(bool vertical, Span span, int state, int thickness) {
  // The states lie side by side across the bar, each one thickness wide: state 2 at thickness 16
  // covers 32 to 48. States outside 0 to 2 use the nearest one.
  const int across = std::clamp(state, 0, 2) * thickness;
  if (vertical) return {across, span.from, across + thickness, span.to};
  return {span.from, across, span.to, across + thickness};
}

}  // namespace rskit::scroll
