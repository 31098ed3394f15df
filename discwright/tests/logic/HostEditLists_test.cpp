// The builders over the media library's objects: lists and tracks carried across, the
// source hooks and DiscWright's sources.
#include <gtest/gtest.h>

#include <string>

#include "discwright/profile/HostEditLists.h"
#include "discwright/profile/MediaProfile.h"
#include "discwright/profile/ProjectAnalysis.h"
#include "discwright/tests/logic/ClipFixtures.h"

using namespace clip_fixtures;
using namespace media;

namespace {

TEST(HostEditLists, ListsCarryAcross) {
  EditListData list;
  list.frameLength = 0.04;
  TimelineSegment s;
  s.kind = Segment::kPassThrough;
  s.file = "a.mpg";
  s.length = 1.0;
  s.in = 0.5;
  s.nested = true;
  s.audioStream = 0xC1;
  list.append(s);
  // Starting from a fresh segment keeps the first one's file, in point, nested mark and audio
  // stream out of the gap.
  s = TimelineSegment();
  s.kind = Segment::kGap;
  s.length = 0.4;
  list.append(s);
  s.kind = Segment::kReencode;  // a generated picture: nothing to read
  s.length = 0.2;
  list.append(s);
  list.mix = true;
  list.finish();

  EditListPtr host(toHostEditList(list));
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->finished());
  EXPECT_TRUE(host->mixMarked());
  EXPECT_DOUBLE_EQ(host->frameLength(), 0.04);
  // 1.0 + 0.4 + 0.2 seconds; at 0.04 a frame these are 25, 10 and 5 whole frames, so rounding to
  // frames can't change the total.
  EXPECT_NEAR(host->totalLength(), 1.6, 1e-9);
  media::EditSegment first;
  ASSERT_TRUE(host->segment(0, &first));
  EXPECT_EQ(first.kind, media::EditSegment::kPassThrough);
  EXPECT_STREQ(first.file, "a.mpg");
  EXPECT_EQ(first.nested, 1);
  EXPECT_EQ(first.audioStream, 0xC1);
  EXPECT_DOUBLE_EQ(first.inPoint, 0.5);
  // The gap and the generated picture must both arrive as gaps. Looping to count() lets the test
  // pass whether the two stay separate or are joined.
  for (int32_t i = 1; i < host->count(); ++i) {
    media::EditSegment rest;
    ASSERT_TRUE(host->segment(i, &rest));
    EXPECT_EQ(rest.kind, media::EditSegment::kGap) << i;
  }
  // A list with no segments gives null rather than an empty host list, so callers have to test the
  // result.
  EXPECT_EQ(toHostEditList(EditListData()), nullptr);
}

// Follows one project through the track functions, then through the analysis and the builders that
// use its profile. The clips occupy 0 to 1000 ms and 2000 to 3000 ms, leaving a one-second hole
// between them.
TEST(HostEditLists, TracksAndBuilders) {
  const std::string path = WriteProject("host.rsp", {{0, 1, 0, 2}},
                                        {{0, 1, "pal2audio.mpg", 0, 1000, "HasAudio=1\r\n"},
                                         {0, 1, "pal6m.mpg", 2000, 3000, "HasAudio=1\r\n"}});
  TrackPtr track(::Track::Create());
  ASSERT_NE(track, nullptr);
  // The result is the number of entries loaded, and 0 stands for failure.
  ASSERT_EQ(loadTrack(track.get(), path.c_str(), 0), 2);
  EXPECT_TRUE(track->check());
  EXPECT_TRUE(track->audioMark());
  EXPECT_EQ(track->type(), 1);
  EXPECT_DOUBLE_EQ(trackEnd(*track), 3.0);
  EXPECT_EQ(loadTrack(track.get(), path.c_str(), 1), 0);
  EXPECT_EQ(track->entryCount(), 0) << "a track that does not load is left empty";

  // The failed load above emptied the track, so it has to be filled again before a stream is
  // picked.
  ASSERT_EQ(loadTrack(track.get(), path.c_str(), 0), 2);
  AudioFormat second;
  // Besides returning the stream, the call changes the track: the entry that has stream 2 is
  // switched to it and the other is muted.
  EXPECT_EQ(pickAudioStream(*track, 2, &second), 2);
  ProjectEntry e;
  ASSERT_TRUE(track->entry(0, &e));
  EXPECT_EQ(e.audioStream, 2);
  ASSERT_TRUE(track->entry(1, &e));
  EXPECT_TRUE(e.muted()) << "one stream only: silent in the second";

  MediaProfile p;
  // The builders below take the video and audio parts of this profile, so the analysis has to
  // succeed first; 0 means success.
  ASSERT_EQ(analyseProject(p, path.c_str()), 0);
  EditListPtr video(buildVideoEditList(path.c_str(), p.video));
  ASSERT_NE(video, nullptr);
  // Clip, gap, clip: the hole from 1 to 2 seconds becomes a segment of its own, which brings the
  // total to 3.0 seconds.
  EXPECT_EQ(video->count(), 3);
  EXPECT_TRUE(video->finished());
  EXPECT_NEAR(video->totalLength(), 3.0, 1e-9);
  EditListPtr audio(buildAudioEditList(path.c_str(), p.audio));
  ASSERT_NE(audio, nullptr);
  EXPECT_NEAR(audio->totalLength(), 3.0, 0.03);
  AudioFormat extra;
  EditListPtr stream2(buildExtraAudioEditList(path.c_str(), 2, &extra));
  ASSERT_NE(stream2, nullptr);
  EXPECT_EQ(extra.sampleRate, 48000);
  // A filled profile is not enough: the project itself must be readable, or the builder returns
  // null.
  EXPECT_EQ(buildVideoEditList(ProjectPath("absent.rsp").c_str(), p.video), nullptr);
}

TEST(HostEditLists, SourceHooks) {
  // The extension counts only after the last dot of the last path component, in either case and as
  // a whole. "dir.rsp\clip" fails because its dot belongs to the folder, and "rsp" because it has
  // no dot.
  struct Case {
    const char* path;
    bool project;
  } names[] = {
      {"a.rsp", true},       {"C:\\x\\B.RSP", true}, {"a.mpg", false},  {"a.rsp.mpg", false},
      {"a.", false},         {"dir.rsp\\clip", false}, {"a.rspx", false}, {"rsp", false},
  };
  for (const Case& c : names) EXPECT_EQ(hasProjectExtension(c.path), c.project) << c.path;

  registerSourceHooks();
  SourceHooks hooks;
  GetSourceHooks(&hooks);
  ASSERT_NE(hooks.videoOpener, nullptr);
  ASSERT_NE(hooks.videoBuilder, nullptr);
  ASSERT_NE(hooks.videoDestroyer, nullptr);
  ASSERT_NE(hooks.audioOpener, nullptr);
  ASSERT_NE(hooks.audioBuilder, nullptr);
  ASSERT_NE(hooks.audioDestroyer, nullptr);

  const std::string project = WriteProject("hooks.rsp", {{0, 1, 0, 1}}, {{0, 1, "pal6m.mpg", 0, 1000, "HasAudio=1\r\n"}});
  MediaProfile p;
  ASSERT_EQ(analyseProject(p, project.c_str()), 0);
  // A clip is declined; a project opens with its list.
  EXPECT_EQ(hooks.videoOpener(Clip("pal6m.mpg").c_str(), &p.video), nullptr);
  // For a path it does not handle the opener returns null, as with the clip above; here it returns
  // a source that already carries its edit list.
  VideoSource* video = hooks.videoOpener(project.c_str(), &p.video);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(video->editList(), nullptr);
  EXPECT_EQ(video->editList()->count(), 1);
  EXPECT_EQ(video->width(), 720);
  EditList* list = hooks.videoBuilder(project.c_str(), &p.video);
  ASSERT_NE(list, nullptr);
  // One call takes back both the source and the list from the builder; the next line shows that
  // null is accepted for both.
  hooks.videoDestroyer(video, list);
  hooks.videoDestroyer(nullptr, nullptr);

  AudioSource* audio = hooks.audioOpener(project.c_str(), &p.audio);
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(audio->editList(), nullptr);
  EXPECT_EQ(audio->sampleRate(), 48000);
  hooks.audioDestroyer(audio, hooks.audioBuilder(project.c_str(), &p.audio));
  EXPECT_EQ(hooks.audioOpener(ProjectPath("absent.rsp").c_str(), &p.audio), nullptr);

  removeSourceHooks();
  // The struct still holds the pointers from the first call, so it must be filled again to show
  // the removal.
  GetSourceHooks(&hooks);
  EXPECT_EQ(hooks.videoOpener, nullptr);
  EXPECT_EQ(hooks.audioDestroyer, nullptr);
}

}  // namespace
