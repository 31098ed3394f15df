// Sources: their values, the edit-list virtual points, the hooks.

#include "discwright/host/MediaSources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/media/tests/readers/Fixtures.h"

namespace {

// A source as DiscWright makes one: its own edit list for a project path.
class ListSource final : public VideoSource {
 public:
  // The test below expects 720 in seenWidth, and it is this size that open hands on through the
  // target.
  ListSource() : VideoSource(nullptr, 720, 576, 25) {}
  // Puts the path into a three-second segment without opening anything, so a test can pass a name
  // that has no file behind it. The new list goes to the caller, and seenWidth keeps the target's
  // width for a later check.
  EditList* fetchEditList(const char* path, const VideoFormat& target) override {
    seenWidth = target.width;
    EditList* list = EditList::Create();
    media::EditSegment s;
    std::strcpy(s.file, path);
    s.length = 3;
    list->append(s);
    return list;
  }
  int32_t seenWidth = 0;
};

TEST(VideoSource, ValuesAndDefaults) {
  TrackContainerPtr container(TrackContainer::Create());
  VideoSource source(container.get(), 720, 480, 30000.0 / 1001);
  EXPECT_EQ(source.container(), container.get());
  EXPECT_EQ(source.fit(), media::kFitKeep);
  EXPECT_EQ(source.options(), media::kRenderAll);
  // 7 is no accepted fit, so the value stays at kFitKeep.
  source.setFit(7);
  EXPECT_EQ(source.fit(), media::kFitKeep);
  source.setFit(media::kFitCrop);
  EXPECT_EQ(source.fit(), media::kFitCrop);
  source.setScaler(9);
  EXPECT_EQ(source.scaler(), 0);
  source.setScaler(3);
  EXPECT_EQ(source.scaler(), 3);
  source.setLength(-1);
  EXPECT_EQ(source.length(), 0);
  source.setLength(12.5);
  EXPECT_EQ(source.length(), 12.5);
  source.setDisplayAspect(16, 9);
  // A zero numerator must leave the pair from the line before. Both calls pass 9 as the
  // denominator, so it is the check for 16 that shows the refusal.
  source.setDisplayAspect(0, 9);
  EXPECT_EQ(source.aspectNumerator(), 16);
  EXPECT_EQ(source.aspectDenominator(), 9);
  const VideoFormat target = source.target();
  EXPECT_EQ(target.width, 720);
  EXPECT_EQ(target.height, 480);
  EXPECT_NEAR(target.frameRate, 30000.0 / 1001, 1e-9);
}

// Under MPEG-2, codes 2, 3 and 4 give fixed ratios, while code 1 gives the frame size itself,
// unreduced: 720 by 576 comes back as 720:576. The last row is not MPEG-2 and shows that a code
// can also override the size there, as 352:288 comes back as 4:3.
TEST(VideoSource, AspectOfTargets) {
  struct Case {
    int32_t mpeg2, code, width, height, num, den;
  } cases[] = {{1, 2, 720, 576, 4, 3}, {1, 3, 720, 576, 16, 9}, {1, 4, 720, 576, 221, 100},
               {1, 1, 720, 576, 720, 576}, {0, 8, 352, 288, 4, 3}};
  for (const Case& c : cases) {
    VideoFormat f;
    f.mpeg2 = c.mpeg2;
    f.aspectCode = c.code;
    f.width = c.width;
    f.height = c.height;
    int32_t n = 0, d = 0;
    VideoSource::AspectOf(f, &n, &d);
    EXPECT_EQ(n, c.num) << c.code;
    EXPECT_EQ(d, c.den) << c.code;
  }
}

// open calls the virtual fetchEditList and keeps the list it returns, so a subclass decides what a
// path means.
TEST(VideoSource, OpenTakesTheOverriddenList) {
  ListSource source;
  ASSERT_TRUE(source.open("title.rsp"));
  EXPECT_EQ(source.seenWidth, 720);
  ASSERT_NE(source.editList(), nullptr);
  media::EditSegment s;
  ASSERT_TRUE(source.editList()->segment(0, &s));
  EXPECT_STREQ(s.file, "title.rsp");
}

TEST(VideoSource, DefaultListOverAPlainClip) {
  VideoSource source(nullptr, 720, 576, 25);
  const std::string clip = media_test::Fixture("ps_mpeg2_ac3.mpg");
  ASSERT_TRUE(source.open(clip.c_str()));
  ASSERT_EQ(source.editList()->count(), 1);
  EXPECT_NEAR(source.editList()->totalLength(), 2.0, 0.1);
  EXPECT_FALSE(source.open(media_test::Fixture("not_media.mpg").c_str()));
  // A failed open also drops the list of the earlier successful one, so editList() has to be
  // checked again after each open.
  EXPECT_EQ(source.editList(), nullptr);
  // A still lasts the source's length.
  EXPECT_FALSE(source.open(media_test::Fixture("still.png").c_str()));
  // No length has been set up to here, which is why the same still was refused just above.
  source.setLength(4);
  ASSERT_TRUE(source.open(media_test::Fixture("still.png").c_str()));
  EXPECT_DOUBLE_EQ(source.editList()->totalLength(), 4);
}

TEST(AudioSource, ValuesAndDefaultList) {
  AudioSource source(nullptr, 3);
  EXPECT_EQ(source.slot(), 3);
  EXPECT_EQ(source.sampleRate(), 48000);
  EXPECT_EQ(source.channels(), 2);
  // Unlike the VideoSource setters tested above, these report a refusal. The target below carries
  // the accepted 44100 and 1, not the refused values.
  EXPECT_FALSE(source.setSampleRate(22050));
  EXPECT_TRUE(source.setSampleRate(44100));
  EXPECT_FALSE(source.setChannels(6));
  EXPECT_TRUE(source.setChannels(1));
  EXPECT_EQ(source.target().sampleRate, 44100);
  EXPECT_EQ(source.target().channels, 1);
  // A slot number out of range falls back to 0 instead of being kept.
  EXPECT_EQ(AudioSource(nullptr, 9).slot(), 0);
  ASSERT_TRUE(source.open(media_test::Fixture("tone.wav").c_str()));
  EXPECT_NEAR(source.editList()->totalLength(), 1.5, 0.05);
}

// Hooks as DiscWright registers them.
int g_built = 0;
// The length comes from the target's width so that the test can tell that the target reached the
// builder. The caller takes over the new list.
EditList* BuildVideo(const char* path, const VideoFormat* target) {
  ++g_built;
  EditList* list = EditList::Create();
  media::EditSegment s;
  std::strcpy(s.file, path);
  s.length = target->width / 360.0;  // 2 s for 720 wide
  list->append(s);
  return list;
}
// Relies on the builder hook: open on a project path fetches its list through BuildVideo, so both
// must be registered. The caller owns the result, and a source that fails to open is deleted here
// and reported as null.
VideoSource* OpenVideo(const char* path, const VideoFormat* target) {
  VideoSource* source = new VideoSource(nullptr, target->width, target->height, target->frameRate);
  if (!source->open(path)) {
    delete source;
    return nullptr;
  }
  return source;
}
int g_destroyed = 0;
// Either argument may be null. Deleting a null source does nothing, but the list needs the test
// because Release is called through the pointer. The count goes up once per call, whatever was
// passed.
void DestroyVideo(VideoSource* source, EditList* list) {
  ++g_destroyed;
  delete source;
  if (list) list->Release();
}

// The hooks are shared by the whole process, so the test clears them first and again at the end;
// otherwise tests run later in the same process would find these functions registered.
TEST(SourceHooks, RegisterQueryAndUse) {
  media::ClearSourceHooks();
  media::SourceHooks hooks;
  media::GetSourceHooks(&hooks);
  EXPECT_EQ(hooks.videoOpener, nullptr);
  media::SetVideoSourceOpener(OpenVideo);
  media::SetVideoListBuilder(BuildVideo);
  media::SetVideoSourceDestroyer(DestroyVideo);
  // The struct is a snapshot: it shows new registrations only after another fetch.
  media::GetSourceHooks(&hooks);
  EXPECT_EQ(hooks.videoOpener, &OpenVideo);
  EXPECT_EQ(hooks.videoBuilder, &BuildVideo);
  EXPECT_EQ(hooks.videoDestroyer, &DestroyVideo);
  EXPECT_EQ(hooks.audioOpener, nullptr);

  // The default fetch of a project goes through the builder; the opener uses it.
  VideoFormat target;
  target.setSize(720, 576);
  target.setFrameRate(25);
  g_built = 0;
  VideoSource* opened = hooks.videoOpener("nested.rsp", &target);
  ASSERT_NE(opened, nullptr);
  // One open must ask the builder exactly once. The count was set to 0 just before, so earlier
  // calls do not matter.
  EXPECT_EQ(g_built, 1);
  EXPECT_DOUBLE_EQ(opened->editList()->totalLength(), 2);
  g_destroyed = 0;
  // This deletes opened, so it must not be used afterwards. The next call covers the other half, a
  // list without a source.
  hooks.videoDestroyer(opened, nullptr);
  hooks.videoDestroyer(nullptr, EditList::Create());
  EXPECT_EQ(g_destroyed, 2);

  media::ClearSourceHooks();
  media::GetSourceHooks(&hooks);
  EXPECT_EQ(hooks.videoBuilder, nullptr);
  VideoSource plain(nullptr, 720, 576, 25);
  EXPECT_FALSE(plain.open("nested.rsp"));  // no builder: a project is not a clip
}

}  // namespace
