// The overlay track as the video renderer draws it: which entries of the container's
// overlay track are drawn and where, how a layer is blended by its alpha, and a picture
// drawn over the main track. The renderer lives inside RsMedia.dll without exports, so
// these run natively, against the static library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "discwright/host/MediaSources.h"
#include "discwright/host/Track.h"
#include "editor/media/ffmpeg/VideoRenderer.h"
#include "editor/media/tests/readers/Fixtures.h"

namespace {

using media::EditSegment;
using media::ProjectEntry;

ProjectEntry Entry(int32_t kind, int64_t startMs, int64_t endMs, const char* file, int64_t inMs = 0) {
  ProjectEntry e;
  e.kind = kind;
  e.startMs = startMs;
  e.endMs = endMs;
  e.inMs = inMs;
  std::strcpy(e.file, file);
  return e;
}

struct ContainerDeleter {
  void operator()(TrackContainer* c) const { c->Release(); }
};
using ContainerPtr = std::unique_ptr<TrackContainer, ContainerDeleter>;

ContainerPtr Container(int32_t overlaySlot, int32_t flags, const std::vector<ProjectEntry>& entries) {
  ContainerPtr c(TrackContainer::Create());
  c->setUp();
  Track* main = c->slot(1);
  main->setType(media::kTrackMainVideo);
  main->setRate(25);
  EXPECT_TRUE(main->addEntry(Entry(media::kEntryVideo, 0, 5000, "main.mpg"), 25));
  if (overlaySlot > 0) {
    Track* t = c->slot(overlaySlot);
    t->setNumber(overlaySlot - 1);
    t->setType(media::kTrackOverlay);
    t->setFlags(flags);
    t->setRate(25);
    for (ProjectEntry e : entries) {
      e.track = overlaySlot - 1;
      EXPECT_TRUE(t->addEntry(e, 25));
    }
  }
  return c;
}

TEST(OverlaySegments, PicturesOfTheOverlayTrackOnItsTimeline) {
  ProjectEntry disabled = Entry(media::kEntryPicture, 1200, 1500, "hidden.png");
  disabled.flags = media::kEntryFlagDisabled;
  const std::vector<ProjectEntry> entries = {
      Entry(media::kEntryPicture, 0, 1000, "a.png"),
      Entry(media::kEntrySound, 1000, 2000, "music.wav"),  // sound is not drawn
      disabled,
      Entry(media::kEntryPictureAlt, 2000, 3000, "b.png"),
      Entry(media::kEntryPicture, 2500, 4000, "c.png", 100),  // overlaps b: starts where b ends
      Entry(media::kEntryPicture, 4000, 4500, ""),             // no file: nothing to draw
  };
  struct Want {
    int32_t kind;
    double start, length, in;
    const char* file;
  } const want[] = {
      {EditSegment::kReencode, 0, 1, 0, "a.png"},
      {EditSegment::kGap, 1, 1, 0, ""},
      {EditSegment::kReencode, 2, 1, 0, "b.png"},
      {EditSegment::kReencode, 3, 1, 0.6, "c.png"},
  };
  for (int32_t slot : {2, 4}) {  // the overlay may be any of the typed slots
    SCOPED_TRACE(slot);
    ContainerPtr c = Container(slot, 0, entries);
    const std::vector<EditSegment> got = media::VideoRenderer::OverlaySegments(*c);
    ASSERT_EQ(got.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].kind, want[i].kind);
      EXPECT_NEAR(got[i].start, want[i].start, 1e-9);
      EXPECT_NEAR(got[i].length, want[i].length, 1e-9);
      EXPECT_NEAR(got[i].inPoint, want[i].in, 1e-9);
      EXPECT_STREQ(got[i].file, want[i].file);
    }
  }
  // No overlay track, or one switched off: nothing is drawn.
  EXPECT_TRUE(media::VideoRenderer::OverlaySegments(*Container(0, 0, entries)).empty());
  EXPECT_TRUE(media::VideoRenderer::OverlaySegments(*Container(2, media::kTrackFlagOff, entries)).empty());
}

struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

FramePtr Frame(AVPixelFormat format, int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  FramePtr f(av_frame_alloc());
  f->format = format;
  f->width = w;
  f->height = h;
  EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
  const uint8_t values[3] = {y, u, v};
  for (int p = 0; p < 3; ++p) {
    const int ph = p ? (h + 1) / 2 : h;
    for (int r = 0; r < ph; ++r) std::memset(f->data[p] + r * f->linesize[p], values[p], f->linesize[p]);
  }
  return f;
}

int Mix(int under, int over, int a) { return (under * (255 - a) + over * a + 127) / 255; }

TEST(BlendLayer, AlphaDecidesPerPictureElement) {
  // A 6 × 2 picture under a layer whose alpha runs, by column: 0 0 | 255 255 | 255 0.
  const int alpha[6] = {0, 0, 255, 255, 255, 0};
  struct Case {
    uint8_t scale;  // the layer's alpha values are scaled by scale / 255
  } const cases[] = {{255}, {128}, {1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    FramePtr picture = Frame(AV_PIX_FMT_YUV420P, 6, 2, 100, 120, 130);
    FramePtr layer = Frame(AV_PIX_FMT_YUVA420P, 6, 2, 200, 50, 210);
    int a[6];
    for (int x = 0; x < 6; ++x) a[x] = alpha[x] * c.scale / 255;
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 6; ++x) layer->data[3][r * layer->linesize[3] + x] = static_cast<uint8_t>(a[x]);
    media::VideoRenderer::BlendLayer(picture.get(), layer.get());
    for (int r = 0; r < 2; ++r) {
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(picture->data[0][r * picture->linesize[0] + x], Mix(100, 200, a[x])) << "luma " << x;
      }
    }
    // Each chroma sample takes the mean alpha of its 2 × 2 elements.
    for (int cx = 0; cx < 3; ++cx) {
      const int mean = (2 * a[2 * cx] + 2 * a[2 * cx + 1] + 2) / 4;
      EXPECT_EQ(picture->data[1][cx], Mix(120, 50, mean)) << "U " << cx;
      EXPECT_EQ(picture->data[2][cx], Mix(130, 210, mean)) << "V " << cx;
    }
  }
}

// A still on the overlay track over a main track that is black: where the overlay has a
// picture, the frame is that picture (the still is opaque and of the frame's shape); before
// it, black.
TEST(VideoRendererOverlay, APictureOverTheMainTrack) {
  const std::string still = media_test::Fixture("still.png");  // 640 × 480, opaque
  media::VideoTarget target;
  target.width = 352;
  target.height = 288;
  target.rate = 25;
  EditSegment gap;
  gap.kind = EditSegment::kGap;
  gap.length = 1;
  EditSegment picture;
  std::strcpy(picture.file, still.c_str());
  picture.start = 0.5;
  picture.length = 0.5;
  EditSegment lead = gap;
  lead.length = 0.5;

  media::VideoRenderer composed(target, {gap});
  composed.setOverlay({lead, picture});
  EditSegment alone = picture;
  alone.start = 0;
  alone.length = 1;
  media::VideoRenderer plain(target, {alone});

  FramePtr before(av_frame_alloc()), over(av_frame_alloc()), reference(av_frame_alloc());
  ASSERT_EQ(composed.render(0.2, before.get()), 0);
  ASSERT_EQ(composed.render(0.7, over.get()), 0);
  ASSERT_EQ(plain.render(0.7, reference.get()), 0);
  int black = 0, differing = 0, plane0 = 0;
  for (int r = 0; r < target.height; ++r) {
    for (int x = 0; x < target.width; ++x) {
      black += before->data[0][r * before->linesize[0] + x] == 16;
      const int d = over->data[0][r * over->linesize[0] + x] - reference->data[0][r * reference->linesize[0] + x];
      differing += std::abs(d) > 2;
      plane0 += reference->data[0][r * reference->linesize[0] + x] != 16;
    }
  }
  EXPECT_EQ(black, target.width * target.height);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(plane0, target.width * target.height / 2);  // the still is not black itself
}

}  // namespace
