// Project analysis over projects written here and clips made by ffmpeg: frame-rate
// snapping, ranges, the merge of equal video formats, stream modes, muted tracks, the PCM
// rule, single sources, extra audio streams; and the header readers on hostile texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "discwright/host/MediaReader.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/profile/ProjectText.h"
#include "discwright/tests/logic/ClipFixtures.h"

using namespace clip_fixtures;
using namespace media;

namespace {

// A main video track (0) and an audio track (1), each with one clip.
std::string OneClip(const std::string& name, const std::string& clip, int endMs = 1000, int frameRate = 25000,
                    const std::string& format = "RateOption=0\r\n") {
  // Track braces read number, type, flags and clip count; entry braces read track number, type,
  // clip, start and end in milliseconds, then further lines for that entry. The tables below use
  // the same order.
  return WriteProject(name, {{0, 1, 0, 1}}, {{0, 1, clip, 0, endMs, "HasAudio=1\r\n"}}, frameRate, format);
}

// The stored rate is in thousandths of a frame per second, and the option outlasts the analysis
// where the rate comes out as 30000/1001. The table brackets the tolerance: 29.971 lies about
// 0.00097 from 30000/1001 and snaps, while 29.960 lies about 0.01003 away and stays as it is.
TEST(ProjectAnalysis, FrameRatesSnapAndKeepTheirOption) {
  struct Case {
    int stored;
    int option;
    double rate;
    int expectedOption;
  } cases[] = {
      {29970, 1, 30000.0 / 1001.0, 1},  // 29.97 becomes exact and keeps its option
      {29971, 2, 30000.0 / 1001.0, 2},  // within ε
      {59940, 1, 60000.0 / 1001.0, 0},  // snaps, but the option is for 30000/1001 only
      {23976, 1, 24000.0 / 1001.0, 0},
      {24000, 1, 24.0, 0},              // 24 stays 24
      {25000, 1, 25.0, 0},
      {29960, 1, 29.96, 0},             // beyond ε: as computed
      {0, 1, 30000.0 / 1001.0, 1},      // no rate: the default rate
  };
  for (const Case& c : cases) {
    // Each case rewrites the same file name, so an analysis that remembered results by path would
    // return the previous row's rate.
    const std::string path = OneClip("rate.rsp", "pal6m.mpg", 1000, c.stored,
                                     "RateOption=" + std::to_string(c.option) + "\r\n");
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << c.stored;
    // The comparison is exact on purpose. A snapped rate must be the quotient itself, because a
    // decimal such as 29.97 would drift from it over a long title.
    EXPECT_EQ(p.sourceFrameRate, c.rate) << c.stored;
    EXPECT_EQ(p.rateOption, c.expectedOption) << c.stored;
    // The option is held both in the profile and in its video format, and the two must agree after
    // the analysis.
    EXPECT_EQ(p.video.rateOption, c.expectedOption) << c.stored;
  }
}

// Range numbers count milliseconds from 1, so 2000 means 1.999 s. A start of 0 would come out at
// -1 ms and is held at 0, while its end still becomes 4.999. A range that can't be used leaves
// both marks at 0 but doesn't fail the analysis, which still returns 0.
TEST(ProjectAnalysis, MarkedRanges) {
  struct Case {
    const char* range;
    double start, end;
  } cases[] = {
      {"2000 7000", 1.999, 6.999},  // (number − 1) ms
      {"3000 3000", 0, 0},          // equal: no marks
      {"0 5000", 0, 4.999},         // below the offset: 0
      {"7000 2000", 0, 0},          // inverted
      {"2000", 0, 0},               // one number
      {"2000 7000 9000", 0, 0},     // three
      {"abc def", 0, 0},
  };
  for (const Case& c : cases) {
    // The clip runs for 9000 ms, past the largest usable mark of 7000, so the length of the title
    // has no part in these results.
    const std::string path =
        OneClip("range.rsp", "pal6m.mpg", 9000, 25000, std::string("RateOption=0\r\nRange=") + c.range + "\r\n");
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << c.range;
    EXPECT_NEAR(p.markStart, c.start, 1e-9) << c.range;
    EXPECT_NEAR(p.markEnd, c.end, 1e-9) << c.range;
  }
}

// The two orders rule out simpler rules. Taking the longest clip's rate would give 6M in the
// second row, and weighting the first row by time would give about 7.33M, but both rows expect 8M.
TEST(ProjectAnalysis, EqualVideoFormatsMergeAtTheHigherBitRate) {
  struct Case {
    const char* first;
    int firstMs;
    const char* second;
    int secondMs;
  } cases[] = {
      {"pal6m.mpg", 10000, "pal8m.mpg", 20000},  // 10 s at 6M, 20 s at 8M
      {"pal8m.mpg", 10000, "pal6m.mpg", 20000},  // the longer one at the lower rate
  };
  for (const Case& c : cases) {
    // The second entry starts where the first ends, so the title has no gap and lasts 10 + 20 = 30
    // s.
    const std::string path =
        WriteProject("merge.rsp", {{0, 1, 0, 2}},
                     {{0, 1, c.first, 0, c.firstMs, "HasAudio=1\r\n"},
                      {0, 1, c.second, c.firstMs, c.firstMs + c.secondMs, "HasAudio=1\r\n"}});
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0);
    EXPECT_EQ(p.video.bitRate, 8000000) << c.first;
    EXPECT_EQ(p.video.width, 720);
    EXPECT_EQ(p.video.height, 576);
    EXPECT_DOUBLE_EQ(p.duration, 30.0);
    EXPECT_DOUBLE_EQ(p.video.duration, 30.0);
    // Streams are counted by clip, not by merged format, so the two clips still count as two
    // although one video format is left.
    EXPECT_EQ(p.videoStreamCount, 2);
    EXPECT_EQ(p.audioStreamCount, 2);
    EXPECT_EQ(p.singleSource, 0) << "two clips are not one file";
  }
}

// The mode follows from what the tracks hold together. AC-3 alone and 16-bit PCM alone have modes
// of their own, while Layer III alone falls under the general audio mode. The same VCD-style clip
// gives kModeMpeg1System when used once and kModeVcd when used twice, so the clip count matters as
// well as the format. In the last row the entry for pal6m.mpg has no HasAudio line, so its own
// sound isn't counted and AC-3 is the one audio stream.
TEST(ProjectAnalysis, StreamModes) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<Track> tracks;
    int mode;
    int videoStreams, audioStreams;
    int formatCode;
  } cases[] = {
      {"MPEG-2 video only", {{0, 1, "ntsc.m2v", 0, 1000}}, {{0, 1, 0, 1}}, kModeMpeg2Video, 1, 0, 1},
      {"AC-3 only", {{3, 3, "sound.ac3", 0, 1000}}, {{3, 3, 0, 1}}, kModeAc3Only, 0, 1, kFormatAc3},
      {"16-bit PCM only", {{3, 3, "tone16.wav", 0, 1000}}, {{3, 3, 0, 1}}, kModeLpcmOnly, 0, 1, kFormatLpcm},
      {"Layer III only", {{3, 3, "sound.mp3", 0, 1000}}, {{3, 3, 0, 1}}, kModeAudioOnly, 0, 1, kFormatMpegAudio},
      {"DVD-style program stream", {{0, 1, "pal6m.mpg", 0, 1000, "HasAudio=1\r\n"}}, {{0, 1, 0, 1}},
       kModeMpeg2Program, 1, 1, kFormatMpegAudio},
      // One file: the mode its reader states stays.
      {"one VCD-style file", {{0, 1, "vcd.mpg", 0, 1000, "HasAudio=1\r\n"}}, {{0, 1, 0, 1}}, kModeMpeg1System, 1, 1,
       kFormatMpegAudio},
      // Two clips: the disc mode, as its validator accepts the title.
      {"two VCD-style clips",
       {{0, 1, "vcd.mpg", 0, 1000, "HasAudio=1\r\n"}, {0, 1, "vcd.mpg", 1000, 2000, "HasAudio=1\r\n"}},
       {{0, 1, 0, 2}},
       kModeVcd, 2, 2, kFormatMpegAudio},
      {"video with AC-3 beside it",
       {{0, 1, "pal6m.mpg", 0, 1000}, {3, 3, "sound.ac3", 0, 1000}},
       {{0, 1, 0, 1}, {3, 3, 0, 1}},
       kModeMpeg2Program, 1, 1, kFormatAc3},
  };
  for (const Case& c : cases) {
    const std::string path = WriteProject("modes.rsp", c.tracks, c.entries);
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << c.what;
    EXPECT_EQ(p.streamMode, c.mode) << c.what;
    EXPECT_EQ(p.videoStreamCount, c.videoStreams) << c.what;
    EXPECT_EQ(p.audioStreamCount, c.audioStreams) << c.what;
    // The audio format is checked in the video-only row too, where a format code is expected
    // although no audio stream was counted.
    EXPECT_EQ(p.audio.formatCode(), c.formatCode) << c.what;
    // The source path must be the project that was analysed, not one of the clips it lists.
    EXPECT_EQ(std::string(p.sourcePath), path) << c.what;
  }
}

// Flag 16 mutes a track and flag 4 switches it off. Muting takes away the sound but keeps the
// track's length: with the 3 s audio track muted, the title still lasts 3 s. Switching that track
// off removes its length as well, which leaves the 2 s of video. With both tracks on, the video
// clip's own sound and the AC-3 file make two streams.
TEST(ProjectAnalysis, MutedAndSwitchedOffTracksGiveNoSound) {
  struct Case {
    const char* what;
    int videoFlags, audioFlags;
    int audioStreams;
    double duration;
  } cases[] = {
      {"both on", 0, 0, 2, 3.0},
      {"audio track muted", 0, 16, 1, 3.0},
      {"video track muted", 16, 0, 1, 3.0},
      {"audio track off", 0, 4, 1, 2.0},
      {"video track off", 4, 0, 1, 3.0},
  };
  for (const Case& c : cases) {
    const std::string path =
        WriteProject("muted.rsp", {{0, 1, c.videoFlags, 1}, {1, 3, c.audioFlags, 1}},
                     {{0, 1, "pal6m.mpg", 0, 2000, "HasAudio=1\r\n"}, {1, 3, "sound.ac3", 0, 3000}});
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << c.what;
    EXPECT_EQ(p.audioStreamCount, c.audioStreams) << c.what;
    EXPECT_DOUBLE_EQ(p.duration, c.duration) << c.what;
  }
}

// PCM is kept as LPCM when it has 16 bits a sample and no video beside it; otherwise the profile
// gets MPEG Layer II. The 8-bit row shows that the capability is a separate matter: kCapLpcm is
// still set there, although the chosen format is MPEG audio. With video present the capability is
// gone as well.
TEST(ProjectAnalysis, PlainPcmBecomesLpcmOnlyWithoutVideo) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<Track> tracks;
    int formatCode, layer, mode;
    bool lpcmCapability;
  } cases[] = {
      {"16-bit PCM alone", {{3, 3, "tone16.wav", 0, 1000}}, {{3, 3, 0, 1}}, kFormatLpcm, 0, kModeLpcmOnly, true},
      {"16-bit PCM with video",
       {{0, 1, "ntsc.m2v", 0, 1000}, {3, 3, "tone16.wav", 0, 1000}},
       {{0, 1, 0, 1}, {3, 3, 0, 1}},
       kFormatMpegAudio, 2, kModeMpeg2Program, false},
      {"8-bit PCM alone (not 16 bits a sample)", {{3, 3, "tone8.wav", 0, 1000}}, {{3, 3, 0, 1}}, kFormatMpegAudio, 2,
       kModeAudioOnly, true},
  };
  for (const Case& c : cases) {
    const std::string path = WriteProject("pcm.rsp", c.tracks, c.entries);
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << c.what;
    EXPECT_EQ(p.audio.formatCode(), c.formatCode) << c.what;
    EXPECT_EQ(p.audio.mpegLayer, c.layer) << c.what;
    EXPECT_EQ(p.streamMode, c.mode) << c.what;
    // The capabilities are a set of bits, so this one is masked out and compared as a yes or no.
    EXPECT_EQ((p.capabilities() & kCapLpcm) != 0, c.lpcmCapability) << c.what;
    // Where PCM was replaced, the format put in its place must be complete enough to pass its own
    // validity check.
    EXPECT_TRUE(p.audio.valid()) << c.what;
  }
}

TEST(ProjectAnalysis, SingleClipsAndSingleSources) {
  // A project of one fitting clip is a single source; the clip alone reads the same.
  const std::string project = OneClip("single.rsp", "pal6m.mpg", 1000);
  const std::string clip = Clip("pal6m.mpg");
  // Both ways in must lead to the same profile. The single source and the audio source name the
  // clip in either case; what differs is sourcePath, which repeats the path that was passed in.
  for (const std::string& path : {project, clip}) {
    MediaProfile p;
    ASSERT_EQ(analyseProject(p, path.c_str()), 0) << path;
    EXPECT_EQ(p.singleSource, 1) << path;
    EXPECT_EQ(std::string(p.singleSourcePath), clip) << path;
    EXPECT_EQ(p.audioSourceSet, 1) << path;
    EXPECT_EQ(std::string(p.audioSourcePath), clip) << path;
    EXPECT_EQ(p.streamMode, kModeMpeg2Program) << path;
    EXPECT_EQ(p.videoStreamCount, 1);
    EXPECT_EQ(p.audioStreamCount, 1);
    EXPECT_EQ(p.audio.sampleRate, 48000);
    EXPECT_EQ(std::string(p.sourcePath), path);
  }
  // A clip that is not MPEG: its picture format as the other video, MPEG audio by default.
  MediaProfile other;
  // The analysis succeeds for this clip, yet it doesn't count as a single source.
  ASSERT_EQ(analyseProject(other, Clip("other.avi").c_str()), 0);
  EXPECT_EQ(other.video.width, 320);
  EXPECT_EQ(other.singleSource, 0);
  EXPECT_EQ(other.audio.formatCode(), kFormatMpegAudio);
  EXPECT_TRUE(other.audio.valid());
}

// One profile goes through all the steps, so their order matters: each step starts from what the
// one before it left. A project that can't be opened leaves the profile alone, while one that
// opens but holds nothing clears the source path and keeps the first encoder option. Both return
// 1.
TEST(ProjectAnalysis, NothingToAnalyse) {
  MediaProfile p;
  // A value other than zero, so that a reset of the whole profile would show.
  p.encoderOptions[0] = 77;
  p.setSourcePath("Z:\\keep.rsp");
  EXPECT_EQ(analyseProject(p, ProjectPath("absent.rsp").c_str()), 1);
  EXPECT_EQ(std::string(p.sourcePath), "Z:\\keep.rsp") << "a missing file changes nothing";

  const std::string empty = WriteProject("empty.rsp", {{0, 1, 0, 1}}, {}, 25000, "RateOption=0\r\n", 0);
  EXPECT_EQ(analyseProject(p, empty.c_str()), 1);
  EXPECT_EQ(p.sourcePath[0], '\0');
  EXPECT_EQ(p.encoderOptions[0], 77) << "encoder option 1 survives";

  // Entries whose clips are missing or not media: no streams.
  const std::string missing = WriteProject("missing.rsp", {{0, 1, 0, 2}},
                                           {{0, 1, "nothere.mpg", 0, 1000}, {0, 1, "../make-clips", 1000, 2000}});
  EXPECT_EQ(analyseProject(p, missing.c_str()), 1);
  EXPECT_EQ(p.videoStreamCount, 0);

  // The profile's own source path as the path to analyse.
  const std::string project = OneClip("own.rsp", "pal6m.mpg");
  p.setSourcePath(project.c_str());
  // The argument points into the profile being filled. As the empty project above shows, the
  // analysis can clear sourcePath, so it must take its own copy of the path before it resets
  // anything, or it would blank the name it is about to open.
  EXPECT_EQ(analyseProject(p, p.sourcePath), 0);
  EXPECT_EQ(std::string(p.sourcePath), project);
  // The return values run the other way here: openSource gives 1 for success and 0 for failure,
  // while analyseProject gives 0 for success.
  EXPECT_EQ(p.openSource(project.c_str()), 1);
  EXPECT_EQ(p.openSource(missing.c_str()), 0);
}

// The list includes the main stream as its first item, so a clip with two streams gives two items,
// not one. The track count is 2 for that clip but 0 for a clip with one stream, so callers should
// take the number from the list's count argument.
TEST(ProjectAnalysis, ExtraAudioStreams) {
  const std::string path = OneClip("twoaudio.rsp", "pal2audio.mpg");
  MediaProfile p;
  ASSERT_EQ(analyseProject(p, path.c_str()), 0);
  EXPECT_EQ(p.audioTrackCount, 2);
  int32_t count = 0;
  const AudioFormat* list = p.extraAudioList(&count);
  ASSERT_EQ(count, 2);
  ASSERT_NE(list, nullptr);
  // MPEG audio stream numbers start at 0xC0, and the list keeps them in rising order.
  EXPECT_EQ(list[0].streamId, 0xC0);
  EXPECT_EQ(list[1].streamId, 0xC1);
  EXPECT_EQ(list[1].sampleRate, 48000);

  // One stream: the main audio alone.
  MediaProfile one;
  ASSERT_EQ(analyseProject(one, OneClip("oneaudio.rsp", "pal6m.mpg").c_str()), 0);
  EXPECT_EQ(one.audioTrackCount, 0);
  // The variable still holds 2 from the first profile, so this also shows that the count is
  // written when there is no separate list.
  list = one.extraAudioList(&count);
  EXPECT_EQ(count, 1);
  // The pointer leads to the profile's own member, not to a copy, so it can be used no longer than
  // the profile itself.
  EXPECT_EQ(list, &one.audio);

  // No audio at all: nothing.
  MediaProfile none;
  ASSERT_EQ(analyseProject(none, WriteProject("noaudio.rsp", {{0, 1, 0, 1}}, {{0, 1, "ntsc.m2v", 0, 1000}}).c_str()),
            0);
  // A null list comes with a count of 0, so a loop over the count never touches the pointer.
  EXPECT_EQ(none.extraAudioList(&count), nullptr);
  EXPECT_EQ(count, 0);
}

// The project has four entries but three different files, and the analysis must open three. The
// repeated clip is still counted as a stream of its own, which is why the video stream count is 3
// although two video files were read.
TEST(ProjectAnalysis, ExaminesEachClipOncePerAnalysis) {
  // Three clips, one of them twice, on a video and an audio track.
  const std::string path = WriteProject(
      "examined.rsp", {{0, 1, 0, 3}, {3, 3, 0, 1}},
      {{0, 1, "pal6m.mpg", 0, 1000, "HasAudio=1\r\n"}, {0, 1, "pal8m.mpg", 1000, 2000, "HasAudio=1\r\n"},
       {0, 1, "pal6m.mpg", 2000, 3000, "HasAudio=1\r\n"}, {3, 3, "sound.ac3", 0, 3000}});
  for (int run = 0; run < 2; ++run) {  // the second analysis examines them again: no cache is kept
    SCOPED_TRACE(run);
    MediaProfile p;
    // The counter is a running total that other tests raise too, so the difference around the call
    // is what gets compared.
    const int64_t before = ExaminedClipCount();
    ASSERT_EQ(analyseProject(p, path.c_str()), 0);
    EXPECT_EQ(ExaminedClipCount() - before, 3);
    EXPECT_EQ(p.videoStreamCount, 3);
    EXPECT_EQ(p.video.bitRate, 8000000);  // the merge at the higher rate saw both clips
  }
}

// Unlike the marks set by the analysis, these times have no millisecond taken off: 2000 reads as
// 2.0 here and as 1.999 there. The selection ends on the start of the last frame, one frame before
// the out mark: 7 - 1/25 = 6.96 s.
TEST(ProjectAnalysis, ReadRangeSetsAndClears) {
  const std::string path =
      OneClip("readrange.rsp", "pal6m.mpg", 9000, 25000, "RateOption=0\r\nRange=2000 7000\r\n");
  MediaProfile p;
  // The rate must be set before the call, since the end of the selection is worked out from it.
  p.sourceFrameRate = 25.0;
  readRange(p, path.c_str(), 1);
  EXPECT_EQ(p.rangeSet, 1);
  EXPECT_DOUBLE_EQ(p.markIn, 2.0);
  EXPECT_DOUBLE_EQ(p.markOut, 7.0);
  EXPECT_DOUBLE_EQ(p.selectionStart, 2.0);
  EXPECT_DOUBLE_EQ(p.selectionEnd, 7.0 - 1.0 / 25.0);
  // A last argument of 0 clears the range even though the file still holds a usable one.
  readRange(p, path.c_str(), 0);
  EXPECT_EQ(p.rangeSet, 0);
  EXPECT_DOUBLE_EQ(p.markIn, 0);
  EXPECT_DOUBLE_EQ(p.markOut, 0);
  // No range key, or an inverted one: nothing changes.
  const std::string none = OneClip("norange.rsp", "pal6m.mpg", 9000, 25000, "RateOption=0\r\nRange=7000 2000\r\n");
  readRange(p, none.c_str(), 1);
  EXPECT_EQ(p.rangeSet, 0);
}

// ---- the header readers

std::FILE* TextFile(const std::string& name, const std::string& text) {
  // The text is written in binary mode so that the mixed line endings reach the reader as they
  // stand here. The file is then opened again for reading from its start, and the caller has to
  // close the handle.
  const std::string path = ProjectPath(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return std::fopen(path.c_str(), "rb");
}

// The search returns -1 both for a missing key and for a value that is no number. Keys in comment
// lines don't count, and both kinds of line ending are accepted. A reader that took the tail of
// the 400-character line for a new line would return 1 for FrameRate instead of 25000.
TEST(ProjectText, FindKeyValue) {
  const std::string longLine(400, 'x');
  std::FILE* f = TextFile("keys.rsp",
                          "# Entries=99 in a comment\n[Project]\r\n// Entries=98\r\nLength=5\nEntries=3\r\n"
                          "[Format]\nRateOption=x\n" + longLine + "FrameRate=1\n"
                          "FrameRate=25000\n[Track 0]\nType=1\n");
  ASSERT_NE(f, nullptr);
  struct Case {
    const char* section;
    const char* key;
    int32_t value;
  } cases[] = {
      {"[Project]", "Entries", 3},
      {"[Format]", "FrameRate", 25000},  // the tail of an overlong line is no line
      {"[Format]", "RateOption", -1},    // no number
      {"[Format]", "Entries", -1},       // another section's key
      {"[Format]", "Type", -1},          // the next section ends the search
      {"[Nowhere]", "Entries", -1},
  };
  // All rows share one handle, and some keys lie before the one found last, so each call has to go
  // back to the start of the file by itself.
  for (const Case& c : cases) EXPECT_EQ(project_text::findKeyValue(f, c.section, c.key), c.value) << c.key;
  std::fclose(f);
}

// Tracks may be missing or lack some keys. Track 2 isn't in the file and reads as 0, and the
// negative value of track 1 reads as 0 too.
TEST(ProjectText, TrackFlags) {
  const std::string path = ProjectPath("flags.rsp");
  std::FILE* f = TextFile("flags.rsp",
                          "[Project]\nEntries=0\n[Track 0]\nType=1\nFlags=16\nClips=1\n[Track 1]\nFlags=-4\n"
                          "[Track 3]\n# note\nType=3\nFlags=4\n");
  std::fclose(f);
  // Left unset on purpose: the reader must write all four values, also for tracks that aren't
  // there.
  int32_t flags[4];
  ASSERT_TRUE(project_text::readTrackFlags(path.c_str(), flags));
  EXPECT_EQ(flags[0], 16);
  EXPECT_EQ(flags[1], 0) << "not positive";
  EXPECT_EQ(flags[2], 0) << "absent";
  EXPECT_EQ(flags[3], 4);
  EXPECT_FALSE(project_text::readTrackFlags(ProjectPath("absent.rsp").c_str(), flags));
  // This slot held 16 after the first call, so a file that can't be opened clears old flags
  // instead of leaving them.
  EXPECT_EQ(flags[0], 0);
}

}  // namespace
