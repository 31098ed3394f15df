// Edit lists: appending, marks, joining gaps, copies and size estimates.

#include "discwright/host/EditList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "editor/media/core/MediaConstants.h"

namespace {

// Drives an edit list through its public calls: segments are appended end to end, replaced in
// place, marked, cloned and closed by finish(), and the list then estimates the size of the
// encoded stream. Seg builds the segments, leaving the file name of a gap unset. Results are read
// back through segment(), which copies one entry out by index. A refused call must leave the list
// as it was, and a mark set on the list also governs segments that arrive later.
media::EditSegment Seg(int32_t kind, double length, const char* file = "clip.mpg", double in = 0) {
  media::EditSegment s;
  s.kind = kind;
  s.length = length;
  s.inPoint = in;
  if (kind != media::EditSegment::kGap) std::strcpy(s.file, file);
  return s;
}

TEST(EditList, AppendPlacesSegmentsEndToEnd) {
  EditListPtr list(EditList::Create());
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->totalLength(), 0);
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 2.0, "a.mpg", 1.5)));
  media::EditSegment gap = Seg(media::EditSegment::kGap, 0.5);
  gap.start = 99;  // ignored: a segment goes at the list's end
  ASSERT_TRUE(list->append(gap));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kReencode, 1.0, "b.avi")));
  ASSERT_EQ(list->count(), 3);
  // Each start is the sum of the lengths before it: 0, then 2.0, then 2.0 + 0.5 = 2.5. The
  // in-point of 1.5 lies within the clip and does not move the segment.
  const double starts[] = {0, 2.0, 2.5};
  for (int i = 0; i < 3; ++i) {
    media::EditSegment s;
    ASSERT_TRUE(list->segment(i, &s));
    EXPECT_DOUBLE_EQ(s.start, starts[i]) << i;
  }
  media::EditSegment first;
  ASSERT_TRUE(list->segment(0, &first));
  EXPECT_STREQ(first.file, "a.mpg");
  EXPECT_DOUBLE_EQ(first.inPoint, 1.5);
  EXPECT_DOUBLE_EQ(list->totalLength(), 3.5);
  media::EditSegment none;
  // Valid indices run from 0 to count() - 1, so 3 is the first one past the end.
  EXPECT_FALSE(list->segment(3, &none));
  EXPECT_FALSE(list->segment(-1, &none));
}

TEST(EditList, RefusesBadSegments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each segment breaks one rule and is otherwise acceptable, so a refusal can be put down to that
  // rule. Kinds 0, 1 and 2 are re-encode, gap and pass-through; 3 and -1 lie just outside.
  struct Case {
    const char* name;
    media::EditSegment segment;
  } cases[] = {
      {"zero length", Seg(0, 0)},
      {"negative length", Seg(0, -1)},
      {"infinite length", Seg(0, inf)},
      {"NaN length", Seg(0, nan)},
      {"negative in-point", Seg(0, 1, "a.mpg", -0.5)},
      {"NaN in-point", Seg(0, 1, "a.mpg", nan)},
      {"kind 3", Seg(3, 1)},
      {"kind -1", Seg(-1, 1)},
      {"re-encode without file", Seg(0, 1, "")},
      {"pass-through without file", Seg(2, 1, "")},
      {"volume -1", [] { auto s = Seg(0, 1); s.volume = -1; return s; }()},
      {"volume above the most", [] { auto s = Seg(0, 1); s.volume = media::EditSegment::kVolumeMax + 1; return s; }()},
  };
  for (const Case& c : cases) {
    // A new list for each case, so a count of 0 proves that this refusal added nothing.
    EditListPtr list(EditList::Create());
    EXPECT_FALSE(list->append(c.segment)) << c.name;
    EXPECT_EQ(list->count(), 0) << c.name;
  }
  media::EditSegment unterminated = Seg(0, 1);
  // Fills the name to its last byte, leaving no terminating zero. append() has to look for the end
  // within the array and refuse when there is none.
  std::memset(unterminated.file, 'x', sizeof unterminated.file);
  EditListPtr list(EditList::Create());
  EXPECT_FALSE(list->append(unterminated));
}

TEST(EditList, FrameLength) {
  EditListPtr list(EditList::Create());
  // 0 means that no frame length has been set. It cannot be set back to 0, and a refused value
  // leaves the last accepted one, 0.04, in force.
  EXPECT_EQ(list->frameLength(), 0);
  EXPECT_TRUE(list->setFrameLength(0.04));
  EXPECT_FALSE(list->setFrameLength(0));
  EXPECT_FALSE(list->setFrameLength(-0.04));
  EXPECT_FALSE(list->setFrameLength(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_DOUBLE_EQ(list->frameLength(), 0.04);
}

TEST(EditList, FinishJoinsAdjacentGapsAndClosesTheList) {
  EditListPtr list(EditList::Create());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 1)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 0.5)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kReencode, 2)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 1)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 1)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 1)));
  list->finish();
  EXPECT_TRUE(list->finished());
  ASSERT_EQ(list->count(), 3);
  // The gaps on each side of the clip join separately: 1 + 0.5 = 1.5 and 1 + 1 + 1 = 3. The total
  // stays at 1.5 + 2 + 3 = 6.5.
  const double lengths[] = {1.5, 2, 3};
  for (int i = 0; i < 3; ++i) {
    media::EditSegment s;
    ASSERT_TRUE(list->segment(i, &s));
    EXPECT_DOUBLE_EQ(s.length, lengths[i]) << i;
  }
  EXPECT_DOUBLE_EQ(list->totalLength(), 6.5);
  // Even a gap, which could simply join the last one, is refused once the list is closed.
  EXPECT_FALSE(list->append(Seg(media::EditSegment::kGap, 1)));
}

TEST(EditList, MarkReencodeTurnsPassThroughIntoReencodeNowAndLater) {
  EditListPtr list(EditList::Create());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 1)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 1)));
  EXPECT_FALSE(list->reencodeMarked());
  list->markReencode();
  EXPECT_TRUE(list->reencodeMarked());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 1)));
  // The mark changes the pass-through segment already there and the one appended afterwards, but
  // the gap between them keeps its kind.
  const int32_t kinds[] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    media::EditSegment s;
    ASSERT_TRUE(list->segment(i, &s));
    EXPECT_EQ(s.kind, kinds[i]) << i;
  }
  // Puts a pass-through clip of 5 s in the place of the gap. The list's mark applies here too, so
  // it is stored as re-encode, with the gap's length of 1 instead of 5.
  EXPECT_TRUE(list->replace(1, Seg(media::EditSegment::kPassThrough, 5)));
  media::EditSegment s;
  ASSERT_TRUE(list->segment(1, &s));
  EXPECT_EQ(s.kind, media::EditSegment::kReencode);
  EXPECT_DOUBLE_EQ(s.length, 1);  // replace keeps the place
  EXPECT_DOUBLE_EQ(s.start, 1);
}

TEST(EditList, MixMarkAndCloneCarryOver) {
  EditListPtr list(EditList::Create());
  // One Layer II frame of 1152 samples at 48 kHz, which is 0.024 s.
  ASSERT_TRUE(list->setFrameLength(1152.0 / 48000));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 1, "x.mp2", 0.25)));
  list->markMix();
  EditListPtr copy(list->clone());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kReencode, 1)));  // the copy stays as it was
  EXPECT_TRUE(copy->mixMarked());
  // Only the mix mark was set, so the copy must not report the other one: the two marks are
  // carried separately.
  EXPECT_FALSE(copy->reencodeMarked());
  EXPECT_DOUBLE_EQ(copy->frameLength(), 1152.0 / 48000);
  ASSERT_EQ(copy->count(), 1);
  media::EditSegment s;
  ASSERT_TRUE(copy->segment(0, &s));
  EXPECT_STREQ(s.file, "x.mp2");
  EXPECT_DOUBLE_EQ(s.inPoint, 0.25);
}

TEST(EditList, ReplaceChecksIndexAndValues) {
  EditListPtr list(EditList::Create());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 2)));
  media::EditSegment nested = Seg(media::EditSegment::kPassThrough, 9, "inner.rsp", 0.5);
  nested.nested = 1;
  EXPECT_TRUE(list->replace(0, nested));
  EXPECT_FALSE(list->replace(1, nested));
  // Kind 7 is refused, and the checks below still find the nested segment from the first replace.
  EXPECT_FALSE(list->replace(0, Seg(7, 1)));
  media::EditSegment s;
  ASSERT_TRUE(list->segment(0, &s));
  EXPECT_EQ(s.nested, 1);
  EXPECT_STREQ(s.file, "inner.rsp");
  // The replacement asked for 9 s, but the length of the place, 2 s, wins. Only the content, such
  // as file and nested flag, comes from the new segment.
  EXPECT_DOUBLE_EQ(s.length, 2);
}

// Size estimates: the stream's bytes per second over the part of the range the list
// covers, less the quarter of the video buffer a constant-rate encoder never fills, times
// the container's overhead.
TEST(EditList, SizeEstimateTable) {
  EditListPtr list(EditList::Create());
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kReencode, 10)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kGap, 5)));
  ASSERT_TRUE(list->append(Seg(media::EditSegment::kPassThrough, 5)));  // 20 s in all

  VideoFormat video;  // 6,000,000 bit/s, constant
  // The buffer is 1835008 bits: divided by 8 for bytes and by 4 for the quarter, that is 57,344
  // bytes.
  const double unfilled = 1835008 / 32.0;  // bytes
  AudioFormat mp2;    // 224,000 bit/s
  AudioFormat lpcm;
  ASSERT_TRUE(lpcm.setFormatCode(media::kFormatLpcm));
  ASSERT_TRUE(lpcm.setSampleRate(48000));

  // The estimate must lie between the payload times each of the two factors. Over 0 to 20 s at
  // 6,000,000 bit/s the payload is 15,000,000 - 57,344 = 14,942,656 bytes. The range 5 to 12 runs
  // into the gap and still counts all 7 s, while 0 to 100 is cut to the list's 20 s. Elementary
  // audio has both factors at 1.0, so its estimate must be exact.
  struct Case {
    double from, to;
    const VideoFormat* video;
    const AudioFormat* audio;
    int32_t mode;
    double payloadBytes;  // before the container's share
    double overheadMin, overheadMax;
  } cases[] = {
      {0, 20, &video, nullptr, media::kModeMpeg2Program, 20 * 750000.0 - unfilled, 1.005, 1.03},
      {5, 12, &video, nullptr, media::kModeMpeg2Program, 7 * 750000.0 - unfilled, 1.005, 1.03},
      {0, 100, &video, nullptr, media::kModeMpeg2Program, 20 * 750000.0 - unfilled, 1.005, 1.03},
      {0, 20, &video, nullptr, media::kModeVcd, 20 * 1150000 / 8.0 - 327680 / 32.0, 1.005, 1.03},
      {0, 20, nullptr, &mp2, media::kModeAudioOnly, 20 * 28000.0, 1.0, 1.0},
      {0, 20, nullptr, &mp2, media::kModeVcd, 20 * 28000.0, 1.005, 1.03},
      {0, 20, nullptr, &lpcm, media::kModeLpcmOnly, 20 * 192000.0, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    const int64_t bytes = list->sizeEstimate(c.from, c.to, c.video, c.audio, c.mode);
    EXPECT_GE(bytes, static_cast<int64_t>(c.payloadBytes * c.overheadMin)) << c.from << "-" << c.to;
    EXPECT_LE(bytes, static_cast<int64_t>(c.payloadBytes * c.overheadMax)) << c.from << "-" << c.to;
  }
  // Nothing for an empty or inverted range, without a format, or with both.
  EXPECT_EQ(list->sizeEstimate(5, 5, &video, nullptr, 6), 0);
  EXPECT_EQ(list->sizeEstimate(8, 2, &video, nullptr, 6), 0);
  EXPECT_EQ(list->sizeEstimate(0, 20, nullptr, nullptr, 6), 0);
  EXPECT_EQ(list->sizeEstimate(0, 20, &video, &mp2, 6), 0);
  EXPECT_EQ(list->sizeEstimate(std::nan(""), 20, &video, nullptr, 6), 0);
  // Sound is additive over adjacent ranges (within rounding).
  const int64_t whole = list->sizeEstimate(0, 20, nullptr, &mp2, 6);
  // Picture at a constant rate would not add up like this, since each range has the unfilled
  // buffer taken off once. The cut at 7.5 s falls inside the first segment.
  const int64_t parts = list->sizeEstimate(0, 7.5, nullptr, &mp2, 6) +
                        list->sizeEstimate(7.5, 20, nullptr, &mp2, 6);
  EXPECT_LE(std::llabs(whole - parts), 1);
  // A variable rate has no unfilled buffer; the disc formats cap the rate.
  VideoFormat variable = video;
  variable.rateControl = 1;
  // Both formats have the same bit rate, so the constant one comes out smaller by its unfilled
  // buffer.
  EXPECT_GT(list->sizeEstimate(0, 20, &variable, nullptr, 6), list->sizeEstimate(0, 20, &video, nullptr, 6));
  VideoFormat fast = video;
  ASSERT_TRUE(fast.setBitRate(20000000));
  // Capped at 2,600,000 bit/s, 20 s are 6,500,000 bytes, or 6,695,000 with 3 % overhead. At the
  // 20,000,000 bit/s asked for they would be 50,000,000.
  EXPECT_LT(list->sizeEstimate(0, 20, &fast, nullptr, media::kModeSvcd), 20 * 2600000 / 8 * 103 / 100);
  // Ten hours at the DVD's rate: beyond 32 bits.
  EditListPtr longList(EditList::Create());
  ASSERT_TRUE(longList->append(Seg(media::EditSegment::kReencode, 36000)));
  // 36,000 s at 750,000 bytes per second are about 27,000,000,000 bytes, while 1 << 34 is
  // 17,179,869,184. A sum kept in 32 bits could not get there.
  EXPECT_GT(longList->sizeEstimate(0, 36000, &video, nullptr, 6), int64_t{1} << 34);
}

}  // namespace
