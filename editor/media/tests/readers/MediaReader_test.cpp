// The media reader on clips of every kind the library reads. The same table runs in the
// native build (Debian's FFmpeg) and in the Windows build under Wine (the cross-built
// FFmpeg inside RsMedia.dll), so both read kinds, formats, stream counts and lengths alike.
#include <gtest/gtest.h>

#include <cmath>

#include "discwright/host/MediaReader.h"
#include "editor/media/core/AudioFormat.h"
#include "editor/media/core/VideoFormat.h"
#include "editor/media/tests/readers/Fixtures.h"

using media_test::Fixture;

namespace {

// What the reader should answer for one clip. The rows below fill the fields by position, so a new
// field needs a value in the same place in each row. Where a clip lacks a video or audio stream,
// the zeros in those columns are fillers and are not compared.
struct ClipCase {
  const char* file;
  int32_t kind;
  int32_t videoStreams;
  int32_t audioStreams;
  // The first video stream (when there is one).
  int32_t width, height;
  double frameRate;  // 0: a still, no rate
  int32_t mpeg2;
  int32_t aspectCode;
  // The first audio stream (when there is one).
  int32_t formatCode, layer, channels, sampleRate, audioBitRate, streamId;
  double length;  // seconds, within 0.1
};

const double kPal = 25.0;
// Written as a fraction because rates are compared to within 1e-9; the rounded 29.97 would be off
// by about 0.00003 and fail.
const double kNtsc = 30000.0 / 1001.0;

// Every clip as tests/make-fixtures makes it.
const ClipCase kClips[] = {
    // file               kind vid aud  w    h    rate  mpeg2 asp  fmt ly ch  Hz     bit/s    id    length
    {"ps_mpeg2_ac3.mpg",  1,   1,  1,   720, 576, kPal,  1,   1,   9,  0, 2, 48000, 192000,  0x80, 2.0},
    {"mpeg1_mp2.mpg",     1,   1,  1,   352, 288, kPal,  0,   1,   1,  2, 2, 44100, 224000,  0xC0, 2.0},
    {"h264_aac.mp4",      2,   1,  1,   640, 360, kNtsc, 1,   3,   1,  0, 2, 48000, 0,       0xC0, 2.0},
    {"mpeg4_mp3.avi",     2,   1,  1,   320, 240, kPal,  1,   2,   1,  3, 1, 44100, 128000,  0xC0, 2.04},
    {"tone.wav",          3,   0,  1,   0,   0,   0,     0,   0,   10, 0, 2, 48000, 1536000, 0xA0, 1.5},
    {"still.png",         4,   1,  0,   640, 480, 0,     1,   2,   0,  0, 0, 0,     0,       0,    0.0},
    {"clip.ts",           2,   1,  1,   720, 480, kNtsc, 1,   1,   1,  2, 1, 48000, 192000,  0xC0, 2.0},
    {"two_audio.mpg",     1,   1,  2,   720, 480, kNtsc, 1,   1,   1,  2, 2, 48000, 192000,  0xC0, 2.0},
    {"video.m2v",         7,   1,  0,   720, 576, kPal,  1,   1,   0,  0, 0, 0,     0,       0,    2.0},
    {"sound.ac3",         7,   0,  1,   0,   0,   0,     0,   0,   9,  0, 2, 48000, 192000,  0x80, 2.0},
    {"sound.mp2",         7,   0,  1,   0,   0,   0,     0,   0,   1,  2, 2, 44100, 192000,  0xC0, 2.0},
};

// One reader opens all the clips in turn without a Close between them, so anything kept from the
// clip before, such as a video stream carried into tone.wav, fails the next row.
TEST(MediaReader, ReadsEveryKindOfClip) {
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader);
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(reader->Open(Fixture(c.file).c_str(), media::kOpenAny));
    EXPECT_TRUE(reader->isOpen());
    EXPECT_EQ(reader->mediaKind(), c.kind);
    EXPECT_EQ(reader->videoStreamCount(), c.videoStreams);
    EXPECT_EQ(reader->audioStreamCount(), c.audioStreams);
    EXPECT_NEAR(reader->length(), c.length, 0.1);

    VideoFormat video;
    // The return value tells whether there is such a stream, so a sound file must answer false
    // here and not a format full of zeros.
    EXPECT_EQ(reader->videoFormat(&video), c.videoStreams > 0);
    if (c.videoStreams) {
      // Streams are numbered from 1, and the first is selected on opening.
      EXPECT_EQ(reader->videoStream(), 1);
      EXPECT_EQ(video.width, c.width);
      EXPECT_EQ(video.height, c.height);
      if (c.frameRate > 0) {
        EXPECT_NEAR(video.frameRate, c.frameRate, 1e-9);
      }
      EXPECT_EQ(video.mpeg2, c.mpeg2);
      EXPECT_EQ(video.aspectCode, c.aspectCode);
      EXPECT_EQ(video.shape, 1);
      // Expected of pictures and MP4 files as well, so an id reported here does not prove that the
      // container has such ids.
      EXPECT_EQ(video.streamId, 0xE0);
      EXPECT_GT(video.bitRate, 0);
    }

    AudioFormat audio;
    EXPECT_EQ(reader->audioFormat(&audio), c.audioStreams > 0);
    if (c.audioStreams) {
      EXPECT_EQ(reader->audioStream(), 1);
      EXPECT_EQ(audio.formatCode(), c.formatCode);
      EXPECT_EQ(audio.mpegLayer, c.layer);
      EXPECT_EQ(audio.channels, c.channels);
      EXPECT_EQ(audio.sampleRate, c.sampleRate);
      // A 0 in the table means that no exact rate is expected, as for the AAC clip; the check
      // below still demands a positive one.
      if (c.audioBitRate) {
        EXPECT_EQ(audio.bitRate, c.audioBitRate);
      }
      EXPECT_GT(audio.bitRate, 0);
      EXPECT_EQ(audio.streamId, c.streamId);
      EXPECT_EQ(audio.audioValueA, 1);
      EXPECT_NEAR(audio.duration, c.length, 0.1);
    }
  }
  // The disc formats' sources are valid targets as they are.
  ASSERT_TRUE(reader->Open(Fixture("ps_mpeg2_ac3.mpg").c_str(), media::kOpenVideo));
  VideoFormat dvd;
  AudioFormat ac3;
  ASSERT_TRUE(reader->videoFormat(&dvd));
  ASSERT_TRUE(reader->audioFormat(&ac3));
  EXPECT_TRUE(dvd.valid());
  EXPECT_TRUE(ac3.valid());
  EXPECT_EQ(ac3.ac3Channels, 2);
}

// A mode asks for a kind of content, and a clip without it is refused even though its format is
// readable: tone.wav fails for video and video.m2v for audio. The bare numbers probe the edges of
// the mode range, where 5 is accepted while 6 and -1 are not.
TEST(MediaReader, OpensOnlyWhatTheModeNeeds) {
  struct Case {
    const char* file;
    int32_t mode;
    bool opens;
  } cases[] = {
      {"tone.wav", media::kOpenAudio, true},        {"tone.wav", media::kOpenVideo, false},
      {"tone.wav", media::kOpenPicture, false},     {"still.png", media::kOpenPicture, true},
      {"still.png", media::kOpenAudio, false},      {"video.m2v", media::kOpenAudio, false},
      {"video.m2v", media::kOpenVideo, true},       {"h264_aac.mp4", 4, true},
      {"h264_aac.mp4", 5, true},                    {"h264_aac.mp4", 6, false},
      {"h264_aac.mp4", -1, false},                  {"not_media.mpg", media::kOpenAny, false},
      {"no_such_clip.mpg", media::kOpenAny, false}, {"", media::kOpenAny, false},
  };
  MediaReaderPtr reader(MediaReader::Create());
  for (const Case& c : cases) {
    // The empty name is passed on as it is, since Fixture would turn it into the path of the
    // folder.
    const std::string path = c.file[0] ? Fixture(c.file) : std::string();
    // The reader is shared on purpose: still.png opens as a picture and is then refused for audio,
    // so the checks below would find what the first opening left.
    EXPECT_EQ(reader->Open(path.c_str(), c.mode), c.opens) << c.file << " mode " << c.mode;
    EXPECT_EQ(reader->isOpen(), c.opens);
    if (!c.opens) {
      // A refused file leaves nothing of an earlier one behind.
      EXPECT_EQ(reader->mediaKind(), 0);
      EXPECT_EQ(reader->audioStreamCount(), 0);
      VideoFormat v;
      EXPECT_FALSE(reader->videoFormat(&v));
    }
  }
  EXPECT_FALSE(reader->Open(nullptr, 0));
}

// One argument takes either a stream number counted from 1 or a program stream id such as 0xC1.
// Both name the same streams here: 1 is 0xC0 and 2 is 0xC1.
TEST(MediaReader, SelectsStreamsByNumberOrProgramStreamId) {
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader->Open(Fixture("two_audio.mpg").c_str(), media::kOpenVideo));
  // The steps build on each other, so their order matters. A refused request must keep the earlier
  // choice: after 2 is accepted, asking for 3 leaves stream 2 selected.
  struct Step {
    int32_t which;
    bool accepted;
    int32_t selected;  // afterwards
    int32_t streamId;
  } steps[] = {
      {2, true, 2, 0xC1},     {3, false, 2, 0xC1},  {0, false, 2, 0xC1},   {-1, false, 2, 0xC1},
      {0xC0, true, 1, 0xC0},  {0xC1, true, 2, 0xC1}, {0xC2, false, 2, 0xC1}, {0x80, false, 2, 0xC1},
      {0xE0, false, 2, 0xC1},  // a video id is no audio stream
      {1, true, 1, 0xC0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(reader->selectAudioStream(s.which), s.accepted) << s.which;
    EXPECT_EQ(reader->audioStream(), s.selected) << s.which;
    AudioFormat a;
    ASSERT_TRUE(reader->audioFormat(&a));
    EXPECT_EQ(a.streamId, s.streamId) << s.which;
    // This field carries the number of the selected stream, so it must change together with the
    // id.
    EXPECT_EQ(a.audioValueA, s.selected);
  }
  EXPECT_TRUE(reader->selectVideoStream(0xE0));
  EXPECT_TRUE(reader->selectVideoStream(1));
  EXPECT_FALSE(reader->selectVideoStream(2));
  EXPECT_FALSE(reader->selectVideoStream(0xE1));
  EXPECT_EQ(reader->videoStream(), 1);

  // Program-stream ids mean nothing in other containers.
  ASSERT_TRUE(reader->Open(Fixture("h264_aac.mp4").c_str(), media::kOpenVideo));
  // The clip table expects 0xC0 as the reported id of this very file, yet it cannot be used to
  // select the stream; only the number works.
  EXPECT_FALSE(reader->selectAudioStream(0xC0));
  EXPECT_TRUE(reader->selectAudioStream(1));

  reader->Close();
  // The same call succeeded just before Close, so the refusal comes from the closed state.
  EXPECT_FALSE(reader->selectAudioStream(1));
  EXPECT_EQ(reader->length(), 0.0);
}

}  // namespace
