// Edit lists: one track cut into segments (gaps, overlaps, transitions, rounding to whole
// frames), merges of two tracks, the builders and pass-through tests over clips made by
// ffmpeg, the meters (shares adding up to 1, the placeholder, nested projects, a cycle of
// projects that ends), loading tracks, picking audio streams and track ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "discwright/profile/EditLists.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/profile/ProjectSource.h"
#include "discwright/tests/logic/ClipFixtures.h"

using namespace clip_fixtures;
using namespace media;

namespace {

constexpr double kFrame = 0.04;  // 25 frames a second

// Times are in milliseconds on the timeline, and inMs is where playing starts within the clip. The
// file name needn't exist, since the lists cut from these entries are checked by name and numbers;
// snprintf keeps it within the entry's fixed array and terminates it.
ProjectEntry MakeEntry(const char* file, int startMs, int endMs, int inMs = 0, int kind = kEntryVideo) {
  ProjectEntry e;
  e.kind = kind;
  e.hasAudio = 1;
  e.startMs = startMs;
  e.endMs = endMs;
  e.inMs = inMs;
  std::snprintf(e.file, sizeof e.file, "%s", file);
  return e;
}

// Builds in memory what loadTrack would read from a project, so that the cutting can be tested
// without files.
TrackData MakeTrack(std::vector<ProjectEntry> entries, int type = kTrackMainVideo, int flags = 0) {
  TrackData t;
  t.number = 0;
  t.type = type;
  t.flags = flags;
  t.rate = 25;
  t.entries = std::move(entries);
  // One rate per entry, in the same order. The size is read from t.entries because the parameter
  // was moved from on the line before.
  t.entryRates.assign(t.entries.size(), 25.0);
  t.audioMark = true;
  return t;
}

// Times here are in seconds, unlike the milliseconds of the entries. The kinds are 2 for passed
// through, 1 for a gap and 0 for re-encoded. A null file means the name is not compared, while ""
// demands an empty one.
struct Expected {
  int kind;
  double start, length, in;
  const char* file;
};

// Checks the list for null, then the size, before indexing. A failed ASSERT leaves this helper but
// not the test that called it, which is why each message carries the name of the case.
void ExpectSegments(const EditListData* list, const std::vector<Expected>& expected, const std::string& what) {
  ASSERT_NE(list, nullptr) << what;
  ASSERT_EQ(list->segments.size(), expected.size()) << what;
  // Adds up the lengths actually found, so the segments are checked against each other as well as
  // against the table: each must start where the one before ended.
  double position = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const TimelineSegment& s = list->segments[i];
    const Expected& x = expected[i];
    EXPECT_EQ(s.kind, x.kind) << what << " #" << i;
    EXPECT_NEAR(s.start, x.start, 1e-9) << what << " #" << i;
    EXPECT_NEAR(s.length, x.length, 1e-9) << what << " #" << i;
    EXPECT_NEAR(s.in, x.in, 1e-9) << what << " #" << i;
    if (x.file) {
      EXPECT_EQ(s.file, x.file) << what << " #" << i;
    }
    EXPECT_NEAR(s.start, position, 1e-9) << what << " #" << i << ": segments lie end to end";
    position = s.start + s.length;
  }
}

// Takes the entry by value and returns the changed copy, so it can wrap MakeEntry inside a table
// row. The audio mode has a meaning for audio lists; picture rows leave it at 0.
ProjectEntry With(ProjectEntry e, int transition, int audioMode = 0) {
  e.transition = transition;
  e.audioTransition = audioMode;
  return e;
}

// Each row gives one track and the picture segments expected from it. In the overlap row, clip b
// is placed at 1.4 s but clip a runs to 2 s, so b enters at 2 s with an in-point of 0.6 s and
// keeps its end at 4 s.
TEST(EditLists, OneTrackCutIntoSegments) {
  // A changed volume is enough to make this clip come out re-encoded (kind 0) instead of passed
  // through.
  ProjectEntry reencoded = MakeEntry("a", 0, 2000);
  reencoded.volume = 50;
  ProjectEntry disabled = MakeEntry("x", 2000, 3000);
  disabled.flags = kEntryFlagDisabled;
  // The mark on the clip closes the gap before it: b is placed at 3 s but its segment starts at 2
  // s and lasts 3 s, to the same end, still from in-point 0.
  ProjectEntry joined = MakeEntry("b", 3000, 5000);
  joined.flags = kTransitionInMark;
  struct Case {
    const char* what;
    TrackData track;
    // For a transition the later clip overlaps the earlier one: a covers 0 to 3 s and b 2 to 5 s.
    // That gives a passed through to 2 s, one re-encoded second named after a, then b from 3 s,
    // starting 1 s into the clip because the transition has used that part.
    std::vector<Expected> segments;
  } cases[] = {
      {"a gap between two clips",
       MakeTrack({MakeEntry("a", 0, 2000), MakeEntry("b", 3000, 5000)}),
       {{2, 0, 2, 0, "a"}, {1, 2, 1, 0, ""}, {2, 3, 2, 0, "b"}}},
      {"a gap before the first clip", MakeTrack({MakeEntry("a", 1000, 2000, 480)}), {{1, 0, 1, 0, ""}, {2, 1, 1, 0.48, "a"}}},
      {"an overlap trims the later clip",
       MakeTrack({MakeEntry("a", 0, 2000), MakeEntry("b", 1400, 4000)}),
       {{2, 0, 2, 0, "a"}, {2, 2, 2, 0.6, "b"}}},
      {"a clip within the one before is left out",
       MakeTrack({MakeEntry("a", 0, 4000), MakeEntry("b", 1000, 3000), MakeEntry("c", 4000, 5000)}),
       {{2, 0, 4, 0, "a"}, {2, 4, 1, 0, "c"}}},
      {"ends round to whole frames (down)", MakeTrack({MakeEntry("a", 0, 1013)}), {{2, 0, 1.0, 0, "a"}}},
      {"ends round to whole frames (up)", MakeTrack({MakeEntry("a", 0, 1030)}), {{2, 0, 1.04, 0, "a"}}},
      {"in-points round too", MakeTrack({MakeEntry("a", 0, 1000, 1013)}), {{2, 0, 1.0, 1.0, "a"}}},
      {"an empty clip is one frame", MakeTrack({MakeEntry("a", 0, 0)}), {{2, 0, kFrame, 0, "a"}}},
      {"a transition is re-encoded, the next clip continues after it",
       MakeTrack({With(MakeEntry("a", 0, 3000), 1), MakeEntry("b", 2000, 5000)}),
       {{2, 0, 2, 0, "a"}, {0, 2, 1, 2, "a"}, {2, 3, 2, 1, "b"}}},
      {"the re-encode query", MakeTrack({reencoded}), {{0, 0, 2, 0, "a"}}},
      {"disabled clips and sound clips take no part in the picture",
       MakeTrack({MakeEntry("a", 0, 2000), disabled, MakeEntry("s", 2000, 3000, 0, kEntrySound)}),
       {{2, 0, 2, 0, "a"}}},
      {"the track's lead-in closes a later gap",
       MakeTrack({MakeEntry("a", 0, 2000), MakeEntry("b", 3000, 5000)}, kTrackMainVideo, kLeadInMark),
       {{2, 0, 2, 0, "a"}, {2, 2, 3, 0, "b"}}},
      {"so does a clip entered by a transition",
       MakeTrack({MakeEntry("a", 0, 2000), joined}),
       {{2, 0, 2, 0, "a"}, {2, 2, 3, 0, "b"}}},
      {"a lead-in is void when the track does not start at 0",
       MakeTrack({MakeEntry("a", 1000, 2000), MakeEntry("b", 3000, 5000)}, kTrackMainVideo, kLeadInMark),
       {{1, 0, 1, 0, ""}, {2, 1, 1, 0, "a"}, {1, 2, 1, 0, ""}, {2, 3, 2, 0, "b"}}},
  };
  for (const Case& c : cases) {
    // The last argument chooses between picture and sound; false asks for the picture list.
    EditListDataPtr list = trackEditList(c.track, kFrame, false);
    ExpectSegments(list.get(), c.segments, c.what);
  }
  // Nothing left: no list.
  EXPECT_EQ(trackEditList(MakeTrack({disabled}), kFrame, false), nullptr);
  // A track without entries gives a null pointer, not an empty list, so callers have to test for
  // it.
  EXPECT_EQ(trackEditList(MakeTrack({}), kFrame, false), nullptr);
}

// The same two overlapping clips are cut once for each audio mode, and only the second between 2
// and 3 s differs. In mode 3 its 25 frames are split into 13 of a (0.52 s) and 12 of b (0.48 s); b
// then starts at its in-point of 0.32 s plus the 0.52 s already gone by, which is 0.84 s.
TEST(EditLists, AudioTransitions) {
  // Mode 4 would normally pass this clip's own sound through the transition. The separate sound
  // file overrides that, and both the clip and its transition are expected as re-encoded.
  ProjectEntry separate = With(MakeEntry("a", 0, 3000), 1, 4);
  separate.separateAudio = 1;
  struct Case {
    int mode;
    std::vector<Expected> transition;  // the segments between the two clips' own
  } cases[] = {
      {1, {{1, 2, 1, 2, nullptr}}},                                // silence
      {4, {{2, 2, 1, 2, "a"}}},                                    // this clip's sound
      {5, {{2, 2, 1, 0.32, "b"}}},                                 // the next one's, from its in-point
      {3, {{2, 2, 0.52, 2, "a"}, {2, 2.52, 0.48, 0.84, "b"}}},    // 13 frames, then 12
      {0, {{0, 2, 1, 2, "a"}}},                                    // mixed: re-encoded
  };
  for (const Case& c : cases) {
    TrackData track = MakeTrack({With(MakeEntry("a", 0, 3000), 1, c.mode), MakeEntry("b", 2000, 5000, 320)});
    // The outer segments are the same in each mode: a up to the transition, and b after it from
    // 1.32 s, its in-point of 0.32 s plus the second spent in the transition.
    std::vector<Expected> expected = {{2, 0, 2, 0, "a"}};
    expected.insert(expected.end(), c.transition.begin(), c.transition.end());
    expected.push_back({2, 3, 2, 1.32, "b"});
    EditListDataPtr list = trackEditList(track, kFrame, true);
    ExpectSegments(list.get(), expected, "audio transition mode " + std::to_string(c.mode));
  }
  // Sound kept in another file: re-encoded, the transition too.
  EditListDataPtr list = trackEditList(MakeTrack({separate, MakeEntry("b", 2000, 5000)}), kFrame, true);
  ExpectSegments(list.get(), {{0, 0, 2, 0, "a"}, {0, 2, 1, 2, "a"}, {2, 3, 2, 1, "b"}}, "separate audio");
  // Pictures carry no sound: they take no part in an audio list.
  list = trackEditList(MakeTrack({MakeEntry("p", 0, 1000, 0, kEntryPicture), MakeEntry("a", 1000, 2000)}), kFrame, true);
  // The picture's second is not dropped but becomes a gap, so the clip after it keeps its place at
  // 1 s.
  ExpectSegments(list.get(), {{1, 0, 1, 0, ""}, {2, 1, 1, 0, "a"}}, "a picture");
}

// Builds a list directly, without a track. The start given in a row isn't copied, so the rows can
// leave it at 0; order and lengths place the segments.
EditListData List(std::vector<Expected> segments) {
  EditListData list;
  list.frameLength = kFrame;
  for (const Expected& x : segments) {
    TimelineSegment s;
    s.kind = x.kind;
    s.length = x.length;
    s.in = x.in;
    // A null name is turned into an empty one, because a std::string must not be made from a null
    // pointer.
    s.file = x.file ? x.file : "";
    list.append(s);
  }
  return list;
}

// Each row merges two lists and names the result by hand. In the second row b is longer and leads:
// it is passed through over a's gap (0 to 1 s), re-encoded while both play (1 to 2 s), and passed
// through again once a has ended.
TEST(EditLists, MergesOfTwoTracks) {
  struct Case {
    const char* what;
    EditListData a, b;
    std::vector<Expected> merged;
  } cases[] = {
      {"sound on one track only is passed through; on both it is re-encoded",
       List({{2, 0, 4, 0, "a"}}),
       List({{1, 0, 2, 0, ""}, {2, 0, 2, 0, "b"}}),
       {{2, 0, 2, 0, "a"}, {0, 2, 2, 2, "a"}}},
      {"the longer list leads; the other's clip over its gap is passed through",
       List({{1, 0, 1, 0, ""}, {2, 0, 1, 0, "a"}}),
       List({{2, 0, 3, 0, "b"}}),
       {{2, 0, 1, 0, "b"}, {0, 1, 1, 1, "b"}, {2, 2, 1, 2, "b"}}},
      {"gaps on both sides are filled (no gap in a merged list)",
       List({{1, 0, 2, 0, ""}}),
       List({{1, 0, 1, 0, ""}, {2, 0, 1, 5, "b"}}),
       {{0, 0, 1, 0, ""}, {2, 1, 1, 5, "b"}}},
      {"boundaries round to whole frames",
       List({{2, 0, 2, 0, "a"}}),
       List({{1, 0, 1.013, 0, ""}, {2, 0, 0.987, 0, "b"}}),
       {{2, 0, 1.0, 0, "a"}, {0, 1.0, 1.0, 1.0, "a"}}},
  };
  for (const Case& c : cases) {
    EditListDataPtr merged = mergeEditLists(c.a, c.b, kFrame, true, nullptr, nullptr);
    ExpectSegments(merged.get(), c.merged, c.what);
    // A gap in both lists becomes a re-encoded segment without a file, so whoever reads a merged
    // list meets kinds 0 and 2 alone.
    for (const TimelineSegment& s : merged->segments) EXPECT_NE(s.kind, Segment::kGap) << c.what;
    // The result is as long as the longer input: the shorter list simply takes no part after its
    // end.
    EXPECT_NEAR(merged->totalLength(), std::max(c.a.totalLength(), c.b.totalLength()), 1e-9) << c.what;
  }
}

// ---- over clips

VideoFormat ClipVideo(const char* clip) {
  // Analyses a clip given directly instead of a project; 0 means success. EXPECT is used because
  // ASSERT can't be used in a function that returns a value.
  MediaProfile p;
  EXPECT_EQ(analyseProject(p, Clip(clip).c_str()), 0) << clip;
  return p.video;
}

// The sound counterpart of ClipVideo: the result serves as a target format that the clip itself is
// known to fit.
AudioFormat ClipAudio(const char* clip) {
  MediaProfile p;
  EXPECT_EQ(analyseProject(p, Clip(clip).c_str()), 0) << clip;
  return p.audio;
}

// The values of a meter are shares of the title, so the tests expect this sum to be 1 whatever the
// number of segments.
double Sum(const std::vector<Segment>& meter) {
  double sum = 0;
  for (const Segment& s : meter) sum += s.value;
  return sum;
}

// Goes from single clips to whole titles: first the test whether a clip fits a target, then the
// edit list and meter built on that answer, then the meter a profile keeps. The targets are made
// from a clip's own format, with one or two properties changed to break the fit.
TEST(EditLists, PassThroughTestsAndVideoMeters) {
  const VideoFormat pal6 = ClipVideo("pal6m.mpg");
  VideoFormat lower = pal6;
  lower.bitRate = 5000000;
  VideoFormat ntsc = pal6;
  ntsc.frameRate = kNtscRate;
  ntsc.height = 480;
  // The rows point at the formats declared above instead of copying them, so those must outlive
  // the loop.
  struct Fit {
    const char* clip;
    const VideoFormat* target;
    bool fits;
  } fits[] = {
      {"pal6m.mpg", &pal6, true},   // the target's own format
      {"pal8m.mpg", &pal6, false},  // a higher bit rate than the target's
      {"pal6m.mpg", &lower, false},
      {"pal6m.mpg", &ntsc, false},  // another frame size and rate
      {"other.avi", &pal6, false},  // not MPEG
      {"sound.ac3", &pal6, false},  // no picture
  };
  for (const Fit& f : fits) EXPECT_EQ(videoClipFits(Clip(f.clip).c_str(), *f.target, 0), f.fits) << f.clip;

  // One fitting clip: one pass-through segment, a meter of one passed-through share.
  const std::string one = WriteProject("meter1.rsp", {{0, 1, 0, 1}}, {{0, 1, "pal6m.mpg", 0, 1000}});
  EditListDataPtr list = videoEditListData(one.c_str(), pal6);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->segments.size(), 1u);
  EXPECT_EQ(list->segments[0].kind, Segment::kPassThrough);
  // Passed by pointer because the meter may write to it: a duration shorter than the edit list is
  // raised to the list's length.
  double duration = 1.0;
  std::vector<Segment> meter = meterSegmentsVideo(one.c_str(), pal6, &duration);
  ASSERT_EQ(meter.size(), 1u);
  EXPECT_DOUBLE_EQ(meter[0].value, 1.0);
  // The meter has its own coding: 1 is passed through and 0 is the rest, where an edit list uses 2
  // for passed through.
  EXPECT_EQ(meter[0].kind, 1);
  // The same clip against a lower bit rate: re-encoded.
  meter = meterSegmentsVideo(one.c_str(), lower, &duration);
  ASSERT_EQ(meter.size(), 1u);
  EXPECT_EQ(meter[0].kind, 0);

  // A clip that fits, a gap, a clip that does not, and a title longer than its clips: the
  // shares add up to 1.
  const std::string mixed = WriteProject("meter3.rsp", {{0, 1, 0, 2}},
                                         {{0, 1, "pal6m.mpg", 0, 1000}, {0, 1, "pal8m.mpg", 2000, 3000}});
  // The clips end at 3 s, so a title of 4 s has an uncovered last second. Fitting clip, gap, other
  // clip and tail take one second each, hence four shares of 0.25, and only the first counts as
  // passed through.
  duration = 4.0;
  meter = meterSegmentsVideo(mixed.c_str(), pal6, &duration);
  ASSERT_EQ(meter.size(), 4u);
  const double expectedShares[4] = {0.25, 0.25, 0.25, 0.25};
  const int expectedKinds[4] = {1, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(meter[i].value, expectedShares[i], 1e-9) << i;
    EXPECT_EQ(meter[i].kind, expectedKinds[i]) << i;
  }
  EXPECT_NEAR(Sum(meter), 1.0, 1e-9);
  // A shorter duration grows to the list's length.
  duration = 1.0;
  // The same project with too short a duration: it must come back as 3.0, the end of the last
  // clip, and the shares are then measured against that.
  meter = meterSegmentsVideo(mixed.c_str(), pal6, &duration);
  EXPECT_DOUBLE_EQ(duration, 3.0);
  EXPECT_NEAR(Sum(meter), 1.0, 1e-9);

  // The profile keeps its meter; with a group-of-pictures override it is the placeholder.
  MediaProfile p;
  // Analysing the project fills the profile's own meter, so segmentsVideo can be read without a
  // separate computation.
  ASSERT_EQ(analyseProject(p, mixed.c_str()), 0);
  int32_t count = 0;
  const Segment* kept = p.segmentsVideo(&count);
  ASSERT_GT(count, 0);
  ASSERT_NE(kept, nullptr);
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += kept[i].value;
  EXPECT_NEAR(sum, 1.0, 1e-9);
  // An override of the group of pictures rules out passing video through, although the first clip
  // would otherwise fit.
  EXPECT_TRUE(p.setGop(12, 2));
  // The pointer and the count are both taken again from this call, as the meter behind the earlier
  // pointer is being replaced. The placeholder is two segments of kind 0 with the shares 0 and 1.
  kept = p.recomputeSegmentsVideo(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(kept[0].value, 0.0);
  EXPECT_EQ(kept[0].kind, 0);
  EXPECT_EQ(kept[1].value, 1.0);
  EXPECT_EQ(kept[1].kind, 0);
}

// Covers the sound side: which clips fit, how two tracks of one project merge, and how a profile
// sums that up. The expected cut lies on the grid of audio frames, not of video frames.
TEST(EditLists, TwoAudioTracks) {
  const AudioFormat mp2 = ClipAudio("pal6m.mpg");
  EXPECT_TRUE(audioClipFits(Clip("pal6m.mpg").c_str(), mp2, 0));
  EXPECT_FALSE(audioClipFits(Clip("sound.ac3").c_str(), mp2, 0));
  EXPECT_FALSE(audioClipFits(Clip("tone16.wav").c_str(), mp2, 0)) << "not MPEG";

  // The clip's own sound for a second, another sound over its second half.
  const std::string path =
      WriteProject("twotracks.rsp", {{0, 1, 0, 1}, {1, 3, 0, 1}},
                   {{0, 1, "pal6m.mpg", 0, 1000, "HasAudio=1\r\n"}, {1, 3, "pal6m.mpg", 500, 1000}});
  // The first half second has sound on one track and can be passed through; from there on both
  // tracks play and must be mixed, hence one segment of each kind.
  EditListDataPtr list = audioEditListData(path.c_str(), mp2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->segments.size(), 2u);
  // An MPEG audio frame of 1152 samples lasts 0.024 s at 48000 Hz. The cut at 0.5 s is 20.83
  // frames, so it is expected after 21 frames, at 0.504 s.
  const double frame = 1152.0 / 48000.0;
  EXPECT_EQ(list->segments[0].kind, Segment::kPassThrough);
  EXPECT_NEAR(list->segments[0].length, std::floor(0.5 / frame + 0.5) * frame, 1e-9);
  EXPECT_EQ(list->segments[1].kind, Segment::kReencode);
  EXPECT_TRUE(list->mix) << "setting 525 is on by default";
  double duration = 1.0;
  // The meter's first share must be the passed-through one and the next the mixed one. The number
  // of shares is bounded only from below.
  std::vector<Segment> meter = meterSegmentsAudio(path.c_str(), mp2, &duration);
  EXPECT_NEAR(Sum(meter), 1.0, 1e-9);
  ASSERT_GE(meter.size(), 2u);
  EXPECT_EQ(meter[0].kind, 1);
  EXPECT_EQ(meter[1].kind, 0);

  // One re-encoded stretch is enough for the answer to be no; the clip analysed on its own gives
  // yes.
  MediaProfile p;
  ASSERT_EQ(analyseProject(p, path.c_str()), 0);
  EXPECT_FALSE(p.allAudioPassedThrough());
  MediaProfile single;
  ASSERT_EQ(analyseProject(single, Clip("pal6m.mpg").c_str()), 0);
  EXPECT_TRUE(single.allAudioPassedThrough());
}

// Nested projects are followed down to their clips, so a project can be passed through where the
// clips inside it fit. The second half makes sure that such a walk ends when projects contain each
// other.
TEST(EditLists, NestedProjectsAndACycleThatEnds) {
  const VideoFormat pal6 = ClipVideo("pal6m.mpg");
  const std::string inner = WriteProject("inner.rsp", {{0, 1, 0, 1}}, {{0, 1, "pal6m.mpg", 0, 1000, "HasAudio=1\r\n"}});
  // Half of the nested title, then a clip that is re-encoded.
  const std::string outer = WriteProject(
      "outer.rsp", {{0, 1, 0, 2}},
      {{0, 1, "project:inner.rsp", 0, 480, "In=480\r\nHasAudio=1\r\n"}, {0, 1, "pal8m.mpg", 480, 1480}});
  // The first entry shows the inner project from 480 ms on, for 480 ms. That is a passed-through
  // segment of 12 frames, and the clip with the higher bit rate follows as a re-encoded one.
  EditListDataPtr list = videoEditListData(outer.c_str(), pal6);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->segments.size(), 2u);
  EXPECT_EQ(list->segments[0].kind, Segment::kPassThrough);
  // The segment is marked as nested, since its file is a project and not a clip that could be read
  // directly.
  EXPECT_TRUE(list->segments[0].nested);
  EXPECT_EQ(list->segments[1].kind, Segment::kReencode);
  // The title is 0.48 s of nested project and 1 s of clip, so the first share is 0.48 / 1.48,
  // about 0.324.
  double duration = 1.48;
  std::vector<Segment> meter = meterSegmentsVideo(outer.c_str(), pal6, &duration);
  EXPECT_NEAR(Sum(meter), 1.0, 1e-9);
  ASSERT_GE(meter.size(), 2u);
  EXPECT_EQ(meter.front().kind, 1);
  EXPECT_NEAR(meter.front().value, 0.48 / 1.48, 1e-9);
  EXPECT_EQ(meter.back().kind, 0);

  // A project made of a nested project alone analyses by the nested one's formats.
  const std::string only =
      WriteProject("onlynested.rsp", {{0, 1, 0, 1}}, {{0, 1, "project:inner.rsp", 0, 1000, "HasAudio=1\r\n"}});
  // The outer project names no clip itself, so the size of 720 by 576 and both streams must have
  // come from inside the nested one.
  MediaProfile q;
  ASSERT_EQ(analyseProject(q, only.c_str()), 0);
  EXPECT_EQ(q.video.width, 720);
  EXPECT_EQ(q.video.height, 576);
  EXPECT_EQ(q.videoStreamCount, 1);
  EXPECT_EQ(q.audioStreamCount, 1);

  // a.rsp holds b.rsp, which holds a.rsp: every walk ends, and finds nothing to write.
  WriteProject("cycle_a.rsp", {{0, 1, 0, 1}}, {{0, 1, "project:cycle_b.rsp", 0, 1000}});
  const std::string b = WriteProject("cycle_b.rsp", {{0, 1, 0, 2}},
                                     {{0, 1, "pal6m.mpg", 0, 1000}, {0, 1, "project:cycle_a.rsp", 1000, 2000}});
  const std::string a = ProjectPath("cycle_a.rsp");
  // The cycle is entered from both sides. The second project also holds a clip that fits, but an
  // entry leading back into the cycle leaves the whole project without a list.
  for (const std::string& path : {a, b}) {
    EXPECT_EQ(videoEditListData(path.c_str(), pal6), nullptr) << path;
    // Set again in each pass, because the meter call may change it.
    duration = 2.0;
    EXPECT_TRUE(meterSegmentsVideo(path.c_str(), pal6, &duration).empty()) << path;
    MediaProfile p;
    // The analysis reports the cycle with 1, where the successful analyses in these tests return
    // 0.
    EXPECT_EQ(analyseProject(p, path.c_str()), 1) << path;
    EXPECT_FALSE(videoClipFits(path.c_str(), pal6, 0)) << path;
  }
  // A project naming itself.
  const std::string self = WriteProject("self.rsp", {{0, 1, 0, 1}}, {{0, 1, "project:self.rsp", 0, 1000}});
  // The shortest cycle: the project meets itself at the first step down and must be refused in the
  // same way.
  EXPECT_EQ(videoEditListData(self.c_str(), pal6), nullptr);
}

// The chain of nested projects keys a project by the spelling the media library's reader
// gives it, so that a cycle is seen whichever way a project names the next.
TEST(ChainPath, OneSpellingPerProjectAsTheLibrarySpellsIt) {
  // Paths with a drive letter are put in lower case with backslashes, so two spellings of one
  // Windows file give the same key. Paths with a leading slash keep their case.
  const struct {
    const char* path;
    const char* chain;
  } cases[] = {
      {"/p/./sub/../a.rsp", "/p/a.rsp"},
      {"/p//a.rsp", "/p/a.rsp"},
      {"/../p/a.rsp", "/p/a.rsp"},  // nothing above the root
      {"C:\\P\\Sub\\..\\A.rsp", "c:\\p\\a.rsp"},
      {"C:/P/A.rsp", "c:\\p\\a.rsp"},
      {"sub/../../a.rsp", "../a.rsp"},  // a relative path keeps what it climbs out of
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chainPath(c.path), c.chain) << c.path;
    // Beside the written expectation, the result is compared with the library's own function. If
    // the two ever drifted apart, one project could appear under two keys and a cycle would go
    // unnoticed.
    EXPECT_EQ(chainPath(c.path), LexicalPath(c.path, std::string())) << c.path;
  }
}

// Each row writes a small project and loads one track from it. In the track rows the third number
// holds the flags: 4 switches a track off, and 16 mutes it, which empties an audio track but
// leaves the clips of a main video track in place, marked as muted.
TEST(EditLists, LoadingTracks) {
  struct Case {
    const char* what;
    std::vector<Track> tracks;
    std::vector<Entry> entries;
    // The track to load and the number that loadTrack must return, which is the count of clips it
    // took, not the count written in the header.
    int n;
    int clips;
    bool mutedEntries;
  } cases[] = {
      {"a main video track", {{0, 1, 0, 2}}, {{0, 1, "pal6m.mpg", 0, 1000}, {0, 2, "pal8m.mpg", 1000, 2000}}, 0, 2, false},
      {"the clip count bounds the clips", {{0, 1, 0, 1}}, {{0, 1, "pal6m.mpg", 0, 1000}, {0, 1, "pal8m.mpg", 1000, 2000}}, 0, 1, false},
      {"a switched-off track", {{0, 1, 4, 1}}, {{0, 1, "pal6m.mpg", 0, 1000}}, 0, 0, false},
      {"a muted audio track", {{1, 3, 16, 1}}, {{1, 3, "sound.ac3", 0, 1000}}, 1, 0, false},
      {"a muted main video track keeps its clips, muted", {{0, 1, 16, 1}}, {{0, 1, "pal6m.mpg", 0, 1000}}, 0, 1, true},
      {"a missing clip is passed over", {{0, 1, 0, 2}}, {{0, 1, "gone.mpg", 0, 1000}, {0, 1, "pal6m.mpg", 1000, 2000}}, 0, 1, false},
      {"kinds the track type does not take", {{2, 2, 0, 2}}, {{2, 1, "pal6m.mpg", 0, 1000}, {2, 3, "sound.ac3", 0, 1000}}, 2, 1, false},
      {"no header", {}, {{0, 1, "pal6m.mpg", 0, 1000}}, 0, 0, false},
      {"a clip count of 0", {{0, 1, 0, 0}}, {{0, 1, "pal6m.mpg", 0, 1000}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The file is overwritten by each row, so it must be loaded before the next row is written.
    const std::string path = WriteProject("load.rsp", c.tracks, c.entries);
    TrackData track;
    EXPECT_EQ(loadTrack(&track, path.c_str(), c.n), c.clips) << c.what;
    // With no clip loaded there is no track to look at, and the checks below would not apply.
    if (c.clips == 0) continue;
    EXPECT_EQ(track.number, c.n) << c.what;
    EXPECT_DOUBLE_EQ(track.rate, 25.0) << c.what;
    EXPECT_TRUE(track.passesCheck()) << c.what;
    for (const ProjectEntry& e : track.entries) EXPECT_EQ(e.muted(), c.mutedEntries) << c.what;
  }
  // The project rate snaps to 30000/1001 and 25 only; a clip on the main track keeps its own.
  const std::string ntsc = WriteProject("rate.rsp", {{0, 1, 0, 1}, {1, 3, 0, 1}},
                                        {{0, 1, "pal6m.mpg", 0, 1000}, {1, 3, "sound.ac3", 0, 1000}}, 29970);
  // The project is written with a rate of 29970, which is read as 29.97 and snapped to exactly
  // 30000/1001. That is why the rates below are compared with EXPECT_EQ and not within a
  // tolerance.
  TrackData main, sound;
  ASSERT_EQ(loadTrack(&main, ntsc.c_str(), 0), 1);
  ASSERT_EQ(loadTrack(&sound, ntsc.c_str(), 1), 1);
  EXPECT_EQ(main.rate, kNtscRate);
  // The clip on the main track keeps its own 25 frames a second, while the sound clip has no rate
  // of its own in this project and takes the project's.
  EXPECT_EQ(main.entryRates[0], 25.0);
  EXPECT_EQ(sound.entryRates[0], kNtscRate);
  EXPECT_TRUE(sound.audioMark);
  EXPECT_FALSE(main.audioMark) << "the clip's sound is not taken";
  const std::string film = WriteProject("film.rsp", {{1, 3, 0, 1}}, {{1, 3, "sound.ac3", 0, 1000}}, 23976);
  // A film rate isn't snapped: 23976 stays 23.976 and does not become 24000/1001.
  ASSERT_EQ(loadTrack(&sound, film.c_str(), 1), 1);
  EXPECT_DOUBLE_EQ(sound.rate, 23.976);
}

// The sound track holds an ordinary clip, an excluded one and one with the disabled flag. They end
// at 3, 5 and 6 s, so the end that is reported shows which of them was counted.
TEST(EditLists, TrackEndsAndProjectLength) {
  const std::string path = WriteProject(
      "ends.rsp", {{0, 1, 0, 1}, {1, 3, 0, 3}},
      {{0, 1, "pal6m.mpg", 0, 2000},
       {1, 3, "sound.ac3", 0, 3000},
       {1, 3, "sound.ac3", 3000, 5000, "Exclude=1\r\n"},
       {1, 3, "sound.ac3", 5000, 6000, "Flags=4\r\n"}});
  TrackData video, sound;
  ASSERT_EQ(loadTrack(&video, path.c_str(), 0), 1);
  // The excluded clip is loaded, since the count is 2; it is left out later, when the end of the
  // track is worked out.
  ASSERT_EQ(loadTrack(&sound, path.c_str(), 1), 2) << "the disabled clip is not loaded";
  EXPECT_DOUBLE_EQ(trackEnd(video), 2.0);
  EXPECT_DOUBLE_EQ(trackEnd(sound), 3.0) << "an excluded sound clip does not count";
  // The length of a project is its longest track: 3 s of sound against 2 s of picture.
  EXPECT_DOUBLE_EQ(projectLength(path.c_str()), 3.0);
  EXPECT_DOUBLE_EQ(trackEnd(TrackData()), 0.0);
  // A project that can't be read has a length of 0, the same answer as for a track without clips.
  EXPECT_DOUBLE_EQ(projectLength(ProjectPath("absent.rsp").c_str()), 0.0);
}

// Picks a further audio stream of the clips on a track. The return value is the number of the
// stream picked, or 0 when there is nothing to pick.
TEST(EditLists, PickingAudioStreams) {
  const std::string path = WriteProject("pick.rsp", {{0, 1, 0, 2}},
                                        {{0, 1, "pal2audio.mpg", 0, 1000, "HasAudio=1\r\n"},
                                         {0, 1, "pal6m.mpg", 1000, 2000, "HasAudio=1\r\n"}});
  TrackData track;
  ASSERT_EQ(loadTrack(&track, path.c_str(), 0), 2);
  AudioFormat format;
  EXPECT_EQ(pickAudioStream(track, 1, &format), 0) << "stream 1 is the main audio";
  EXPECT_EQ(pickAudioStream(track, 3, &format), 0) << "no clip has three";
  // Picking writes the chosen stream into the entries, so it is done on a copy and the loaded
  // track stays as it was read.
  TrackData copy = track;
  ASSERT_EQ(pickAudioStream(copy, 2, &format), 2);
  // Id 0xC1 belongs to the second MPEG audio stream, the first being 0xC0, so the format must
  // describe the stream picked and not the main one.
  EXPECT_EQ(format.streamId, 0xC1);
  EXPECT_EQ(format.sampleRate, 48000);
  EXPECT_EQ(copy.entries[0].audioStream, 2) << "the clip plays its second stream";

  // The second stream as its own edit list, in a format a writer takes.
  AudioFormat extra;
  // The function fills in the format as well as returning the list, so the sound is measured
  // against its own format and the first segment can be passed through.
  EditListDataPtr list = extraAudioEditListData(path.c_str(), 2, &extra, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(extra.sampleRate, 48000);
  EXPECT_TRUE(extra.valid());
  EXPECT_EQ(list->segments.front().kind, Segment::kPassThrough);
  // The tolerance leaves room for whole audio frames: with frames of 0.024 s, 2 s is 83.3 of them,
  // so the list can't be expected to end at exactly 2.0.
  EXPECT_NEAR(list->totalLength(), 2.0, 0.05);
  // Asking for stream 1 gives no list, in line with the pick above that returns 0 for the main
  // audio.
  EXPECT_EQ(extraAudioEditListData(path.c_str(), 1, &extra, true), nullptr);
}

}  // namespace
