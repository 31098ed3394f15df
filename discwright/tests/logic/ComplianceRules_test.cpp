// The disc compliance rules as tables: a profile and the locks go in, a profile comes out.
#include <gtest/gtest.h>

#include <string>

#include "discwright/profile/AuthoringConfig.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/sheet/ComplianceRules.h"

using namespace media;

namespace {

// A title of the built-in kind with one video and one audio stream.
MediaProfile Title(int32_t kind) {
  // Both stream counts are set before the preset is chosen, so the preset is applied to a profile
  // that already has picture and sound. Tests that want a title without audio clear the count
  // afterwards.
  MediaProfile p;
  p.videoStreamCount = 1;
  p.audioStreamCount = 1;
  p.selectPreset(kind, 1);
  return p;
}

// Builds a profile that no built-in preset describes: it starts from the NTSC DVD title, takes the
// custom label, then sets mode 7 and its own size, rates and audio by hand. PresetCheck expects it
// to keep mode 7 with kind 5 at 2500000 bits a second and to fall to mode 6 at 2600001, so a
// change to these values can move it across that limit.
MediaProfile Svcd() {
  MediaProfile p = Title(kPresetDvdNtsc);
  p.selectPreset(kPresetCustom, 0);
  p.setStreamMode(kModeSvcd);
  p.video.setSize(480, 480);
  p.video.bitRate = 2500000;
  p.audio.resetToDefaultMpegAudio();
  p.audio.sampleRate = 44100;
  return p;
}

// Each row builds a profile, runs the check and compares the resulting stream mode and preset
// kind. Rows come in pairs around a limit where there is one: a PAL DVD keeps kind 4 at 9802000
// bits a second and becomes kind 5, the custom label, at 9802001.
TEST(ComplianceRules, PresetCheck) {
  // The maker is a plain function pointer, so a row can name Svcd directly or give a lambda, as
  // long as the lambda captures nothing.
  struct Case { const char* what; MediaProfile (*make)(); int32_t mode, kind; };
  const Case cases[] = {
      {"DVD PAL keeps its kind", [] { return Title(kPresetDvdPal); }, 6, 4},
      {"DVD PAL at the ceiling",
       [] { MediaProfile p = Title(kPresetDvdPal); p.video.bitRate = 9802000; return p; }, 6, 4},
      {"DVD PAL above the ceiling",
       [] { MediaProfile p = Title(kPresetDvdPal); p.video.bitRate = 9802001; return p; }, 6, 5},
      {"576 lines at 29.97",
       [] { MediaProfile p = Title(kPresetDvdPal); p.video.frameRate = 29.97002997; return p; },
       6, 5},
      {"DVD NTSC keeps its kind", [] { return Title(kPresetDvdNtsc); }, 6, 3},
      {"DVD NTSC within ε",
       [] { MediaProfile p = Title(kPresetDvdNtsc); p.video.frameRate = 29.9705; return p; },
       6, 3},
      {"DVD NTSC, 704 wide",
       [] { MediaProfile p = Title(kPresetDvdNtsc); p.video.width = 704; return p; }, 6, 5},
      {"DVD NTSC, MPEG-1",
       [] { MediaProfile p = Title(kPresetDvdNtsc); p.video.mpeg2 = 0; return p; }, 6, 5},
      {"44.1 kHz audio on a DVD title",
       [] { MediaProfile p = Title(kPresetDvdNtsc); p.audio.sampleRate = 44100; return p; },
       6, 5},
      {"44.1 kHz but no audio stream",
       [] {
         // The sample rate is the one that relabels the title in the row before. With an audio
         // count of 0 it no longer matters, and the kind stays 3.
         MediaProfile p = Title(kPresetDvdNtsc);
         p.audio.sampleRate = 44100;
         p.audioStreamCount = 0;
         return p;
       },
       6, 3},
      {"VCD keeps mode 5", [] { return Title(kPresetVcdNtsc); }, 5, 1},
      {"VCD PAL keeps mode 5", [] { return Title(kPresetVcdPal); }, 5, 2},
      {"VCD at 48 kHz drops to 4",
       [] { MediaProfile p = Title(kPresetVcdPal); p.audio.sampleRate = 48000; return p; }, 4,
       5},
      {"rate 24 relabels kind 1",
       [] { MediaProfile p = Title(kPresetVcdNtsc); p.video.frameRate = 24; return p; }, 4, 5},
      {"rate 24 relabels kind 2 in mode 6",
       [] {
         // The rate of 24 costs the title its kind, as in the row before. The mode is moved to 6
         // first, which shows that a failed VCD check takes mode 5 down to 4 but leaves a mode 6
         // alone.
         MediaProfile p = Title(kPresetVcdPal);
         p.video.frameRate = 24;
         p.setStreamMode(6);
         return p;
       },
       6, 5},
      {"SVCD keeps mode 7", Svcd, 7, 5},
      {"SVCD over its bit rate drops to 6",
       [] { MediaProfile p = Svcd(); p.video.bitRate = 2600001; return p; }, 6, 5},
      {"custom at 25 untouched",
       [] {
         // A profile that is already custom has no preset to be measured against, so even a width
         // of 100 leaves mode 6 and kind 5 as they were.
         MediaProfile p = Title(kPresetDvdPal);
         p.selectPreset(kPresetCustom, 0);
         p.video.width = 100;
         return p;
       },
       6, 5},
  };
  for (const Case& c : cases) {
    MediaProfile p = c.make();
    // The copy is taken after the maker has made its changes and before the check runs, so the
    // comparisons below show what the check itself touched.
    MediaProfile before = p;
    checkProfileAgainstPreset(p);
    EXPECT_EQ(p.streamMode, c.mode) << c.what;
    EXPECT_EQ(p.presetKind, c.kind) << c.what;
    // Only the label and the stream mode may change.
    EXPECT_EQ(p.video, before.video) << c.what;
    EXPECT_EQ(p.audio, before.audio) << c.what;
  }
}

// Choosing a preset has to replace whatever audio the profile held before. The test starts from
// MPEG audio, AC-3 and LPCM in turn and expects the check to find nothing to relabel on any of the
// four presets.
TEST(ComplianceRules, BuiltInPresetsFromEveryAudioFormatPassTheirChecks) {
  for (int32_t format : {kFormatMpegAudio, kFormatAc3, kFormatLpcm}) {
    MediaProfile current;
    current.videoStreamCount = 1;
    current.audioStreamCount = 1;
    if (format == kFormatAc3) current.useAc3Audio();
    if (format == kFormatLpcm) current.useLpcmAudio();
    // The loop and the comparisons below rely on the kinds being numbered in order: 1 and 2 are
    // the VCD presets, 3 and 4 the DVD ones.
    for (int32_t kind = kPresetVcdNtsc; kind <= kPresetDvdPal; ++kind) {
      // A fresh copy for each kind keeps the starting audio format; reusing one profile would test
      // the second preset from the first preset's audio.
      MediaProfile preset(current);
      preset.selectPreset(kind, 1);
      checkProfileAgainstPreset(preset);
      EXPECT_EQ(preset.presetKind, kind) << "kind " << kind << " from format " << format;
      // Kinds 1 and 2 must end in the VCD mode, kinds 3 and 4 in the MPEG-2 program mode.
      EXPECT_EQ(preset.streamMode, kind <= kPresetVcdPal ? kModeVcd : kModeMpeg2Program);
      if (kind >= kPresetDvdNtsc) {
        EXPECT_TRUE(passesDvdTest(preset)) << "kind " << kind << " from format " << format;
      }
      EXPECT_TRUE(preset.audio.valid()) << "kind " << kind << " from format " << format;
    }
  }
}

// The DVD test gives a plain yes or no and is called here without the preset check before it. One
// audio sample rate of 44100 is enough to fail an otherwise unchanged PAL title.
TEST(ComplianceRules, DvdTest) {
  EXPECT_TRUE(passesDvdTest(Title(kPresetDvdNtsc)));
  EXPECT_TRUE(passesDvdTest(Title(kPresetDvdPal)));
  MediaProfile p = Title(kPresetDvdPal);
  p.audio.sampleRate = 44100;
  EXPECT_FALSE(passesDvdTest(p));
  EXPECT_FALSE(passesDvdTest(Title(kPresetVcdPal)));
}

// The rows of the table fill this by position, so the order of the fields must not change. Each
// lock is a flag followed by the values it fixes: {0, 0, 1, 9, 0, 1, 6} leaves the video free,
// locks the audio to format 9 (AC-3) and locks six channels.
struct Locks {
  int32_t videoLocked, videoMpeg2, audioLocked, audioFormat, mpegAudioMode, channelsLocked,
      channelCount;
};

// Copies the locks into a default configuration; fields that the locks don't name keep their
// defaults.
AuthoringConfig With(const Locks& l) {
  AuthoringConfig c;
  c.videoLocked = l.videoLocked;
  c.videoMpeg2 = l.videoMpeg2;
  c.audioLocked = l.audioLocked;
  c.audioFormat = l.audioFormat;
  c.mpegAudioMode = l.mpegAudioMode;
  c.channelsLocked = l.channelsLocked;
  c.channelCount = l.channelCount;
  return c;
}

// Filled by position like the locks. For AC-3 the channel count is expected in ac3Channels while
// channels stays at 2; for the other formats ac3Channels is 0.
struct Expect {
  int32_t mode, mpeg2, format, layer, channels, ac3Channels, sampleRate, bitRate, streamId;
};

// The second and third arguments are stream counts, and they are set before the mode because a
// profile without audio ends in a video-only mode. The audio is reset to the default MPEG sound,
// which the rows expect as Layer II, two channels, 224000 bits a second and id 0xC0, and then
// raised to 48000 Hz.
MediaProfile Mpeg(int32_t mode, int32_t video, int32_t audio) {
  MediaProfile p = Title(kPresetDvdPal);
  p.videoStreamCount = video;
  p.audioStreamCount = audio;
  p.setStreamMode(mode);
  p.audio.resetToDefaultMpegAudio();
  p.audio.sampleRate = 48000;
  return p;
}

// Turns the MPEG audio of Mpeg into AC-3 field by field, so that a row can choose a layout, rate
// and id freely. The MPEG layer is cleared because the AC-3 rows expect a layer of 0.
MediaProfile Ac3(int32_t layout, int32_t bitRate, int32_t id) {
  MediaProfile p = Mpeg(6, 1, 1);
  p.audio.setFormatCode(kFormatAc3);
  p.audio.mpegLayer = 0;
  p.audio.setAc3Layout(layout);
  p.audio.bitRate = bitRate;
  p.audio.streamId = id;
  return p;
}

// Each row runs one profile through one set of locks and compares nine values, so side effects of
// a lock show up too. An AC-3 lock on a mode 4 profile, for instance, also moves the mode to 6,
// the id from 0xC0 to 0x80 and the rate to 384000.
TEST(ComplianceRules, NormaliseProfile) {
  struct Case { const char* what; MediaProfile in; Locks locks; Expect out; };
  // Mode 4 with MPEG-1 video and no audio stream. The MPEG-2 lock must lift the video flag to 1
  // and choose the video-only mode 3, while the locked AC-3 format leaves the audio fields alone.
  MediaProfile mpeg1System = Mpeg(4, 1, 0);
  mpeg1System.video.mpeg2 = 0;
  MediaProfile mono = Mpeg(6, 1, 1);
  mono.audio.channels = 1;
  // One channel in Layer III: the stereo lock that turns Layer II mono into two channels is
  // expected to leave this one at 1.
  MediaProfile layer3 = Mpeg(6, 1, 1);
  layer3.audio.mpegLayer = 3;
  layer3.audio.channels = 1;
  MediaProfile layer2at48 = Mpeg(6, 1, 1);
  // MPEG audio that already carries id 0x83. The AC-3 lock keeps this id, where it replaces 0xC0
  // with 0x80.
  MediaProfile ac3Id83 = Mpeg(6, 1, 1);
  ac3Id83.audio.streamId = 0x83;
  // The rows also fix when a value is kept. An AC-3 profile whose layout changes gets 384000 bits
  // a second, up from 192000 for six channels and down from 448000 for two; with the layout
  // unchanged its rate stays. A Layer II lock on AC-3 brings 44100 Hz, but on sound that is Layer
  // II already it leaves 48000 Hz.
  const Case cases[] = {
      {"no locks", Mpeg(6, 1, 1), {0, 0, 0, 0, 0, 0, 0},
       {6, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"MPEG-2 lock, mode 4 without audio: mode 3, audio untouched", mpeg1System,
       {1, 1, 1, 9, 0, 1, 6}, {3, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"MPEG-1 lock on mode 6 with MPEG audio", Mpeg(6, 1, 1), {1, 0, 0, 0, 0, 0, 0},
       {4, 0, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"MPEG-1 lock on mode 6 with AC-3", Ac3(2, 192000, 0x80), {1, 0, 0, 0, 0, 0, 0},
       {6, 0, 9, 0, 2, 2, 48000, 192000, 0x80}},
      {"MPEG-1 lock on mode 3 without audio", Mpeg(3, 1, 0), {1, 0, 0, 0, 0, 0, 0},
       {2, 0, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"video lock without video", Mpeg(1, 0, 1), {1, 0, 0, 0, 0, 0, 0},
       {1, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      // (A copy of a profile without audio already holds the video-only mode.)
      {"no audio stream: audio locks do nothing", Mpeg(6, 1, 0), {0, 0, 1, 10, 0, 1, 1},
       {3, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"AC-3 lock keeps id 0x83", ac3Id83, {0, 0, 1, 9, 0, 0, 0},
       {6, 1, 9, 0, 2, 2, 48000, 384000, 0x83}},
      {"AC-3 lock moves id 0xC0", Mpeg(4, 1, 1), {0, 0, 1, 9, 0, 0, 0},
       {6, 1, 9, 0, 2, 2, 48000, 384000, 0x80}},
      {"AC-3 lock on AC-3 keeps rate and layout", Ac3(6, 448000, 0x81), {0, 0, 1, 9, 0, 0, 0},
       {6, 1, 9, 0, 2, 6, 48000, 448000, 0x81}},
      {"six channels raise an AC-3 rate", Ac3(2, 192000, 0x80), {0, 0, 0, 0, 0, 1, 6},
       {6, 1, 9, 0, 2, 6, 48000, 384000, 0x80}},
      {"two channels lower an AC-3 rate", Ac3(6, 448000, 0x80), {0, 0, 0, 0, 0, 1, 2},
       {6, 1, 9, 0, 2, 2, 48000, 384000, 0x80}},
      {"one channel on AC-3 keeps two", Ac3(2, 192000, 0x80), {0, 0, 0, 0, 0, 1, 1},
       {6, 1, 9, 0, 2, 2, 48000, 192000, 0x80}},
      {"six channels under a Layer II lock", Ac3(6, 448000, 0x80), {0, 0, 1, 1, 2, 1, 6},
       {6, 1, 1, 2, 2, 0, 44100, 224000, 0xC0}},
      {"Layer I lock", Mpeg(6, 1, 1), {0, 0, 1, 1, 1, 0, 0},
       {6, 1, 1, 1, 2, 0, 44100, 224000, 0xC0}},
      {"Layer lock without a layer means Layer II", Ac3(2, 192000, 0x80), {0, 0, 1, 1, 0, 0, 0},
       {6, 1, 1, 2, 2, 0, 44100, 224000, 0xC0}},
      {"Layer II lock on Layer II keeps its rate", layer2at48, {0, 0, 1, 1, 2, 0, 0},
       {6, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"LPCM lock from mode 4", Mpeg(4, 1, 1), {0, 0, 1, 10, 0, 0, 0},
       {6, 1, 10, 0, 2, 0, 48000, 1536000, 0xA0}},
      {"LPCM lock with six channels", Ac3(6, 448000, 0x80), {0, 0, 1, 10, 0, 1, 6},
       {6, 1, 10, 0, 2, 0, 48000, 1536000, 0xA0}},
      {"mono lock on MPEG audio", Mpeg(6, 1, 1), {0, 0, 0, 0, 0, 1, 1},
       {6, 1, 1, 2, 1, 0, 48000, 224000, 0xC0}},
      {"stereo lock on mono", mono, {0, 0, 0, 0, 0, 1, 2},
       {6, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
      {"Layer III keeps its channels", layer3, {0, 0, 0, 0, 0, 1, 2},
       {6, 1, 1, 3, 1, 0, 48000, 224000, 0xC0}},
      {"unknown locked format", Mpeg(6, 1, 1), {0, 0, 1, 5, 0, 0, 0},
       {6, 1, 1, 2, 2, 0, 48000, 224000, 0xC0}},
  };
  for (const Case& c : cases) {
    MediaProfile p = c.in;
    normaliseProfile(p, With(c.locks));
    EXPECT_EQ(p.streamMode, c.out.mode) << c.what;
    EXPECT_EQ(p.video.mpeg2, c.out.mpeg2) << c.what;
    EXPECT_EQ(p.audio.formatCode(), c.out.format) << c.what;
    EXPECT_EQ(p.audio.mpegLayer, c.out.layer) << c.what;
    EXPECT_EQ(p.audio.channels, c.out.channels) << c.what;
    EXPECT_EQ(p.audio.ac3Channels, c.out.ac3Channels) << c.what;
    EXPECT_EQ(p.audio.sampleRate, c.out.sampleRate) << c.what;
    EXPECT_EQ(p.audio.bitRate, c.out.bitRate) << c.what;
    EXPECT_EQ(p.audio.streamId, c.out.streamId) << c.what;
    // Without an audio stream the audio fields are leftovers that the locks don't touch, so they
    // are compared above but not asked to be valid.
    if (p.audioStreamCount > 0) {
      EXPECT_TRUE(p.audio.valid()) << c.what;
    }
  }
}

TEST(ComplianceRules, NormalisedBuiltInPresetsStayValid) {
  // Every combination of locks on every built-in title leaves encodable audio.
  const int32_t formats[] = {0, 1, 9, 10};
  // The value 0 stands beside the real channel counts so that a channel lock with no count chosen
  // is covered as well.
  const int32_t counts[] = {0, 1, 2, 6};
  for (int32_t kind = kPresetVcdNtsc; kind <= kPresetDvdPal; ++kind)
    for (int32_t format : formats)
      for (int32_t layer = 0; layer <= 2; ++layer)
        for (int32_t count : counts)
          for (int32_t mpeg2 = 0; mpeg2 <= 1; ++mpeg2) {
            MediaProfile p = Title(kind);
            // The three lock flags are on in each pass; the loops vary the locked values alone,
            // which makes 96 combinations for each of the four titles.
            normaliseProfile(p, With({1, mpeg2, 1, format, layer, 1, count}));
            EXPECT_TRUE(p.audio.valid()) << kind << " " << format << " " << layer << " " << count;
            EXPECT_TRUE(p.video.valid());
          }
}

// The two booleans say which locks to release. The channel lock goes with the audio: releasing the
// video alone gives 0, 1, 1, and releasing the audio alone gives 1, 0, 0.
TEST(ComplianceRules, ReleaseLocks) {
  struct Case { bool video, audio; int32_t videoLocked, audioLocked, channelsLocked; };
  const Case cases[] = {
      {true, true, 0, 0, 0}, {true, false, 0, 1, 1}, {false, true, 1, 0, 0},
      {false, false, 1, 1, 1}};
  for (const Case& c : cases) {
    // Built anew for each row with all locks on, since releasing changes the configuration in
    // place.
    AuthoringConfig config = With({1, 1, 1, 9, 0, 1, 6});
    releaseLocks(config, c.video, c.audio);
    EXPECT_EQ(config.videoLocked, c.videoLocked);
    EXPECT_EQ(config.audioLocked, c.audioLocked);
    EXPECT_EQ(config.channelsLocked, c.channelsLocked);
    EXPECT_EQ(config.audioFormat, 9) << "the locked choices themselves stay";
    EXPECT_EQ(config.channelCount, 6);
  }
}

// The choice returns which tabs are to be shown and whether the audio page must be reloaded, and
// it may change the profile. A reload doesn't always mean a new format: mode 4 turns formats 9 and
// 10 into 1, while mode 5 with format 10 and mode 8 with format 9 reload and keep the format.
TEST(ComplianceRules, StreamModeChoice) {
  struct Case { int32_t mode; int32_t format; bool videoTab, audioTab, reload; int32_t formatAfter; };
  const Case cases[] = {
      {1, 9, false, true, false, 9}, {2, 9, true, false, false, 9}, {3, 1, true, false, false, 1},
      {4, 9, true, true, true, 1},   {4, 10, true, true, true, 1},  {4, 1, true, true, false, 1},
      {5, 10, true, true, true, 10}, {7, 1, true, true, false, 1},  {8, 9, true, true, true, 9},
      {6, 9, true, true, false, 9},
  };
  for (const Case& c : cases) {
    // AC-3 rows start with six channels and id 0x82, so that leftovers of the old format would be
    // seen after the switch to MPEG audio. Other rows start from MPEG audio, which is turned into
    // LPCM below for format 10.
    MediaProfile p = c.format == kFormatAc3 ? Ac3(6, 448000, 0x82) : Mpeg(6, 1, 1);
    if (c.format == kFormatLpcm) p.useLpcmAudio();
    StreamModeChoice choice = applyStreamModeChoice(p, c.mode);
    EXPECT_EQ(choice.videoTab, c.videoTab) << c.mode;
    EXPECT_EQ(choice.audioTab, c.audioTab) << c.mode;
    EXPECT_EQ(choice.reloadAudioPage, c.reload) << c.mode << " " << c.format;
    EXPECT_EQ(p.audio.formatCode(), c.formatAfter) << c.mode;
    // These rows had their sound replaced, so the whole set of audio fields must fit the new
    // format: Layer II at 44100 Hz, id 0xC0 and no AC-3 channels left over.
    if (c.mode == 4 && c.reload) {
      EXPECT_EQ(p.audio.mpegLayer, 2);
      EXPECT_EQ(p.audio.sampleRate, 44100);
      EXPECT_EQ(p.audio.streamId, 0xC0);
      EXPECT_EQ(p.audio.ac3Channels, 0);
      EXPECT_TRUE(p.audio.valid());
    }
  }
  // Mode 5 also switches the rate control to 1, which the table doesn't look at.
  MediaProfile p = Mpeg(6, 1, 1);
  applyStreamModeChoice(p, 5);
  EXPECT_EQ(p.video.rateControl, 1);
}

// The source gets values that differ from the target's defaults in several places, so that a field
// left behind would show up in the comparison or the single checks.
TEST(ComplianceRules, CarryOverOutputChoice) {
  MediaProfile source = Ac3(6, 448000, 0x83);
  source.selectPreset(kPresetDvdPal, 0);
  source.setGop(15, 2);
  source.setMode8Third(9);
  source.bitRateCopy = 7000000;
  MediaProfile target = Title(kPresetVcdNtsc);
  // The target's own paths are set before the carry-over, since the test wants to see them survive
  // it.
  target.setSourcePath("Z:\\own.rsp");
  target.setOutputPath("Z:\\own.mpg", nullptr);
  carryOverOutputChoice(target, source);
  EXPECT_EQ(target.streamMode, source.streamMode);
  EXPECT_EQ(target.presetKind, kPresetDvdPal);
  // A result of 0 means equal, even though the target holds paths that the source was never given.
  EXPECT_EQ(target.compare(source), 0);
  EXPECT_EQ(target.gopLength, 15);
  EXPECT_EQ(target.bitRateCopy, 7000000);
  EXPECT_EQ(target.audio.streamId, 0x83);
  EXPECT_STREQ(target.sourcePath, "Z:\\own.rsp") << "the title keeps its own files";
  EXPECT_STREQ(target.outputPath, "Z:\\own.mpg");

  // Values no setter takes stay as they were.
  MediaProfile broken = source;
  // The fields are written directly, past the setters, because the point is a source holding
  // values that the setters refuse: mode 0, a width of 9999 and a sample rate of 12345.
  broken.streamMode = 0;
  broken.video.width = 9999;
  broken.audio.sampleRate = 12345;
  // An NTSC DVD title has known good values to fall back on: the refused ones must leave its
  // program mode, its width of 720 and its 48000 Hz in place.
  MediaProfile kept = Title(kPresetDvdNtsc);
  carryOverOutputChoice(kept, broken);
  EXPECT_EQ(kept.streamMode, kModeMpeg2Program);
  EXPECT_EQ(kept.video.width, 720);
  EXPECT_EQ(kept.audio.sampleRate, 48000);
}

}  // namespace
