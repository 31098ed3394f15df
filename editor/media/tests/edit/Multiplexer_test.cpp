// The multiplexer through its contract: open errors, steps, progress and the callback,
// a stop half-way, a full disk, release before the end, nested projects through the hooks.

#include "discwright/host/Multiplexer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "discwright/host/MediaReader.h"
#include "discwright/host/Track.h"
#include "editor/media/tests/readers/Fixtures.h"

namespace {

// Runs whole multiplexing jobs on fixture clips and reads the finished files back with the media
// reader. A test builds a profile and closed edit lists, passes them to open() with the sources,
// then calls step() for as long as it returns kContinue; lastStep() ends a job early. The final
// code, error() and the file on disk must agree: a file remains after kEnd, and none after an
// error or an early release. Output goes to the fixture folder, and tests that finish a file
// delete it themselves.
std::string Output(const char* name) {
  return media_test::FixtureDir() + media_test::Separator() + "mux-test-" + name;
}

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Returns -1 when the file cannot be opened, which keeps a missing file apart from an empty one of
// 0 bytes.
int64_t FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Sets no start, because append() places the segment at the end of the list whatever its start
// says.
media::EditSegment Clip(const std::string& file, double in, double length) {
  media::EditSegment s;
  std::strcpy(s.file, file.c_str());
  s.inPoint = in;
  s.length = length;
  return s;
}

media::EditSegment Gap(double length) {
  media::EditSegment s;
  s.kind = media::EditSegment::kGap;
  s.length = length;
  return s;
}

// Returns a closed list: neighbouring gaps are joined and nothing more can be appended. The check
// is an EXPECT because gtest's ASSERT macros only work in functions that return void.
EditListPtr List(std::initializer_list<media::EditSegment> segments) {
  EditListPtr list(EditList::Create());
  for (const media::EditSegment& s : segments) EXPECT_TRUE(list->append(s));
  list->finish();
  return list;
}

// A PAL DVD title: MPEG-2 720×576 at 25, AC-3 at 48 kHz, 3 Mbit/s to keep it small.
MediaDescription DvdProfile(const std::string& output) {
  MediaDescription p;
  p.setStreamMode(media::kModeMpeg2Program);
  p.video.setSize(720, 576);
  p.video.setFrameRate(25);
  p.video.setBitRate(3000000);
  p.audio.ac3DefaultStep();
  p.setOutputPath(output.c_str(), nullptr);
  return p;
}

// Collects what the multiplexer reports during a job. Store is static so that it can serve as a
// plain callback, and it finds its object through the context pointer. That pointer must therefore
// be the Events object given to setCallback.
struct Events {
  std::vector<int32_t> progress;
  int pictures = 0;
  static void Store(void* context, int32_t event, int32_t value) {
    Events* e = static_cast<Events*>(context);
    if (event == media::kMuxEventProgress) e->progress.push_back(value);
    if (event == media::kMuxEventPicture) ++e->pictures;
  }
};

TEST(Multiplexer, OpenErrors) {
  const std::string clip = media_test::Fixture("ps_mpeg2_ac3.mpg");
  const std::string out = Output("errors.mpg");
  EditListPtr video = List({Clip(clip, 0, 1)});
  EditListPtr audio = List({Clip(clip, 0, 1)});
  EditListPtr missing = List({Clip(media_test::Fixture("no-such-clip.mpg"), 0, 1)});
  // Never filled, so it is a list with no segments, as opposed to the null list of the "no
  // streams" case.
  EditListPtr empty(EditList::Create());

  MediaDescription dvd = DvdProfile(out);
  // The faulty profiles start as copies of the good DVD profile, and each is changed only as far
  // as its error needs.
  MediaDescription layer3 = dvd;
  layer3.setStreamMode(media::kModeAudioOnly);
  layer3.audio.resetToDefaultMpegAudio();
  layer3.audio.mpegLayer = 3;
  layer3.audio.bitRate = 128000;
  MediaDescription ac3System = dvd;
  ac3System.setStreamMode(media::kModeMpeg1System);
  // The picture is switched to MPEG-1 along with the container, which leaves the AC-3 sound as the
  // reason for the refusal.
  ac3System.video.setMpeg2(0);
  MediaDescription noFolder = dvd;
  noFolder.setOutputPath((media_test::FixtureDir() + media_test::Separator() + "no-such-folder" +
                          media_test::Separator() + "x.mpg").c_str(), nullptr);
  struct Case {
    const char* name;
    const MediaDescription* profile;
    const EditList* video;
    const EditList* audio;
    int32_t want;
  } cases[] = {
      {"no profile", nullptr, video.get(), audio.get(), Multiplexer::kErrorNoStream},
      {"no streams", &dvd, nullptr, nullptr, Multiplexer::kErrorNoStream},
      {"empty lists", &dvd, empty.get(), empty.get(), Multiplexer::kErrorNoStream},
      {"Layer III has no encoder", &layer3, nullptr, audio.get(), Multiplexer::kErrorEncode},
      {"AC-3 in an MPEG-1 system stream", &ac3System, video.get(), audio.get(), Multiplexer::kErrorEncode},
      {"missing clip", &dvd, missing.get(), audio.get(), Multiplexer::kErrorRead},
      {"missing folder", &noFolder, video.get(), audio.get(), Multiplexer::kErrorOutput},
  };
  for (const Case& c : cases) {
    // Clears what an earlier run may have left, so that a file found after open() can only come
    // from this case.
    std::remove(out.c_str());
    MultiplexerPtr mux(Multiplexer::Create());
    VideoSource vs(nullptr, 720, 576, 25);
    AudioSource as(nullptr, 0);
    EXPECT_EQ(mux->open(c.profile, c.video, &vs, c.audio, &as), c.want) << c.name;
    EXPECT_FALSE(Exists(out)) << c.name;
    // A multiplexer whose open() failed answers step() with an error instead of doing nothing or
    // reporting an end.
    EXPECT_EQ(mux->step(), Multiplexer::kError) << c.name;
  }
}

TEST(Multiplexer, WritesToTheEndWithProgressAndPictures) {
  const std::string clip = media_test::Fixture("ps_mpeg2_ac3.mpg");
  const std::string out = Output("whole.mpg");
  MediaDescription profile = DvdProfile(out);
  // Picture and sound both last 3 s: 1.5 + 0.5 + 1 and 1.5 + 1.5. At 25 pictures per second that
  // makes 75. The sequence covers a clip, a gap and a still image.
  EditListPtr video = List({Clip(clip, 0.5, 1.5), Gap(0.5), Clip(media_test::Fixture("still.png"), 0, 1)});
  EditListPtr audio = List({Clip(clip, 0.5, 1.5), Gap(1.5)});
  // Picture and sound are estimated in separate calls and added, because sizeEstimate returns 0
  // when it is given both formats at once.
  const int64_t estimate = video->sizeEstimate(0, 3, &profile.video, nullptr, profile.streamMode) +
                           audio->sizeEstimate(0, 3, nullptr, &profile.audio, profile.streamMode);

  MultiplexerPtr mux(Multiplexer::Create());
  Events events;
  mux->setCallback(&Events::Store, &events);
  mux->optionStep();
  uint8_t picture[32 * 24 * 3];
  // There is no picture to show before the job is open. The buffer has 3 bytes per pixel, so a row
  // of 32 pixels takes 96.
  EXPECT_FALSE(mux->currentPicture(picture, 32, 24, 32 * 3));
  VideoSource vs(nullptr, 720, 576, 25);
  AudioSource as(nullptr, 0);
  ASSERT_EQ(mux->open(&profile, video.get(), &vs, audio.get(), &as), 0);
  video.reset();  // copied at open
  audio.reset();
  int32_t result = Multiplexer::kContinue;
  int steps = 0;
  while ((result = mux->step()) == Multiplexer::kContinue) {
    ++steps;
    // The end value is reserved for a finished job: progress must stay below it as long as step()
    // asks to continue.
    ASSERT_LT(mux->progress(), media::kProgressEnd);
  }
  ASSERT_EQ(result, Multiplexer::kEnd);
  // Stepping on after the end is allowed and just repeats kEnd.
  EXPECT_EQ(mux->step(), Multiplexer::kEnd);
  EXPECT_EQ(mux->error(), 0);
  EXPECT_GE(steps, 70);  // about one step per picture: 75 pictures
  EXPECT_EQ(mux->progress(), media::kProgressEnd);
  EXPECT_EQ(mux->timeRemaining(), 0);
  ASSERT_FALSE(events.progress.empty());
  // Progress may repeat a value but must never fall.
  for (size_t i = 1; i < events.progress.size(); ++i) EXPECT_LE(events.progress[i - 1], events.progress[i]);
  EXPECT_EQ(events.progress.back(), media::kProgressEnd);
  EXPECT_GT(events.pictures, 5);
  EXPECT_TRUE(mux->currentPicture(picture, 32, 24, 32 * 3));

  const int64_t size = FileSize(out);
  EXPECT_EQ(mux->bytesWritten(), size);
  // A DVD program stream consists of packs of 2048 bytes, so a whole file is a multiple of that.
  EXPECT_EQ(size % 2048, 0);
  // Ties the edit list's estimate to a real file: the two may differ by 5 % of the size written.
  EXPECT_NEAR(static_cast<double>(estimate), static_cast<double>(size), size * 0.05);
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader->Open(out.c_str(), media::kOpenAny));
  EXPECT_EQ(reader->mediaKind(), media::kKindMpegProgram);
  VideoFormat v;
  ASSERT_TRUE(reader->videoFormat(&v));
  EXPECT_EQ(v.width, 720);
  EXPECT_EQ(v.height, 576);
  EXPECT_EQ(v.mpeg2, 1);
  AudioFormat a;
  ASSERT_TRUE(reader->audioFormat(&a));
  EXPECT_EQ(a.formatCode(), media::kFormatAc3);
  EXPECT_EQ(a.sampleRate, 48000);
  EXPECT_NEAR(reader->length(), 3.0, 0.2);
  // The reader goes before the file is deleted, since Windows can refuse to remove a file that is
  // still open.
  reader.reset();
  std::remove(out.c_str());
}

// A multiplexer opened on a 4-second PAL DVD title: the MPEG-2 clip twice, picture and
// sound.
struct FourSecondTitle {
  // The body runs after all members are initialised, so the multiplexer and both sources already
  // exist when open() is called. A constructor cannot use ASSERT, so the result is stored in
  // opened for the test to check first.
  explicit FourSecondTitle(const char* name) : out(Output(name)), profile(DvdProfile(out)) {
    const std::string clip = media_test::Fixture("ps_mpeg2_ac3.mpg");
    EditListPtr video = List({Clip(clip, 0, 2), Clip(clip, 0, 2)});
    EditListPtr audio = List({Clip(clip, 0, 2), Clip(clip, 0, 2)});
    opened = mux->open(&profile, video.get(), &vs, audio.get(), &as);  // the lists are copied
  }
  // Must stay declared before profile: members are initialised in this order, and the profile is
  // built from this path.
  const std::string out;
  MediaDescription profile;
  MultiplexerPtr mux{Multiplexer::Create()};
  VideoSource vs{nullptr, 720, 576, 25};
  AudioSource as{nullptr, 0};
  int32_t opened = -1;
};

TEST(Multiplexer, StopHalfWayLeavesAValidShorterFile) {
  FourSecondTitle title("stopped.mpg");
  ASSERT_EQ(title.opened, 0);
  const std::string& out = title.out;
  MultiplexerPtr& mux = title.mux;
  while (mux->progress() < 5000) ASSERT_EQ(mux->step(), Multiplexer::kContinue);
  // A null buffer is refused even now that pictures have been written.
  EXPECT_FALSE(mux->currentPicture(nullptr, 1, 1, 3));
  // Closes the file at the point reached instead of dropping it. About 2 s of the 4 s title are
  // then readable, and later steps report the end as after a full run.
  ASSERT_EQ(mux->lastStep(), Multiplexer::kEnd);
  EXPECT_EQ(mux->step(), Multiplexer::kEnd);
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader->Open(out.c_str(), media::kOpenVideo));
  EXPECT_NEAR(reader->length(), 2.0, 0.25);
  EXPECT_EQ(mux->bytesWritten(), FileSize(out));
  reader.reset();
  std::remove(out.c_str());
}

// The time left is judged by the work done so far, not by the clock since open: a
// writer that waits before its first step or pauses between steps is not slower.
TEST(Multiplexer, TimeLeftCountsOnlyTheTimeSpentWriting) {
  FourSecondTitle title("time-left.mpg");
  ASSERT_EQ(title.opened, 0);
  MultiplexerPtr& mux = title.mux;
  // A negative value means that there is no estimate yet.
  EXPECT_LT(mux->timeRemaining(), 0);  // nothing to judge by yet

  using Clock = std::chrono::steady_clock;
  // Sums only the time spent inside step(), which leaves out the two waits below.
  Clock::duration stepping{};
  // A failed ASSERT in here leaves only the lambda, not the test around it.
  auto stepUntil = [&](int32_t progress) {
    while (mux->progress() < progress) {
      const Clock::time_point t0 = Clock::now();
      ASSERT_EQ(mux->step(), Multiplexer::kContinue);
      stepping += Clock::now() - t0;
    }
  };
  // At most what the steps themselves took, scaled to the part still to write.
  auto mostLeft = [&] {
    // With a quarter done after 0.4 s of stepping, at most 0.4 × 0.75 / 0.25 = 1.2 s may be left,
    // plus 2 ms of slack. Some progress is required first, because done is the divisor.
    const double done = static_cast<double>(mux->progress()) / media::kProgressEnd;
    return std::chrono::duration<double>(stepping).count() * (1 - done) / done + 0.002;
  };
  // Long enough to show up if it were counted: with a quarter done, 0.8 s of waiting would add 0.8
  // × 3 = 2.4 s to the estimate and break the bound.
  const auto wait = std::chrono::milliseconds(800);
  std::this_thread::sleep_for(wait);  // started late
  stepUntil(2500);
  EXPECT_GT(mux->timeRemaining(), 0);
  EXPECT_LE(mux->timeRemaining(), mostLeft());
  std::this_thread::sleep_for(wait);  // paused
  stepUntil(5000);
  EXPECT_LE(mux->timeRemaining(), mostLeft());
  ASSERT_EQ(mux->lastStep(), Multiplexer::kEnd);
  mux.reset();
  std::remove(title.out.c_str());
}

TEST(Multiplexer, FullDiskEndsAsAnErrorWithoutAFile) {
  const std::string clip = media_test::Fixture("ps_mpeg2_ac3.mpg");
  const std::string out = Output("full.mpg");
  MediaDescription profile = DvdProfile(out);
  EditListPtr video = List({Clip(clip, 0, 2)});
  MultiplexerPtr mux(Multiplexer::Create());
  // Stands in for the full disk. Two seconds at 3,000,000 bit/s are about 750,000 bytes, so
  // writing hits the limit of 100,000 well before the end.
  mux->setWriteLimit(100000);
  VideoSource vs(nullptr, 720, 576, 25);
  ASSERT_EQ(mux->open(&profile, video.get(), &vs, nullptr, nullptr), 0);
  int32_t result;
  while ((result = mux->step()) == Multiplexer::kContinue) {
  }
  EXPECT_EQ(result, Multiplexer::kError);
  EXPECT_EQ(mux->error(), Multiplexer::kErrorOutput);
  EXPECT_LT(mux->progress(), media::kProgressEnd);
  // The multiplexer still exists here, so the partial file is removed when the error occurs and
  // not only on release.
  EXPECT_FALSE(Exists(out));
  EXPECT_EQ(mux->step(), Multiplexer::kError);
  // An error is final: asking for an early end does not turn it into a success.
  EXPECT_EQ(mux->lastStep(), Multiplexer::kError);
}

TEST(Multiplexer, ReleasedBeforeTheEndRemovesTheFile) {
  const std::string clip = media_test::Fixture("tone.wav");
  const std::string out = Output("released.wav");
  MediaDescription profile;
  profile.setStreamMode(media::kModeLpcmOnly);
  profile.audio.setFormatCode(media::kFormatLpcm);
  profile.setOutputPath(out.c_str(), nullptr);
  EditListPtr audio = List({Clip(clip, 0, 1.5)});
  MultiplexerPtr mux(Multiplexer::Create());
  AudioSource as(nullptr, 0);
  ASSERT_EQ(mux->open(&profile, nullptr, nullptr, audio.get(), &as), 0);
  ASSERT_EQ(mux->step(), Multiplexer::kContinue);
  EXPECT_TRUE(Exists(out));
  // The job has taken one step and never returned kEnd, so releasing it has to delete the
  // unfinished file seen just above.
  mux.reset();
  EXPECT_FALSE(Exists(out));
}

// Nested projects: the segment names a project; the library opens it through the hooks.
int g_opened = 0;
int g_destroyed = 0;
// Counts each call, including those that fail. A null return means the project could not be
// opened; otherwise the new source belongs to the caller, who hands it back to DestroyNested.
VideoSource* OpenNested(const char* path, const VideoFormat* target) {
  ++g_opened;
  if (std::strstr(path, "inner.rsp") == nullptr) return nullptr;
  VideoSource* source = new VideoSource(nullptr, target->width, target->height, target->frameRate);
  EditListPtr list = List({Clip(media_test::Fixture("mpeg4_mp3.avi"), 0, 2)});
  // The local pointer gives up its hold on the list when the function returns, so the source has
  // to keep what it needs by itself.
  source->setEditList(list.get());
  return source;
}
// Undoes OpenNested with the delete that matches its new. The list may be null, and one that is
// passed in is released here.
void DestroyNested(VideoSource* source, EditList* list) {
  ++g_destroyed;
  delete source;
  if (list) list->Release();
}

TEST(Multiplexer, NestedProjectThroughTheHooks) {
  const std::string out = Output("nested.m2v");
  MediaDescription profile;
  profile.setStreamMode(media::kModeMpeg2Video);
  profile.video.setSize(720, 576);
  profile.video.setFrameRate(25);
  profile.setOutputPath(out.c_str(), nullptr);
  // The times are those of the inner project: 0.5 to 1.5 s of its 2 s. With the 1 s clip after it,
  // the output lasts 2 s.
  media::EditSegment nested = Clip(media_test::Fixture("inner.rsp"), 0.5, 1);
  nested.nested = 1;
  EditListPtr video = List({nested, Clip(media_test::Fixture("ps_mpeg2_ac3.mpg"), 0, 1)});

  // The hooks are global, so they are cleared first to make sure that the run below has no opener.
  media::ClearSourceHooks();
  {
    MultiplexerPtr mux(Multiplexer::Create());
    VideoSource vs(nullptr, 720, 576, 25);
    // Opening succeeds even without a hook. The nested project is only needed while stepping, and
    // there it fails as a read error.
    ASSERT_EQ(mux->open(&profile, video.get(), &vs, nullptr, nullptr), 0);
    int32_t result;
    while ((result = mux->step()) == Multiplexer::kContinue) {
    }
    EXPECT_EQ(result, Multiplexer::kError) << "no opener registered";
    EXPECT_EQ(mux->error(), Multiplexer::kErrorRead);
  }
  media::SetVideoSourceOpener(OpenNested);
  media::SetVideoSourceDestroyer(DestroyNested);
  g_opened = g_destroyed = 0;
  {
    // The inner block destroys the multiplexer and the source before the hooks are cleared and the
    // counters compared, so a nested source closed only on release is still counted.
    MultiplexerPtr mux(Multiplexer::Create());
    VideoSource vs(nullptr, 720, 576, 25);
    ASSERT_EQ(mux->open(&profile, video.get(), &vs, nullptr, nullptr), 0);
    int32_t result;
    while ((result = mux->step()) == Multiplexer::kContinue) {
    }
    EXPECT_EQ(result, Multiplexer::kEnd);
  }
  media::ClearSourceHooks();
  // One nested segment must be opened exactly once, not anew for each picture, and be destroyed as
  // often as it was opened.
  EXPECT_EQ(g_opened, 1);
  EXPECT_EQ(g_destroyed, 1);
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader->Open(out.c_str(), media::kOpenVideo));
  EXPECT_NEAR(reader->length(), 2.0, 0.2);
  reader.reset();
  std::remove(out.c_str());
}

}  // namespace

namespace {

// RMS of the 16-bit stereo samples of a WAV file between two times.
double WavRms(const std::string& path, double from, double to) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // -1 stands for a file that cannot be opened, and further down for a range without samples. A
  // real RMS is never negative.
  if (!f) return -1;
  std::vector<unsigned char> data;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  // Skips the 12-byte RIFF header, then goes from chunk to chunk until "data". Each chunk has 8
  // bytes of name and size before its content, with the size stored lowest byte first.
  size_t at = 12;
  while (at + 8 <= data.size() && std::memcmp(&data[at], "data", 4) != 0) {
    at += 8 + (data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 | static_cast<size_t>(data[at + 7]) << 24);
  }
  at += 8;
  // 48,000 frames per second with two 16-bit samples each, so 0.1 s is 4800 × 4 = 19,200 bytes
  // into the data.
  const size_t first = at + static_cast<size_t>(from * 48000) * 4;
  const size_t last = std::min(data.size(), at + static_cast<size_t>(to * 48000) * 4);
  double sum = 0;
  size_t count = 0;
  // Steps by one 16-bit sample, not by a stereo pair, so both channels go into the same mean.
  for (size_t i = first; i + 1 < last; i += 2, ++count) {
    const int16_t v = static_cast<int16_t>(data[i] | data[i + 1] << 8);
    sum += static_cast<double>(v) * v;
  }
  return count ? std::sqrt(sum / count) : -1;
}

TEST(Multiplexer, MixesTheTracksOfAListMarkedForMixing) {
  const std::string tone = media_test::Fixture("tone.wav");
  const std::string out = Output("mixed.wav");
  MediaDescription profile;
  profile.setStreamMode(media::kModeLpcmOnly);
  profile.audio.setFormatCode(media::kFormatLpcm);
  profile.setOutputPath(out.c_str(), nullptr);

  // Two audio tracks play the same sound, the second from 0.5 s on, in step with the first.
  TrackContainerPtr container(TrackContainer::Create());
  container->setUp();
  media::ProjectEntry a;
  a.kind = media::kEntrySound;
  a.endMs = 1500;
  std::strcpy(a.file, tone.c_str());
  media::ProjectEntry b = a;
  b.startMs = 500;
  // Starting 500 ms later and also 500 ms into the file makes both tracks play the same sample at
  // any moment. Without this offset the waves could be out of step and their sum would not simply
  // double.
  b.inMs = 500;
  ASSERT_TRUE(container->slot(3)->addEntry(a, 25));
  ASSERT_TRUE(container->slot(4)->addEntry(b, 25));
  // The list names the tone once, so a doubled level can only come from the two tracks in the
  // container, which the source passes on.
  EditListPtr list = List({Clip(tone, 0, 1.5)});
  list->markMix();

  MultiplexerPtr mux(Multiplexer::Create());
  AudioSource source(container.get(), 0);
  ASSERT_EQ(mux->open(&profile, nullptr, nullptr, list.get(), &source), 0);
  int32_t result;
  while ((result = mux->step()) == Multiplexer::kContinue) {
  }
  ASSERT_EQ(result, Multiplexer::kEnd);
  // The first window ends before the second track enters at 0.5 s, and the other lies where both
  // play. Each keeps clear of the change and of the ends of the sound.
  const double single = WavRms(out, 0.1, 0.4);
  const double both = WavRms(out, 0.6, 1.4);
  // Rules out silence and the -1 of a failed measurement before the value is used as a divisor.
  ASSERT_GT(single, 100);
  // Two equal waves in step add up to twice the level. Unrelated sounds of equal level would give
  // only about 1.41.
  EXPECT_NEAR(both / single, 2.0, 0.1);
  std::remove(out.c_str());
}

TEST(Multiplexer, ReportsTheProgramStreamIdsItWrites) {
  const std::string tone = media_test::Fixture("tone.wav");
  const std::string out = Output("ids.mpg");
  MediaDescription profile = DvdProfile(out);
  profile.setStreamMode(media::kModeMultiAudio);
  EditListPtr video = List({Clip(media_test::Fixture("still.png"), 0, 0.6)});
  EditListPtr sound = List({Clip(tone, 0, 0.6)});
  // AC-3 asking for 0x82, then MPEG audio asking for 0xC4 and 0xC1: the muxer numbers each
  // family from its first id, in the order of the ids asked.
  AudioFormat records[3] = {profile.audio, profile.audio, profile.audio};
  records[0].streamId = media::kAc3IdBase + 2;
  for (int i = 1; i < 3; ++i) {
    records[i].resetToDefaultMpegAudio();
    records[i].setSampleRate(48000);
  }
  records[1].streamId = media::kMpegAudioIdBase + 4;
  records[2].streamId = media::kMpegAudioIdBase + 1;
  const EditList* lists[3] = {sound.get(), sound.get(), sound.get()};
  AudioSource a0(nullptr, 0), a1(nullptr, 0), a2(nullptr, 0);
  AudioSource* sources[3] = {&a0, &a1, &a2};
  VideoSource vs(nullptr, 720, 576, 25);
  MultiplexerPtr mux(Multiplexer::Create());
  ASSERT_EQ(mux->open(&profile, video.get(), &vs, 3, lists, sources, records), 0);
  // Listed by the caller's index, not by id. Record 1 asked for the higher MPEG audio id and gets
  // the second number, record 2 gets the first, and the only AC-3 stream moves down to the start
  // of its family.
  const int32_t expected[3] = {media::kAc3IdBase, media::kMpegAudioIdBase + 1, media::kMpegAudioIdBase};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mux->audioStreamId(i), expected[i]) << i;
  // An index outside the three streams gives 0, the same answer as for a file without stream ids.
  EXPECT_EQ(mux->audioStreamId(3), 0);
  EXPECT_EQ(mux->audioStreamId(-1), 0);
  int32_t result;
  while ((result = mux->step()) == Multiplexer::kContinue) {
  }
  ASSERT_EQ(result, Multiplexer::kEnd);
  // The file holds each stream under the id reported, in its own format.
  MediaReaderPtr reader(MediaReader::Create());
  ASSERT_TRUE(reader->Open(out.c_str(), media::kOpenAny));
  EXPECT_EQ(reader->audioStreamCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // The stream is selected by its id here, whereas media_dump passes numbers counted from 1.
    ASSERT_TRUE(reader->selectAudioStream(mux->audioStreamId(i))) << i;
    AudioFormat got;
    ASSERT_TRUE(reader->audioFormat(&got));
    EXPECT_EQ(got.formatCode(), records[i].formatCode()) << i;
    EXPECT_EQ(got.streamId, mux->audioStreamId(i)) << i;
  }
  reader.reset();
  std::remove(out.c_str());

  // An elementary file has no stream ids.
  const std::string ac3 = Output("ids.ac3");
  MediaDescription audioOnly;
  audioOnly.setStreamMode(media::kModeAc3Only);
  audioOnly.audio.ac3DefaultStep();
  audioOnly.setOutputPath(ac3.c_str(), nullptr);
  MultiplexerPtr elementary(Multiplexer::Create());
  ASSERT_EQ(elementary->open(&audioOnly, nullptr, nullptr, sound.get(), &a0), 0);
  EXPECT_EQ(elementary->audioStreamId(0), 0);
  elementary.reset();  // released before its end: the file goes
  EXPECT_FALSE(Exists(ac3));
}

}  // namespace
