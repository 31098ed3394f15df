// The media-description base: built-in preset values that pass their own checks, the disc
// validators, the comparison, copies and the bounded setters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/media/core/MediaDescription.h"

using namespace media;

namespace {

MediaDescription WithAudio(int32_t code) {
  MediaDescription d;
  switch (code) {
    case kFormatAc3:
      d.audio.setFormatCode(kFormatAc3);
      d.audio.setAc3Layout(6);
      d.audio.bitRate = 448000;
      d.audio.sampleRate = 48000;
      d.audio.mpegLayer = 0;
      d.audio.streamId = 0x81;
      break;
    case kFormatLpcm:
      d.audio.setFormatCode(kFormatLpcm);
      d.audio.mpegLayer = 0;
      d.audio.sampleRate = 48000;
      d.audio.bitRate = kLpcmBitRate;
      d.audio.streamId = 0xA0;
      break;
    default:
      d.audio.mpegLayer = 1;
      d.audio.channels = 1;
      d.audio.sampleRate = 32000;
      d.audio.bitRate = 96000;
      break;
  }
  return d;
}

TEST(MediaDescription, BuiltInPresetsPassTheirChecksFromEveryAudioFormat) {
  for (int32_t code : {kFormatMpegAudio, kFormatAc3, kFormatLpcm}) {
    for (int32_t kind = kPresetVcdNtsc; kind <= kPresetDvdPal; ++kind) {
      MediaDescription d = WithAudio(code);
      ASSERT_EQ(d.selectPreset(kind, 1), 1);
      EXPECT_EQ(d.presetKind, kind);
      EXPECT_TRUE(d.video.valid()) << kind;
      EXPECT_TRUE(d.audio.valid()) << "kind " << kind << " from audio " << code;
      EXPECT_EQ(d.bitRateCopy, d.video.bitRate);
      if (kind <= kPresetVcdPal) {
        EXPECT_EQ(d.streamMode, kModeVcd);
        EXPECT_TRUE(d.acceptsMode5()) << "kind " << kind << " from audio " << code;
      } else {
        EXPECT_EQ(d.streamMode, kModeMpeg2Program);
        EXPECT_TRUE(d.acceptsDvd()) << "kind " << kind << " from audio " << code;
        EXPECT_EQ(d.audio.formatCode(), code) << "the DVD presets keep the kind of audio";
        EXPECT_EQ(d.video.height, kind == kPresetDvdNtsc ? 480 : 576);
      }
    }
  }
}

TEST(MediaDescription, SelectPresetWithoutApplyOnlyRelabels) {
  MediaDescription d;
  d.video.width = 640;
  ASSERT_EQ(d.selectPreset(kPresetDvdPal, 0), 1);
  EXPECT_EQ(d.presetKind, kPresetDvdPal);
  EXPECT_EQ(d.video.width, 640);
  ASSERT_EQ(d.selectPreset(kPresetCustom, 1), 1);
  EXPECT_EQ(d.presetKind, kPresetCustom);
  EXPECT_EQ(d.video.width, 640);
  EXPECT_EQ(d.selectPreset(6, 1), 0);
  EXPECT_EQ(d.selectPreset(-1, 0), 0);
  EXPECT_EQ(d.presetKind, kPresetCustom);
}

struct Picture { int32_t mpeg2, width, height; double rate; int32_t bitRate; };

void Apply(MediaDescription& d, const Picture& p) {
  d.video.mpeg2 = p.mpeg2;
  d.video.width = p.width;
  d.video.height = p.height;
  d.video.frameRate = p.rate;
  d.video.bitRate = p.bitRate;
}

TEST(MediaDescription, Mode5Validator) {
  struct Case { const char* what; Picture p; int32_t layer, rate, bits, channels; bool ok; };
  const Case cases[] = {
      {"NTSC", {0, 352, 240, kNtscRate, 1150000}, 2, 44100, 224000, 2, true},
      {"PAL", {0, 352, 288, 25.0, 1000000}, 2, 44100, 224000, 2, true},
      {"PAL size at NTSC rate", {0, 352, 288, kNtscRate, 1150000}, 2, 44100, 224000, 2, false},
      {"rate within tolerance", {0, 352, 240, 29.9705, 1150000}, 2, 44100, 224000, 2, true},
      {"MPEG-2", {1, 352, 240, kNtscRate, 1150000}, 2, 44100, 224000, 2, false},
      {"bit rate", {0, 352, 240, kNtscRate, 1150001}, 2, 44100, 224000, 2, false},
      {"Layer I", {0, 352, 240, kNtscRate, 1150000}, 1, 44100, 224000, 2, false},
      {"48 kHz", {0, 352, 240, kNtscRate, 1150000}, 2, 48000, 224000, 2, false},
      {"192 kbit/s", {0, 352, 240, kNtscRate, 1150000}, 2, 44100, 192000, 2, false},
      {"mono", {0, 352, 240, kNtscRate, 1150000}, 2, 44100, 224000, 1, false},
  };
  for (const Case& c : cases) {
    MediaDescription d;
    Apply(d, c.p);
    d.audio.mpegLayer = c.layer;
    d.audio.sampleRate = c.rate;
    d.audio.bitRate = c.bits;
    d.audio.channels = c.channels;
    EXPECT_EQ(d.acceptsMode5(), c.ok) << c.what;
  }
  MediaDescription ac3;
  Apply(ac3, {0, 352, 240, kNtscRate, 1150000});
  ac3.audio.setFormatCode(kFormatAc3);
  EXPECT_FALSE(ac3.acceptsMode5());
}

TEST(MediaDescription, Mode7Validator) {
  struct Case { const char* what; Picture p; int32_t rate, bits, channels; bool ok; };
  const Case cases[] = {
      {"NTSC", {1, 480, 480, kNtscRate, 2600000}, 44100, 224000, 2, true},
      {"PAL mono", {1, 480, 576, 25.0, 2000000}, 44100, 96000, 1, true},
      {"MPEG-1", {0, 480, 480, kNtscRate, 2600000}, 44100, 224000, 2, false},
      {"bit rate", {1, 480, 576, 25.0, 2600001}, 44100, 224000, 2, false},
      {"width", {1, 720, 576, 25.0, 2600000}, 44100, 224000, 2, false},
      {"48 kHz", {1, 480, 576, 25.0, 2600000}, 48000, 224000, 2, false},
      {"odd audio rate", {1, 480, 576, 25.0, 2600000}, 44100, 225000, 2, false},
  };
  for (const Case& c : cases) {
    MediaDescription d;
    Apply(d, c.p);
    d.audio.sampleRate = c.rate;
    d.audio.bitRate = c.bits;
    d.audio.channels = c.channels;
    EXPECT_EQ(d.acceptsMode7(), c.ok) << c.what;
  }
}

TEST(MediaDescription, DvdTest) {
  struct Case { const char* what; Picture p; int32_t audioRate; bool ok; };
  const Case cases[] = {
      {"NTSC", {1, 720, 480, kNtscRate, 9802000}, 48000, true},
      {"PAL", {1, 720, 576, 25.0, 6000000}, 48000, true},
      {"44.1 kHz audio", {1, 720, 576, 25.0, 6000000}, 44100, false},
      {"over the ceiling", {1, 720, 480, kNtscRate, 9802001}, 48000, false},
      {"576 lines at 29.97", {1, 720, 576, kNtscRate, 6000000}, 48000, false},
      {"MPEG-1", {0, 720, 576, 25.0, 6000000}, 48000, false},
  };
  for (const Case& c : cases) {
    MediaDescription d;
    Apply(d, c.p);
    d.audio.sampleRate = c.audioRate;
    EXPECT_EQ(d.acceptsDvd(), c.ok) << c.what;
  }
}

TEST(MediaDescription, CompareReportsWhatDiffers) {
  MediaDescription a;
  EXPECT_EQ(a.compare(a), 0);
  struct Case { const char* what; void (*change)(MediaDescription&); int bits; };
  const Case cases[] = {
      {"nothing", [](MediaDescription&) {}, 0},
      {"rate inside ε", [](MediaDescription& d) { d.video.frameRate += 0.0009; }, 0},
      {"rate outside ε",
       [](MediaDescription& d) { d.video.frameRate += 0.002; }, MediaDescription::kDifferVideo},
      {"width", [](MediaDescription& d) { d.video.width = 704; }, MediaDescription::kDifferVideo},
      {"audio layer", [](MediaDescription& d) { d.audio.mpegLayer = 1; },
       MediaDescription::kDifferAudio},
      {"stream mode", [](MediaDescription& d) { d.streamMode = 8; },
       MediaDescription::kDifferStreamMode},
      {"mode 8", [](MediaDescription& d) { d.setMode8Third(5); }, MediaDescription::kDifferMode8},
      {"paths and options do not count",
       [](MediaDescription& d) {
         d.setOutputPath("x.mpg", nullptr);
         d.gopLength = 3;
         d.video.rateControl = 1;
       },
       0},
      {"video and audio",
       [](MediaDescription& d) {
         d.video.mpeg2 = 0;
         d.audio.sampleRate = 48000;
       },
       MediaDescription::kDifferVideo | MediaDescription::kDifferAudio},
  };
  for (const Case& c : cases) {
    MediaDescription b;
    c.change(b);
    EXPECT_EQ(a.compare(b), c.bits) << c.what;
    EXPECT_EQ(b.compare(a), c.bits) << c.what;
  }
}

TEST(MediaDescription, CopiesCarryEveryField) {
  MediaDescription a;
  a.setSourcePath("Z:\\tmp\\a.rsp");
  a.setOutputPath("Z:\\tmp\\a.mpg", "Z:\\tmp\\a.mp2");
  a.storeOutputPath(nullptr, 1);
  a.setCapabilities(kCapAc3 | kCapLpcm | 64);
  a.setMode8First(34);
  a.setMode8Second(33);
  a.setMode8Third(7);
  a.audio.setExternalFile("Z:\\tmp\\voice.wav");
  a.encoderOptions[3] = 8;
  MediaDescription b(a);
  MediaDescription c;
  c = a;
  for (const MediaDescription* d : {&b, &c}) {
    EXPECT_STREQ(d->sourcePath, "Z:\\tmp\\a.rsp");
    EXPECT_STREQ(d->outputPath, "Z:\\tmp\\a.mpg");
    EXPECT_STREQ(d->secondOutputPath, "Z:\\tmp\\a.mp2");
    EXPECT_EQ(d->outputFixed(), 1);
    EXPECT_EQ(d->capabilities(), kCapAc3 | kCapLpcm);
    EXPECT_EQ(d->mode8First(), 34);
    EXPECT_EQ(d->mode8Third(), 7);
    EXPECT_STREQ(d->audio.externalFile, "Z:\\tmp\\voice.wav");
    EXPECT_EQ(d->encoderOptions[3], 8);
    EXPECT_EQ(d->compare(a), 0);
  }
  MediaDescription& same = c;
  c = same;  // self-assignment keeps everything
  EXPECT_STREQ(c.outputPath, "Z:\\tmp\\a.mpg");
}

TEST(MediaDescription, SettersRefuseWhatCannotBeStored) {
  MediaDescription d;
  std::string longest(259, 'p'), tooLong(260, 'q');
  EXPECT_EQ(d.setOutputPath(longest.c_str(), nullptr), 1);
  EXPECT_EQ(d.setOutputPath(tooLong.c_str(), nullptr), 0);
  EXPECT_EQ(d.setOutputPath("a.mpg", tooLong.c_str()), 0);
  EXPECT_EQ(std::string(d.outputPath), longest);
  EXPECT_EQ(d.setOutputPath(nullptr, "b.mp2"), 0);
  EXPECT_FALSE(d.setSourcePath(tooLong.c_str()));
  EXPECT_EQ(d.openSource(tooLong.c_str()), 0);
  EXPECT_EQ(d.openSource("Z:\\x.rsp"), 1);
  EXPECT_STREQ(d.sourcePath, "Z:\\x.rsp");
  EXPECT_FALSE(d.storeOutputPath(tooLong.c_str(), 1));
  EXPECT_EQ(d.outputFixed(), 0);

  for (int32_t mode : {0, 11, -1}) EXPECT_FALSE(d.setStreamMode(mode)) << mode;
  for (int32_t mode = 1; mode <= 10; ++mode) EXPECT_TRUE(d.setStreamMode(mode));
  EXPECT_FALSE(d.setRangeStart(-1));
  EXPECT_FALSE(d.setRangeEnd(std::nan("")));
  EXPECT_FALSE(d.setHostDuration(HUGE_VAL));
  EXPECT_TRUE(d.setRangeStart(2.5));
  EXPECT_TRUE(d.setRangeEnd(7.5));
  EXPECT_EQ(d.markIn, 2.5);
  EXPECT_EQ(d.markOut, 7.5);
  EXPECT_FALSE(d.setMode8First(-1));
  EXPECT_FALSE(d.setMode8Second(0x2000));
  EXPECT_TRUE(d.setMode8Second(0x1FFF));
  EXPECT_FALSE(d.setAudioFormatCode(3));
  EXPECT_TRUE(d.setAudioFormatCode(kFormatLpcm));
  EXPECT_EQ(d.audioFormatCode(), kFormatLpcm);
}

struct Lines : TextSink {
  std::vector<std::string> lines;
  void line(const char* text) override { lines.push_back(text); }
};

TEST(MediaDescription, DescriptionNamesTheTarget) {
  MediaDescription d;
  d.selectPreset(kPresetDvdPal, 1);
  d.setSourcePath("Z:\\p.rsp");
  Lines sink;
  d.writeHostDescription(&sink, 0);
  ASSERT_EQ(sink.lines.size(), 5u);
  EXPECT_EQ(sink.lines[0], "Source: Z:\\p.rsp");
  EXPECT_NE(sink.lines[3].find("720x576"), std::string::npos);
  EXPECT_NE(sink.lines[4].find("48000 Hz"), std::string::npos);
  d.writeHostDescription(nullptr, 0);  // nothing without a sink
}

}  // namespace
