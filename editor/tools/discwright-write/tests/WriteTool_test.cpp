// discwright-write's command line, its targets against the compliance rules, and its
// small texts.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../WriteTool.h"
#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/sheet/ComplianceRules.h"

namespace {

using writetool::Target;

// Puts a program name in front, since parseArguments starts at argv[1]; the cases then list only
// the words a user types.
bool Parse(std::vector<const char*> words, writetool::Arguments* args, std::string* error) {
  words.insert(words.begin(), "discwright-write");
  return writetool::parseArguments(static_cast<int>(words.size()), words.data(), args, error);
}

// One Arguments object goes through all three parses without a reset here. The defaults for the
// range and the stop are therefore checked after the first parse, before any words have set them.
TEST(WriteToolArguments, Accepted) {
  writetool::Arguments a;
  std::string error;
  ASSERT_TRUE(Parse({"Z:\\in\\p.rsp", "Z:\\out\\t.mpg", "--target", "dvd-pal"}, &a, &error))
      << error;
  EXPECT_EQ(a.source, "Z:\\in\\p.rsp");
  EXPECT_EQ(a.output, "Z:\\out\\t.mpg");
  EXPECT_EQ(a.target, Target::DvdPal);
  EXPECT_FALSE(a.hasRange);
  EXPECT_EQ(a.stopAt, 0);

  // Options may stand before, between or after the paths: the first free word is the source and
  // the second the output, even with the target and range in front.
  ASSERT_TRUE(Parse({"--target", "audio", "--range", "1.5", "4", "a.wav", "b.mp2", "--stop-at",
                     "50", "--quiet"},
                    &a, &error))
      << error;
  EXPECT_EQ(a.target, Target::Audio);
  EXPECT_TRUE(a.hasRange);
  EXPECT_DOUBLE_EQ(a.rangeStart, 1.5);
  EXPECT_DOUBLE_EQ(a.rangeEnd, 4);
  EXPECT_EQ(a.stopAt, 50);
  EXPECT_TRUE(a.quiet);
  EXPECT_EQ(a.source, "a.wav");
  EXPECT_EQ(a.output, "b.mp2");
  EXPECT_EQ(a.secondOutput, "");

  ASSERT_TRUE(Parse({"p.rsp", "t.mpg", "--second-output", "Z:\\out\\t.ac3", "--target", "dvd-ntsc"},
                    &a, &error))
      << error;
  EXPECT_EQ(a.secondOutput, "Z:\\out\\t.ac3");
  EXPECT_EQ(a.output, "t.mpg");

  // Going from name to target and back has to give the same text, which fails if either table
  // lacks a target or two names share one.
  for (const char* name : {"dvd-pal", "dvd-ntsc", "vcd-pal", "vcd-ntsc", "svcd-pal", "svcd-ntsc",
                           "mpeg1", "mpeg2", "audio"}) {
    EXPECT_STREQ(writetool::nameOfTarget(writetool::targetOfName(name)), name);
  }
}

TEST(WriteToolArguments, Refused) {
  // Each row has one thing to refuse, apart from the first rows, which are simply too short. "1x"
  // shows that a number must use up its whole word. "nan" needs care because every ordering
  // comparison with it is false, so a test such as start < 0 would let it pass. 0 and 100 are the
  // values just outside the range of --stop-at.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"a.mpg"},
      {"a.mpg", "b.mpg"},                                    // no target
      {"a.mpg", "b.mpg", "--target"},
      {"a.mpg", "b.mpg", "--target", "DVD-PAL"},             // names are exact
      {"a.mpg", "b.mpg", "--target", "bluray"},
      {"a.mpg", "b.mpg", "c.mpg", "--target", "mpeg1"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--range", "5"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--range", "5", "2"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--range", "-1", "2"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--range", "1x", "2"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--range", "nan", "2"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--stop-at", "0"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--stop-at", "100"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--verbose"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--second-output"},
      {"a.mpg", "b.mpg", "--target", "mpeg1", "--second-output", ""},
  };
  for (const auto& words : cases) {
    writetool::Arguments a;
    std::string error;
    // The word count is the only hint to the failing row, and several rows share a count.
    EXPECT_FALSE(Parse(words, &a, &error)) << words.size();
    EXPECT_FALSE(error.empty());
  }
  // 260 characters is MAX_PATH itself, which leaves no room for the terminating null in a buffer
  // of that size. The source and the second output are both tried.
  const std::string longPath(260, 'a');
  writetool::Arguments a;
  std::string error;
  EXPECT_FALSE(Parse({longPath.c_str(), "b.mpg", "--target", "mpeg2"}, &a, &error));
  EXPECT_FALSE(Parse({"a.mpg", "b.mpg", "--target", "mpeg2", "--second-output", longPath.c_str()}, &a, &error));
}

// A profile as the analysis leaves it for a 640×360 clip at 30 fps with 44.1 kHz sound.
MediaProfile AnalysedClip(bool video, bool audio) {
  MediaProfile p;
  p.videoStreamCount = video ? 1 : 0;
  p.audioStreamCount = audio ? 1 : 0;
  // The clip starts as not MPEG-2 and at 44.1 kHz, so the MPEG-2 flag and the 48000 in the DVD
  // rows can only come from the code under test.
  p.video.mpeg2 = 0;
  p.video.setSize(640, 360);
  p.video.frameRate = 30.0;
  p.audio.sampleRate = 44100;
  std::strcpy(p.sourcePath, "Z:\\in\\clip.mp4");
  return p;
}

TEST(WriteToolTargets, EachTargetPassesItsOwnRules) {
  // The values expected after both the target and the rules have run. DVD and plain MPEG-2 share
  // mode 6, so the preset and the dvd flag are what tell them apart. The group length follows the
  // rate in the disc rows, 15 pictures at 25 and 18 at the NTSC rate; the plain files at 30 expect
  // 12.
  struct Case {
    Target target;
    int32_t mode;
    int32_t mpeg2;
    int32_t width, height;
    double rate;
    int32_t sampleRate;
    int32_t preset;
    bool dvd;
    int32_t gop;  // pictures in a group
  } const cases[] = {
      {Target::DvdPal, 6, 1, 720, 576, 25, 48000, media::kPresetDvdPal, true, 15},
      {Target::DvdNtsc, 6, 1, 720, 480, media::kNtscRate, 48000, media::kPresetDvdNtsc, true, 18},
      {Target::VcdPal, 5, 0, 352, 288, 25, 44100, media::kPresetVcdPal, false, 15},
      {Target::VcdNtsc, 5, 0, 352, 240, media::kNtscRate, 44100, media::kPresetVcdNtsc, false, 18},
      {Target::SvcdPal, 7, 1, 480, 576, 25, 44100, media::kPresetCustom, false, 15},
      {Target::SvcdNtsc, 7, 1, 480, 480, media::kNtscRate, 44100, media::kPresetCustom, false, 18},
      {Target::Mpeg1, 4, 0, 640, 360, 30, 44100, media::kPresetCustom, false, 12},
      {Target::Mpeg2, 6, 1, 640, 360, 30, 44100, media::kPresetCustom, false, 12},
  };
  for (const Case& c : cases) {
    // Names the target in any failure below, as all the rows share the same checks.
    SCOPED_TRACE(writetool::nameOfTarget(c.target));
    MediaProfile p = AnalysedClip(true, true);
    ASSERT_TRUE(writetool::applyTarget(p, c.target));
    // The rules the sheet runs afterwards keep it as it is.
    AuthoringConfig config;
    // A default configuration is used, so a target that the rules would alter shows up as a
    // difference from its row.
    normaliseProfile(p, config);
    checkProfileAgainstPreset(p);
    EXPECT_EQ(p.streamMode, c.mode);
    EXPECT_EQ(p.video.mpeg2, c.mpeg2);
    EXPECT_EQ(p.video.width, c.width);
    EXPECT_EQ(p.video.height, c.height);
    // The tolerance is tight enough to tell 30 from 30000/1001, which differ by about 0.03.
    EXPECT_NEAR(p.video.frameRate, c.rate, 1e-9);
    EXPECT_EQ(p.audio.sampleRate, c.sampleRate);
    EXPECT_EQ(p.audio.formatCode(), media::kFormatMpegAudio);
    EXPECT_EQ(p.presetKind, c.preset);
    EXPECT_EQ(p.gopLength, c.gop);
    EXPECT_EQ(p.bDistance, 2);
    EXPECT_TRUE(p.video.valid());
    EXPECT_TRUE(p.audio.valid());
    // Checked in both directions: the DVD rows must pass, and the others must fail, including SVCD
    // and plain MPEG-2, which are MPEG-2 as well.
    EXPECT_EQ(passesDvdTest(p), c.dvd);
    // Modes 5 and 7, the VCD and SVCD rows, have acceptance tests of their own, which must still
    // hold after the rules.
    if (c.mode == 5) {
      EXPECT_TRUE(p.acceptsMode5());
    }
    if (c.mode == 7) {
      EXPECT_TRUE(p.acceptsMode7());
    }
  }
}

// A clip without sound still suits the MPEG targets and gets a video-only mode. A clip without a
// picture is refused by the video targets, and one without sound by the audio target.
TEST(WriteToolTargets, StreamsTheTargetNeeds) {
  MediaProfile silent = AnalysedClip(true, false);
  ASSERT_TRUE(writetool::applyTarget(silent, Target::Mpeg2));
  EXPECT_EQ(silent.streamMode, media::kModeMpeg2Video);
  MediaProfile silent1 = AnalysedClip(true, false);
  ASSERT_TRUE(writetool::applyTarget(silent1, Target::Mpeg1));
  EXPECT_EQ(silent1.streamMode, media::kModeMpeg1Video);

  MediaProfile sound = AnalysedClip(false, true);
  for (Target t : {Target::DvdPal, Target::VcdNtsc, Target::SvcdPal, Target::Mpeg1}) {
    // A fresh copy for each target, so that nothing a refused call may have changed reaches the
    // next one or the audio check below.
    MediaProfile copy = sound;
    EXPECT_FALSE(writetool::applyTarget(copy, t)) << writetool::nameOfTarget(t);
  }
  ASSERT_TRUE(writetool::applyTarget(sound, Target::Audio));
  EXPECT_EQ(sound.streamMode, media::kModeAudioOnly);
  EXPECT_EQ(sound.audio.mpegLayer, 2);
  // The audio target raises the clip's 44100 to 48000, unlike the MPEG-1 and MPEG-2 file targets,
  // which keep it.
  EXPECT_EQ(sound.audio.sampleRate, 48000);

  MediaProfile picture = AnalysedClip(true, false);
  EXPECT_FALSE(writetool::applyTarget(picture, Target::Audio));
}

TEST(WriteToolTargets, RangeSetsMarksAndSelection) {
  MediaProfile p = AnalysedClip(true, true);
  p.duration = 60;
  // An empty range and a negative start are refused, and rangeSet must still be 0 afterwards. The
  // accepted range is then read back through the marks and through the selection that the estimate
  // uses.
  EXPECT_FALSE(writetool::applyRange(p, 5, 5));
  EXPECT_FALSE(writetool::applyRange(p, -1, 5));
  EXPECT_EQ(p.rangeSet, 0);
  ASSERT_TRUE(writetool::applyRange(p, 10, 20));
  EXPECT_EQ(p.rangeSet, 1);
  EXPECT_DOUBLE_EQ(p.markStart, 10);
  EXPECT_DOUBLE_EQ(p.markEnd, 20);
  EXPECT_DOUBLE_EQ(p.selectionStartForEstimate(), 10);
  EXPECT_DOUBLE_EQ(p.selectionEndForEstimate(), 20);
}

TEST(WriteToolTexts, ExitCodesProgressAndNames) {
  EXPECT_EQ(writetool::exitCodeOfResult(0), 0);
  EXPECT_EQ(writetool::exitCodeOfResult(-1), writetool::kExitInternal);
  // Results 1 to 4 are moved up by ten, and 7 stands for the codes beyond them, which share 15.
  EXPECT_EQ(writetool::exitCodeOfResult(1), 11);
  EXPECT_EQ(writetool::exitCodeOfResult(4), 14);
  EXPECT_EQ(writetool::exitCodeOfResult(7), 15);

  // 4250 is 42.5%, shown as 42 because the fraction is dropped, and 65 seconds read 0:01:05.
  EXPECT_EQ(writetool::progressLine(4250, 65, 90), " 42%  0:01:05 written, 0:01:30 left");
  // 3725 seconds are one hour, two minutes and five seconds. A negative time left counts as
  // unknown and is not shown.
  EXPECT_EQ(writetool::progressLine(10000, 3725, -1), "100%  1:02:05 written");
  // Progress below zero is shown as 0%, and an infinite time left is dropped just as a negative
  // one is.
  EXPECT_EQ(writetool::progressLine(-5, 0, std::numeric_limits<double>::infinity()), "  0%  0:00:00 written");

  EXPECT_EQ(writetool::temporaryName("Z:\\out\\t.mpg"), "Z:\\out\\t.partial.mpg");
  // The dot in the folder name must not be taken for the start of an extension: with none on the
  // file, ".partial" goes at the end. The next case has the same trap with forward slashes.
  EXPECT_EQ(writetool::temporaryName("Z:\\out.d\\t"), "Z:\\out.d\\t.partial");
  EXPECT_EQ(writetool::temporaryName("/tmp/a.b/c.m2v"), "/tmp/a.b/c.partial.m2v");
}

}  // namespace
