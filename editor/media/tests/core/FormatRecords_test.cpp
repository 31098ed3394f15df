// The format records: setters refuse what no encoder could take, the MPEG audio reset keeps
// valid values, the AC-3 step is idempotent, and the bit-rate tables are what encoders use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/BitRateTables.h"
#include "editor/media/core/VideoFormat.h"

using namespace media;

namespace {

// NaN compares false with every number, so a check written as "refuse if too low or too high" lets
// it through, while infinity is stopped by an upper bound. Both are needed as inputs for that
// reason.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case starts from a fresh record, so after a refusal the field must still hold its default:
// 720, 480 or 6000000. That shows a refused value is not stored, clamped or half applied.
TEST(VideoFormat, SettersAcceptExactlyTheRanges) {
  struct Case { const char* what; int64_t value; bool accepted; };
  const Case sizes[] = {{"zero", 0, false}, {"one", 1, true}, {"4095", 4095, true},
                        {"4096", 4096, false}, {"negative", -720, false}};
  for (const Case& c : sizes) {
    VideoFormat v;
    EXPECT_EQ(v.setWidth(static_cast<int32_t>(c.value)), c.accepted) << c.what;
    EXPECT_EQ(v.width, c.accepted ? c.value : 720) << c.what;
    EXPECT_EQ(v.setHeight(static_cast<int32_t>(c.value)), c.accepted) << c.what;
    EXPECT_EQ(v.height, c.accepted ? c.value : 480) << c.what;
  }
  const Case rates[] = {{"zero", 0, false},          {"one", 1, true},
                        {"limit", 100000000, true},  {"above", 100000001, false},
                        {"negative", -1, false},     {"beyond 32 bits", 1LL << 33, false}};
  for (const Case& c : rates) {
    VideoFormat v;
    EXPECT_EQ(v.setBitRate(c.value), c.accepted) << c.what;
    EXPECT_EQ(v.bitRate, c.accepted ? c.value : 6000000) << c.what;
  }
}

// The upper bound is pinned between 120, which passes, and 120.5, which does not. A refused rate
// leaves the default, exactly kNtscRate, and the record must be valid after either outcome.
TEST(VideoFormat, FrameRateMustBeFiniteAndPositive) {
  struct Case { double rate; bool accepted; };
  const Case cases[] = {{25.0, true}, {kNtscRate, true}, {120.0, true}, {120.5, false},
                        {0.0, false}, {-25.0, false},    {kInf, false}, {kNaN, false}};
  for (const Case& c : cases) {
    VideoFormat v;
    EXPECT_EQ(v.setFrameRate(c.rate), c.accepted) << c.rate;
    if (!c.accepted) {
      EXPECT_EQ(v.frameRate, kNtscRate);
    }
    EXPECT_TRUE(v.valid());
  }
}

TEST(VideoFormat, AspectCodesFollowTheVideoType) {
  VideoFormat v;  // MPEG-2
  EXPECT_TRUE(v.setAspectCode(4));
  EXPECT_FALSE(v.setAspectCode(5));
  EXPECT_FALSE(v.setAspectCode(0));
  // The steps share one record and depend on their order: code 14 can only be stored once the type
  // is no longer MPEG-2, and it must still be there when the type is switched back. ASSERT stops
  // the test if a switch fails, as the later checks would then mean nothing.
  ASSERT_TRUE(v.setMpeg2(0));
  EXPECT_TRUE(v.setAspectCode(14));
  EXPECT_FALSE(v.setAspectCode(15));
  // Back to MPEG-2: code 14 has no meaning there and is mended.
  ASSERT_TRUE(v.setMpeg2(1));
  // The switch itself succeeds and replaces the code with 1, so a change of type cannot leave a
  // code that the new type lacks.
  EXPECT_EQ(v.aspectCode, 1);
  EXPECT_TRUE(v.valid());
  EXPECT_FALSE(v.setMpeg2(2));
}

// The fields are public and can be written past the setters, so valid() has to repeat their
// checks. The record is renewed before each bad value so that just one field can be the cause of
// the failure.
TEST(VideoFormat, ValidCatchesFieldsWrittenDirectly) {
  VideoFormat v;
  EXPECT_TRUE(v.valid());
  v.width = 0;
  EXPECT_FALSE(v.valid());
  v = VideoFormat();
  v.frameRate = kNaN;
  EXPECT_FALSE(v.valid());
  v = VideoFormat();
  v.bitRate = -5;
  EXPECT_FALSE(v.valid());
}

TEST(VideoFormat, EqualityUsesTheRateTolerance) {
  struct Case { double delta; bool equal; };
  // The tolerance lies between 0.0009 and 0.0011 and works in both directions. The deltas stay
  // clear of 0.001 itself because adding to a double rounds, and the outcome at the exact edge
  // could go either way.
  const Case cases[] = {{0.0, true}, {0.0009, true}, {-0.0009, true}, {0.0011, false},
                        {-0.0011, false}};
  for (const Case& c : cases) {
    VideoFormat a, b;
    b.frameRate = a.frameRate + c.delta;
    EXPECT_EQ(a == b, c.equal) << c.delta;
  }
  VideoFormat a, b;
  b.duration = 99;  // the length is not part of the format
  EXPECT_TRUE(a == b);
  b.shape = 2;
  EXPECT_FALSE(a.sameFrame(b));
  EXPECT_FALSE(a == b);
}

TEST(AudioFormat, SettersAcceptExactlyTheRanges) {
  // The setters are held as plain function pointers, which the lambdas below convert to only
  // because they capture nothing. Values travel as int64_t so that 1LL << 40 reaches setBitRate
  // whole; the lambdas that cast to int32_t would cut it to 0.
  struct Case { const char* what; bool (*set)(AudioFormat&, int64_t); int64_t value; bool ok; };
  auto channels = [](AudioFormat& a, int64_t v) { return a.setChannels(int32_t(v)); };
  auto rate = [](AudioFormat& a, int64_t v) { return a.setSampleRate(int32_t(v)); };
  auto bits = [](AudioFormat& a, int64_t v) { return a.setBitRate(v); };
  auto code = [](AudioFormat& a, int64_t v) { return a.setFormatCode(int32_t(v)); };
  auto layout = [](AudioFormat& a, int64_t v) { return a.setAc3Layout(int32_t(v)); };
  const Case cases[] = {
      {"1 channel", channels, 1, true},     {"2 channels", channels, 2, true},
      {"0 channels", channels, 0, false},   {"6 channels", channels, 6, false},
      {"32 kHz", rate, 32000, true},        {"44.1 kHz", rate, 44100, true},
      {"48 kHz", rate, 48000, true},        {"22.05 kHz", rate, 22050, false},
      {"96 kHz", rate, 96000, false},       {"8 kbit/s", bits, 8000, true},
      {"LPCM rate", bits, 1536000, true},   {"7999", bits, 7999, false},
      {"above LPCM", bits, 1536001, false}, {"huge", bits, 1LL << 40, false},
      {"MPEG audio", code, 1, true},        {"AC-3", code, 9, true},
      {"LPCM", code, 10, true},             {"code 2", code, 2, false},
      {"layout 2", layout, 2, true},        {"layout 6", layout, 6, true},
      {"layout 1", layout, 1, false},       {"layout 5", layout, 5, false},
  };
  for (const Case& c : cases) {
    AudioFormat a;
    AudioFormat before = a;
    EXPECT_EQ(c.set(a, c.value), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_TRUE(a == before) << c.what;
    }
  }
}

// 259 characters plus the terminating zero make 260. The refused name of 260 must leave the
// earlier one in place, so the order of the calls matters; a null pointer is accepted and clears
// the name.
TEST(AudioFormat, ExternalFileIsBounded) {
  AudioFormat a;
  std::string longest(259, 'a');
  EXPECT_TRUE(a.setExternalFile(longest.c_str()));
  EXPECT_EQ(std::string(a.externalFile), longest);
  std::string tooLong(260, 'b');
  EXPECT_FALSE(a.setExternalFile(tooLong.c_str()));
  EXPECT_EQ(std::string(a.externalFile), longest);
  EXPECT_TRUE(a.setExternalFile(nullptr));
  EXPECT_FALSE(a.hasExternalFile());
}

TEST(BitRateTables, HoldTheEncodersRates) {
  struct Case { const int32_t* table; int32_t count; int32_t expectedCount; int32_t first;
                int32_t last; };
  int32_t n1, n2, s2, s6;
  const int32_t* l1 = MpegAudioBitRates(1, &n1);
  const int32_t* l2 = MpegAudioBitRates(2, &n2);
  const int32_t* a2 = Ac3BitRates(2, &s2);
  const int32_t* a6 = Ac3BitRates(6, &s6);
  const Case cases[] = {{l1, n1, 14, 32000, 448000},
                        {l2, n2, 14, 32000, 384000},
                        {a2, s2, 9, 96000, 384000},
                        {a6, s6, 2, 384000, 448000}};
  for (const Case& c : cases) {
    // The pointer and the count are asserted before anything is indexed, since a null table or a
    // short count would make the reads below invalid.
    ASSERT_NE(c.table, nullptr);
    ASSERT_EQ(c.count, c.expectedCount);
    EXPECT_EQ(c.table[0], c.first);
    EXPECT_EQ(c.table[c.count - 1], c.last);
    // Strictly ascending order rules out duplicates and makes the first and last entries the
    // smallest and largest rates. The tie rule of NearestInTable also gets its meaning from it:
    // the first of two equally near rates is the lower one.
    for (int32_t i = 1; i < c.count; ++i) EXPECT_LT(c.table[i - 1], c.table[i]);
  }
  EXPECT_TRUE(TableHolds(l2, n2, 224000));
  EXPECT_FALSE(TableHolds(l2, n2, 288000));  // Layer I only
  EXPECT_TRUE(TableHolds(l1, n1, 288000));
  // Starts at a nonzero value so that the 0 checked below must have been written by the call for
  // the layer without a table.
  int32_t none = 7;
  EXPECT_EQ(MpegAudioBitRates(3, &none), nullptr);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(Ac3BitRates(1, &none), nullptr);
}

// 200000 is 8000 from 192000 but 24000 from 224000; 208000 is 16000 from both, so the earlier
// entry wins. Values beyond either end get the end entry, and without a table the value comes back
// unchanged.
TEST(BitRateTables, NearestPrefersTheFirstOnATie) {
  int32_t n;
  const int32_t* l2 = MpegAudioBitRates(2, &n);
  EXPECT_EQ(NearestInTable(l2, n, 200000), 192000);
  EXPECT_EQ(NearestInTable(l2, n, 208000), 192000);  // tie between 192k and 224k
  EXPECT_EQ(NearestInTable(l2, n, 1536000), 384000);
  EXPECT_EQ(NearestInTable(l2, n, -5), 32000);
  EXPECT_EQ(NearestInTable(nullptr, 0, 1234), 1234);
}

// All fields but the format code are written directly, because the setters would refuse rows such
// as 9 channels or 12345 Hz. The code is set first, so the direct writes have the last word.
AudioFormat Make(int32_t code, int32_t layer, int32_t channels, int32_t rate, int32_t bits,
                 int32_t id, int32_t layout) {
  AudioFormat a;
  a.setFormatCode(code);
  a.mpegLayer = layer;
  a.channels = channels;
  a.sampleRate = rate;
  a.bitRate = bits;
  a.streamId = id;
  a.ac3Channels = layout;
  return a;
}

TEST(AudioFormat, MpegResetKeepsValidValuesAndMendsTheRest) {
  struct Case { const char* what; AudioFormat in; AudioFormat out; };
  // A bad value gets a fixed default, not the nearest legal one: 1536000 becomes 224000 although
  // the nearest Layer II rate is 384000, and 12345 Hz becomes 44100, not 32000. Layer III turns
  // into Layer II but keeps 128000, which is legal there too.
  const Case cases[] = {
      {"valid Layer I kept", Make(1, 1, 1, 32000, 288000, 0xC3, 0),
       Make(1, 1, 1, 32000, 288000, 0xC3, 0)},
      {"valid Layer II kept", Make(1, 2, 2, 48000, 192000, 0xC1, 0),
       Make(1, 2, 2, 48000, 192000, 0xC1, 0)},
      {"Layer I rate not in Layer II", Make(1, 2, 2, 44100, 288000, 0xC0, 0),
       Make(1, 2, 2, 44100, 224000, 0xC0, 0)},
      {"LPCM", Make(10, 0, 2, 48000, 1536000, 0xA0, 0), Make(1, 2, 2, 48000, 224000, 0xC0, 0)},
      {"AC-3 5.1", Make(9, 0, 2, 48000, 448000, 0x82, 6), Make(1, 2, 2, 48000, 224000, 0xC0, 0)},
      {"Layer III", Make(1, 3, 2, 44100, 128000, 0xC0, 0), Make(1, 2, 2, 44100, 128000, 0xC0, 0)},
      {"junk", Make(1, 7, 9, 12345, -1, 0x11, 3), Make(1, 2, 2, 44100, 224000, 0xC0, 0)},
  };
  for (const Case& c : cases) {
    AudioFormat a = c.in;
    a.resetToDefaultMpegAudio();
    EXPECT_TRUE(a == c.out) << c.what;
    EXPECT_TRUE(a.valid()) << c.what;
    AudioFormat again = a;
    again.resetToDefaultMpegAudio();
    EXPECT_TRUE(again == a) << c.what << ": not idempotent";
  }
}

TEST(AudioFormat, Ac3StepIsIdempotentAndValid) {
  struct Case { const char* what; AudioFormat in; AudioFormat out; };
  // Here the bit rate does move to the nearest entry: 64000 becomes 96000 and 1536000 becomes
  // 384000. The layout must be settled first, since it picks the table: 192000 stands for layout 2
  // but becomes 384000 for layout 6. A rate of 0 gets 448000 with layout 6, not the nearest entry.
  // The channels field stays 2 even for 5.1, which is told by the layout alone.
  const Case cases[] = {
      {"AC-3 stereo kept", Make(9, 0, 2, 48000, 192000, 0x83, 2),
       Make(9, 0, 2, 48000, 192000, 0x83, 2)},
      {"AC-3 5.1 kept", Make(9, 0, 2, 48000, 448000, 0x80, 6),
       Make(9, 0, 2, 48000, 448000, 0x80, 6)},
      {"5.1 below its table", Make(9, 0, 2, 48000, 192000, 0x80, 6),
       Make(9, 0, 2, 48000, 384000, 0x80, 6)},
      {"from Layer II", Make(1, 2, 2, 44100, 224000, 0xC0, 0),
       Make(9, 0, 2, 48000, 224000, 0x80, 2)},
      {"from mono Layer II", Make(1, 2, 1, 44100, 64000, 0xC0, 0),
       Make(9, 0, 2, 48000, 96000, 0x80, 2)},
      {"from LPCM", Make(10, 0, 2, 48000, 1536000, 0xA0, 0),
       Make(9, 0, 2, 48000, 384000, 0x80, 2)},
      {"no bit rate", Make(9, 0, 2, 48000, 0, 0x80, 5), Make(9, 0, 2, 48000, 448000, 0x80, 6)},
  };
  for (const Case& c : cases) {
    AudioFormat a = c.in;
    a.ac3DefaultStep();
    EXPECT_TRUE(a == c.out) << c.what << ": " << a.bitRate << " " << a.ac3Channels;
    EXPECT_TRUE(a.valid()) << c.what;
    AudioFormat again = a;
    again.ac3DefaultStep();
    EXPECT_TRUE(again == a) << c.what << ": not idempotent";
  }
}

TEST(AudioFormat, ValidChecksEachFormatsRules) {
  struct Case { const char* what; AudioFormat a; bool valid; };
  // The failing rows break one rule each: 384000 is a legal stereo AC-3 rate, so only 44100 Hz
  // spoils that row, and 448000 passes with layout 6 but not 2. Layer III is valid here even
  // though MpegAudioBitRates has no table for it.
  const Case cases[] = {
      {"Layer II", Make(1, 2, 2, 44100, 224000, 0xC0, 0), true},
      {"Layer II odd rate", Make(1, 2, 2, 44100, 225000, 0xC0, 0), false},
      {"Layer III", Make(1, 3, 2, 44100, 128000, 0xC0, 0), true},
      {"layer 0 MPEG", Make(1, 0, 2, 44100, 224000, 0xC0, 0), false},
      {"AC-3 at 44.1", Make(9, 0, 2, 44100, 384000, 0x80, 2), false},
      {"AC-3 6 at 448", Make(9, 0, 2, 48000, 448000, 0x80, 6), true},
      {"AC-3 2 at 448", Make(9, 0, 2, 48000, 448000, 0x80, 2), false},
      {"LPCM", Make(10, 0, 2, 48000, 1536000, 0xA0, 0), true},
      {"LPCM mono", Make(10, 0, 1, 48000, 1536000, 0xA0, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.valid(), c.valid) << c.what;
}

// The results are the three rates that setSampleRate accepts, so any input can be turned into a
// usable one; inputs outside the range go to the nearer end.
TEST(AudioFormat, ClosestSampleRate) {
  EXPECT_EQ(AudioFormat::ClosestSampleRate(8000), 32000);
  EXPECT_EQ(AudioFormat::ClosestSampleRate(22050), 32000);
  EXPECT_EQ(AudioFormat::ClosestSampleRate(44100), 44100);
  EXPECT_EQ(AudioFormat::ClosestSampleRate(47999), 48000);
  EXPECT_EQ(AudioFormat::ClosestSampleRate(96000), 48000);
}

}  // namespace
