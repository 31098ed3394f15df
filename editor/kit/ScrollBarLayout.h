// The skin scroll bar without Windows: where its arrows, track and thumb lie along its
// length, what a point hits, where a dragged thumb puts the position, and which part of
// the scroll bar image each piece is drawn from.
#pragma once

namespace rskit::scroll {

// Scroll codes sent with WM_HSCROLL / WM_VSCROLL (the system's SB_* numbers).
enum Code : int {
  kLineBack = 0,        // SB_LINEUP / SB_LINELEFT
  kLineForward = 1,     // SB_LINEDOWN / SB_LINERIGHT
  kPageBack = 2,
  kPageForward = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kEndScroll = 8,
};

enum Part : int { kNone = -1, kArrowBack, kArrowForward, kTrackBack, kTrackForward, kThumb };

struct Info {
  int min = 0;
  int max = 100;
  unsigned page = 0;
  int pos = 0;
};

// The highest position the bar can take: max - (page - 1) when a page is set.
int MaxPosition(const Info& info);
// Position kept within [min, MaxPosition].
int ClampPosition(const Info& info, int pos);

// Spans along the bar, in pixels from its start (half-open).
struct Layout {
  int length = 0;
  int arrow = 0;              // length of each arrow button
  int trackStart = 0, trackEnd = 0;
  bool hasThumb = false;
  int thumbStart = 0, thumbEnd = 0;
};

constexpr int kMinThumb = 8;

// Layout of a bar `length` long and `thickness` thick at the position `pos` (the thumb
// follows a drag by being laid out at the dragged position). No thumb when the bar cannot
// scroll or the track is too short for one.
Layout LayoutBar(int length, int thickness, const Info& info, int pos);
Part HitPart(const Layout& layout, int along);
// The position a thumb dragged so that it starts at `thumbStart` stands for.
int PositionForThumb(const Layout& layout, const Info& info, int thumbStart);
// The scroll code a press on a part sends (and repeats); -1 for the thumb and none.
int CodeForPart(Part part);

// Source of a piece in the scroll bar image. The horizontal image holds the pieces across
// (x spans below) in three rows of states (normal, hot, pressed); the vertical image is
// the same turned, with states as columns.
enum State : int { kNormalState = 0, kHotState = 1, kPressedState = 2 };
struct Span {
  int from, to;
};
constexpr Span kArrowBackSpan = {0, 18};
constexpr Span kArrowForwardSpan = {18, 36};
constexpr Span kThumbSpan = {36, 68};
constexpr int kThumbEnds = 6;
constexpr Span kTrackSpan = {68, 84};
constexpr Span kArrowBackDisabledSpan = {84, 102};
constexpr Span kArrowForwardDisabledSpan = {102, 120};

struct SourceRect {
  int left, top, right, bottom;
};
// The image rectangle of a span in a state; `thickness` is the image's thickness (18).
SourceRect Source(bool vertical, Span span, int state, int thickness);

}  // namespace rskit::scroll
