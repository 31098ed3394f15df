/*
 * Renders the picture of an edit list at a given time into a YUV 4:2:0 frame of the target's size.
 * render finds the segment under the time, opens its clip on first use, decodes forward to the
 * wanted picture, scales it, mixes in the next segment during a cross-fade and finally blends the
 * overlay. Nested projects and the overlay are further VideoRenderer objects. The segment cursor
 * and the decoders only move forward, so times must be asked in rising order. Frames come from one
 * buffer pool, and stills and black are shared by reference, so they are copied before being drawn
 * on.
 */
#include "editor/media/ffmpeg/VideoRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "discwright/host/MediaSources.h"
#include "discwright/host/Track.h"
#include "editor/media/core/ProjectFile.h"
#include "editor/media/ffmpeg/ClipDecoder.h"
#include "editor/media/ffmpeg/StageTimes.h"
#include "editor/media/ffmpeg/TrackTimeline.h"

namespace media {

namespace {
// openClip refuses nested projects from this depth on, which ends the recursion of a project that
// contains itself.
constexpr int kMaxNesting = 8;
// Rounds up to a multiple of 32: 720 becomes 736 and 1920 stays.
int Align32(int v) { return (v + 31) & ~31; }

// b carries on a's clip where a stops.
bool Continues(const EditSegment& a, const EditSegment& b) {
  // A millisecond of slack absorbs rounding: a with in point 10 and length 5 is continued by b
  // with in point 15.0004.
  return a.kind != EditSegment::kGap && b.kind != EditSegment::kGap && std::strcmp(a.file, b.file) == 0 &&
         std::fabs(a.inPoint + a.length - b.inPoint) < 1e-3;
}
}  // namespace

// Decoding state of one open segment, kept in clips_ under the segment's index. It is filled
// either for a media file (decoder, frames, scaler) or for a nested project (nestedSource,
// nested).
struct VideoRenderer::Clip {
  ClipDecoder decoder;
  AVFrame* current = nullptr;   // the last picture at or before the time asked
  AVFrame* pending = nullptr;   // the first picture after it
  bool hasCurrent = false;
  bool hasPending = false;
  double currentTime = 0;
  double pendingTime = 0;
  // No more pictures will be read; the current one is held from here on.
  bool ended = false;
  AVFrame* still = nullptr;     // a still, scaled once
  SwsContext* sws = nullptr;
  // Where the picture goes in the frame, and what of the source is used.
  int srcW = 0, srcH = 0, srcFormat = -1;
  int rectX = 0, rectY = 0, rectW = 0, rectH = 0;
  int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
  // A nested project.
  VideoSource* nestedSource = nullptr;
  std::unique_ptr<VideoRenderer> nested;

  ~Clip() {
    av_frame_free(&current);
    av_frame_free(&pending);
    av_frame_free(&still);
    sws_freeContext(sws);
    // Reset by hand because members are destroyed only after this body, and the renderer should go
    // before the source its segments came from.
    nested.reset();
    if (nestedSource) {
      SourceHooks hooks;
      GetSourceHooks(&hooks);
      if (hooks.videoDestroyer) hooks.videoDestroyer(nestedSource, nullptr);
    }
  }
};

VideoRenderer::VideoRenderer(const VideoTarget& target, const std::vector<EditSegment>& segments, int depth,
                             bool layer)
    : target_(target), segments_(segments), depth_(depth), layer_(layer) {
  lumaStride_ = Align32(target_.width);
  chromaStride_ = Align32((target_.width + 1) / 2);
  const size_t luma = static_cast<size_t>(lumaStride_) * target_.height;
  // One buffer holds all planes: luma, for a layer an alpha plane of equal size, two chroma planes
  // and 64 spare bytes. For 720 × 480 that is 736 × 480 + 2 × 384 × 240 + 64 = 537664 bytes.
  const size_t size = luma * (layer_ ? 2 : 1) + 2 * static_cast<size_t>(chromaStride_) * ((target_.height + 1) / 2) + 64;
  pool_ = av_buffer_pool_init(size, nullptr);
}

VideoRenderer::~VideoRenderer() {
  overlay_.reset();
  clips_.clear();
  av_frame_free(&black_);
  // FFmpeg frees the pool only when its last buffer has come back, so frames a caller still holds
  // remain valid.
  av_buffer_pool_uninit(&pool_);
}

// Expects a frame without a buffer, since buf[0] is overwritten without being released. The buffer
// is reused memory with old contents, so the caller must write every visible sample.
int VideoRenderer::newFrame(AVFrame* out) {
  AVBufferRef* buf = pool_ ? av_buffer_pool_get(pool_) : nullptr;
  if (!buf) return AVERROR(ENOMEM);
  out->buf[0] = buf;
  out->format = AV_PIX_FMT_YUV420P;
  out->width = target_.width;
  out->height = target_.height;
  out->data[0] = buf->data;
  out->data[1] = out->data[0] + static_cast<size_t>(lumaStride_) * target_.height;
  out->data[2] = out->data[1] + static_cast<size_t>(chromaStride_) * ((target_.height + 1) / 2);
  out->linesize[0] = lumaStride_;
  out->linesize[1] = out->linesize[2] = chromaStride_;
  if (layer_) {
    out->format = AV_PIX_FMT_YUVA420P;
    out->data[3] = out->data[2] + static_cast<size_t>(chromaStride_) * ((target_.height + 1) / 2);
    out->linesize[3] = lumaStride_;
  }
  return 0;
}

// Gives out a reference to one frame made on first use. Sharing it makes it not writable, which is
// how drawOverlay knows to copy it.
int VideoRenderer::black(AVFrame* out) {
  if (layer_) return 0;  // a layer is clear where it has nothing: no picture at all
  if (!black_) {
    black_ = av_frame_alloc();
    if (!black_) return AVERROR(ENOMEM);
    const int rc = newFrame(black_);
    if (rc < 0) return rc;
    const int ch = (target_.height + 1) / 2;
    // 16 and 128 are black in limited-range YUV; zeros would show as green.
    std::memset(black_->data[0], 16, static_cast<size_t>(lumaStride_) * target_.height);
    std::memset(black_->data[1], 128, static_cast<size_t>(chromaStride_) * ch);
    std::memset(black_->data[2], 128, static_cast<size_t>(chromaStride_) * ch);
  }
  return av_frame_ref(out, black_);
}

void VideoRenderer::dropClipsBefore(double seconds) {
  for (auto it = clips_.begin(); it != clips_.end();) {
    // Closes clips whose segment is over. The clip of the next segment, opened early for a
    // cross-fade, ends later and so survives.
    if (segments_[it->first].end() < seconds - 1e-6) {
      it = clips_.erase(it);
    } else {
      ++it;
    }
  }
}

void VideoRenderer::setOverlay(const std::vector<EditSegment>& segments) {
  // Dropped first, so an empty list removes the overlay. A layer never gets an overlay of its own.
  overlay_.reset();
  if (segments.empty() || layer_) return;
  VideoTarget t = target_;
  t.options = kRenderStills;  // the overlay's pictures, no cross-fades or nested projects
  overlay_.reset(new VideoRenderer(t, segments, depth_, true));
}

std::vector<EditSegment> VideoRenderer::OverlaySegments(const TrackContainer& container) {
  std::vector<EditSegment> out;
  const Track* track = nullptr;
  for (int32_t slot = 1; slot <= kTrackTypeCount && !track; ++slot) {
    const Track* t = container.slot(slot);
    // The first overlay track that is on and has entries is used; further ones are ignored.
    if (t && t->type() == kTrackOverlay && !(t->flags() & kTrackFlagOff) && t->entryCount() > 0) track = t;
  }
  if (!track) return out;
  const auto picture = [track](int32_t i, const ProjectEntry& e) {
    return !track->entryDisabled(i) && !e.disabled() && e.file[0] != 0 && e.kind != kEntrySound &&
           e.kind != kEntrySoundAlt;
  };
  const auto fill = [](const ProjectEntry& e, EditSegment* s) {
    s->videoStream = e.videoStream;
    // The file array was copied whole just before this call, so its end is forced to zero here.
    s->file[sizeof s->file - 1] = 0;
  };
  return LayTrackEntries(*track, picture, fill);
}

void VideoRenderer::BlendLayer(AVFrame* picture, const AVFrame* layer) {
  const int w = std::min(picture->width, layer->width);
  const int h = std::min(picture->height, layer->height);
  const uint8_t* alpha = layer->data[3];
  const int as = layer->linesize[3];
  auto mix = [](uint8_t under, uint8_t over, int a) {
    // Adding 127 rounds to nearest: 16 under 235 at alpha 128 gives (2032 + 30080 + 127) / 255 =
    // 126.
    return static_cast<uint8_t>((under * (255 - a) + over * a + 127) / 255);
  };
  for (int y = 0; y < h; ++y) {
    uint8_t* d = picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0];
    const uint8_t* s = layer->data[0] + static_cast<ptrdiff_t>(y) * layer->linesize[0];
    const uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * as;
    for (int x = 0; x < w; ++x) {
      // Clear samples leave the picture untouched and opaque ones are copied exactly, which also
      // spares the arithmetic over most plain areas.
      if (a[x]) d[x] = a[x] == 255 ? s[x] : mix(d[x], s[x], a[x]);
    }
  }
  // Chroma: each sample covers 2 × 2 pictures elements, blended by their mean alpha.
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  for (int y = 0; y < ch; ++y) {
    const uint8_t* a0 = alpha + static_cast<ptrdiff_t>(2 * y) * as;
    // With an odd height the last chroma row has one luma row under it, which is counted twice;
    // the columns below do the same for an odd width.
    const uint8_t* a1 = 2 * y + 1 < h ? a0 + as : a0;
    for (int p = 1; p <= 2; ++p) {
      uint8_t* d = picture->data[p] + static_cast<ptrdiff_t>(y) * picture->linesize[p];
      const uint8_t* s = layer->data[p] + static_cast<ptrdiff_t>(y) * layer->linesize[p];
      for (int x = 0; x < cw; ++x) {
        const int x1 = 2 * x + 1 < w ? 2 * x + 1 : 2 * x;
        // Rounded mean of four: 255, 255, 0, 0 gives 512 / 4 = 128.
        const int a = (a0[2 * x] + a0[x1] + a1[2 * x] + a1[x1] + 2) / 4;
        if (a) d[x] = a == 255 ? s[x] : mix(d[x], s[x], a);
      }
    }
  }
}

int VideoRenderer::drawOverlay(double seconds, AVFrame* out) {
  AVFrame* layer = av_frame_alloc();
  if (!layer) return AVERROR(ENOMEM);
  int rc = overlay_->render(seconds, layer);
  // No buffer means that the overlay has nothing at this time, and the picture passes through
  // unchanged.
  if (rc >= 0 && layer->buf[0]) {
    if (!av_frame_is_writable(out)) {
      // A shared picture (a still, the black frame): drawn on a copy.
      AVFrame* copy = av_frame_alloc();
      rc = copy ? newFrame(copy) : AVERROR(ENOMEM);
      if (rc >= 0) rc = av_frame_copy(copy, out);
      if (rc >= 0) {
        // av_frame_move_ref overwrites its target without releasing it, so the old picture must be
        // let go first.
        av_frame_unref(out);
        av_frame_move_ref(out, copy);
      }
      av_frame_free(&copy);
    }
    if (rc >= 0) BlendLayer(out, layer);
  }
  av_frame_free(&layer);
  return rc;
}

int VideoRenderer::render(double seconds, AVFrame* out) {
  int rc = renderMain(seconds, out);
  // Drawn after any cross-fade, so the overlay does not fade with the pictures beneath it.
  if (rc >= 0 && overlay_ && out->buf[0]) rc = drawOverlay(seconds, out);
  return rc;
}

int VideoRenderer::renderMain(double seconds, AVFrame* out) {
  while (cursor_ + 1 < segments_.size() && seconds >= segments_[cursor_].end() - 1e-9) ++cursor_;
  dropClipsBefore(seconds);
  // The end of the last segment is exclusive, and a time before the cursor's segment also gives
  // black, because the cursor does not go back.
  if (segments_.empty() || seconds >= segments_.back().end() || seconds < segments_[cursor_].start - 1e-9) {
    return black(out);
  }
  const EditSegment& s = segments_[cursor_];
  int rc = renderSegment(cursor_, seconds, out);
  if (rc < 0) return rc;
  // A cross-fade into the next segment: over the last transOut seconds of a segment, or,
  // where a segment with an outgoing transition is continued by a segment of the same clip
  // (the transition's own segment, as the builders cut it), over the whole continuation.
  double fadeStart = -1;
  const bool can = (target_.options & kRenderTransitions) && cursor_ + 1 < segments_.size() &&
                   s.kind != EditSegment::kGap && segments_[cursor_ + 1].kind != EditSegment::kGap;
  // Skipped when the next segment continues this one: the fade then belongs to that continuation
  // and is found by the test below.
  if (can && s.transOut > 0 && !Continues(s, segments_[cursor_ + 1])) {
    // A segment from 10 to 14 with transOut 1 starts fading at 13; a transOut longer than the
    // segment fades over all of it.
    fadeStart = s.end() - std::min(s.transOut, s.length);
  }
  if (can && cursor_ > 0 && segments_[cursor_ - 1].transOut > 0 && Continues(segments_[cursor_ - 1], s)) {
    // With a segment 0 to 9 that has a transOut and a continuation 9 to 10, the fade runs from 9
    // to 10 into the segment after it.
    fadeStart = s.start;
  }
  const bool fades = fadeStart >= 0;
  const double fadeLength = s.end() - fadeStart;
  if (fades && seconds >= fadeStart) {
    AVFrame* next = av_frame_alloc();
    if (!next) return AVERROR(ENOMEM);
    // Asked before its own start, the next segment shows its source ahead of the in point: start
    // 10 and in point 2 at 9.25 give source time 1.25. The clip stays open and carries on once the
    // cursor gets there.
    rc = renderSegment(cursor_ + 1, seconds, next);
    if (rc >= 0) {
      const double into = (seconds - fadeStart) / fadeLength;
      // Weights run from 0 to 256, so a quarter of the way in is 64.
      const int weight = static_cast<int>(std::lround(std::min(1.0, std::max(0.0, into)) * 256));
      // A still or the black frame is shared with later calls, so mixing into it directly would
      // spoil them; such a picture is mixed on a copy.
      if (av_frame_is_writable(out) && out->buf[0] != (black_ ? black_->buf[0] : nullptr)) {
        blend(out, next, weight);
      } else {
        AVFrame* copy = av_frame_alloc();
        rc = copy ? newFrame(copy) : AVERROR(ENOMEM);
        if (rc >= 0) rc = av_frame_copy(copy, out);
        if (rc >= 0) {
          blend(copy, next, weight);
          av_frame_unref(out);
          av_frame_move_ref(out, copy);
        }
        av_frame_free(&copy);
      }
    }
    av_frame_free(&next);
  }
  return rc;
}

// Mixes b into a in place: 100 and 200 at weight 64 give (19200 + 12800) >> 8 = 125, and 256 gives
// b exactly. Alpha is left out, as setOverlay turns cross-fades off for layers.
void VideoRenderer::blend(AVFrame* a, const AVFrame* b, int weight) {
  for (int p = 0; p < 3; ++p) {
    const int w = p == 0 ? target_.width : (target_.width + 1) / 2;
    const int h = p == 0 ? target_.height : (target_.height + 1) / 2;
    for (int y = 0; y < h; ++y) {
      uint8_t* da = a->data[p] + static_cast<ptrdiff_t>(y) * a->linesize[p];
      const uint8_t* db = b->data[p] + static_cast<ptrdiff_t>(y) * b->linesize[p];
      for (int x = 0; x < w; ++x) da[x] = static_cast<uint8_t>((da[x] * (256 - weight) + db[x] * weight) >> 8);
    }
  }
}

int VideoRenderer::openClip(size_t index, Clip* clip, double sourceTime) {
  const EditSegment& s = segments_[index];
  const bool nested = s.nested != 0 || IsProjectPath(s.file);
  if (nested) {
    SourceHooks hooks;
    GetSourceHooks(&hooks);
    if (!(target_.options & kRenderNested) || depth_ >= kMaxNesting || !hooks.videoOpener ||
        !hooks.videoDestroyer) {
      return AVERROR(ENOSYS);
    }
    VideoFormat format;
    format.setSize(target_.width, target_.height);
    format.setFrameRate(target_.rate);
    // Stored in the clip at once, so that the Clip destructor hands it back if a later step fails.
    clip->nestedSource = hooks.videoOpener(s.file, &format);
    const EditList* list = clip->nestedSource ? clip->nestedSource->editList() : nullptr;
    if (!list) return AVERROR(ENOENT);
    std::vector<EditSegment> inner(static_cast<size_t>(list->count()));
    for (int32_t i = 0; i < list->count(); ++i) list->segment(i, &inner[static_cast<size_t>(i)]);
    // The same target makes the nested renderer deliver frames of this size, which need no further
    // scaling.
    clip->nested.reset(new VideoRenderer(target_, inner, depth_ + 1));
    return 0;
  }
  int rc = clip->decoder.open(s.file, true, s.videoStream);
  if (rc < 0) return rc;
  if (clip->decoder.isStill() && !(target_.options & kRenderStills)) return AVERROR(ENOSYS);
  clip->current = av_frame_alloc();
  clip->pending = av_frame_alloc();
  if (!clip->current || !clip->pending) return AVERROR(ENOMEM);
  // Starts decoding near the first time asked instead of at the head of the file. Later pictures
  // are reached by reading on.
  return clip->decoder.seek(sourceTime);
}

int VideoRenderer::renderSegment(size_t index, double seconds, AVFrame* out) {
  const EditSegment& s = segments_[index];
  if (s.kind == EditSegment::kGap) return black(out);
  // Timeline to source time: with start 10 and in point 2, second 12.5 is 4.5 in the file. The
  // clamp matters when a fade asks ahead of a segment whose in point is near 0.
  const double sourceTime = std::max(0.0, s.inPoint + (seconds - s.start));
  auto found = clips_.find(index);
  if (found == clips_.end()) {
    std::unique_ptr<Clip> clip(new Clip());
    const int rc = openClip(index, clip.get(), sourceTime);
    if (rc < 0) return rc;
    // Only an opened clip is stored, so a failed one is tried again at the next call.
    found = clips_.emplace(index, std::move(clip)).first;
  }
  Clip* clip = found->second.get();
  if (clip->nested) return clip->nested->render(sourceTime, out);
  return picture(clip, sourceTime, out);
}

int VideoRenderer::picture(Clip* clip, double sourceTime, AVFrame* out) {
  if (clip->still) return av_frame_ref(out, clip->still);
  // Half a frame of slack picks the nearest picture despite uneven timestamps. At 25 fps this is
  // 0.02 s, so a picture at 1.00 already serves time 0.99.
  const double tolerance = 0.5 / target_.rate;
  while (!clip->ended) {
    if (clip->hasPending) {
      // The waiting picture is still too late, so it stays pending for a later call and the
      // current one is shown again.
      if (clip->pendingTime > sourceTime + tolerance) break;
      av_frame_unref(clip->current);
      av_frame_move_ref(clip->current, clip->pending);
      clip->currentTime = clip->pendingTime;
      clip->hasCurrent = true;
      clip->hasPending = false;
      // A still has one picture, so nothing more is read.
      if (clip->decoder.isStill()) clip->ended = true;
      continue;
    }
    AVFrame* frame = nullptr;
    double time = 0;
    const int rc = clip->decoder.next(&frame, &time);
    if (rc == AVERROR_EOF) {
      // Past the end of the file the last picture is held for the rest of the segment.
      clip->ended = true;
      break;
    }
    if (rc < 0) return rc;
    av_frame_move_ref(clip->pending, frame);
    clip->pendingTime = time;
    clip->hasPending = true;
  }
  // Before the first picture of a file the first one is shown early; black is left for files that
  // gave none.
  const AVFrame* source = clip->hasCurrent ? clip->current : (clip->hasPending ? clip->pending : nullptr);
  if (!source) return black(out);
  if (clip->decoder.isStill()) {
    clip->still = av_frame_alloc();
    if (!clip->still) return AVERROR(ENOMEM);
    int rc = scaleInto(clip, source, clip->still);
    if (rc < 0) return rc;
    return av_frame_ref(out, clip->still);
  }
  return scaleInto(clip, source, out);
}

int VideoRenderer::scaleInto(Clip* clip, const AVFrame* source, AVFrame* out) {
  // The geometry is worked out again only when the source changes size or format. srcFormat starts
  // at -1, so the first picture always passes this test.
  if (source->width != clip->srcW || source->height != clip->srcH || source->format != clip->srcFormat) {
    clip->srcW = source->width;
    clip->srcH = source->height;
    clip->srcFormat = source->format;
    AVRational sar = source->sample_aspect_ratio;
    // The pixel shape comes from the picture, else from the stream, else is square. 720 × 576 with
    // 16:15 pixels has aspect 11520 / 8640 = 4:3.
    if (sar.num <= 0 || sar.den <= 0) sar = clip->decoder.stream()->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
    const double srcAspect = static_cast<double>(source->width) * sar.num / (static_cast<double>(source->height) * sar.den);
    const double dstAspect = static_cast<double>(target_.aspectNum) / target_.aspectDen;
    const int W = target_.width, H = target_.height;
    clip->rectX = 0, clip->rectY = 0, clip->rectW = W, clip->rectH = H;
    clip->cropX = 0, clip->cropY = 0, clip->cropW = source->width, clip->cropH = source->height;
    if (target_.fit == kFitKeep) {
      // Shapes within one per cent fill the frame, which avoids hairline bars. A 16:9 source in a
      // 4:3 target of 720 × 576 gets height 432 and offset 72; sizes and offsets are even so that
      // chroma lines up.
      if (srcAspect > dstAspect * 1.01) {
        clip->rectH = std::max(2, static_cast<int>(std::lround(H * dstAspect / srcAspect / 2)) * 2);
        clip->rectY = ((H - clip->rectH) / 4) * 2;
      } else if (srcAspect < dstAspect / 1.01) {
        clip->rectW = std::max(2, static_cast<int>(std::lround(W * srcAspect / dstAspect / 2)) * 2);
        clip->rectX = ((W - clip->rectW) / 4) * 2;
      }
    } else if (target_.fit == kFitCrop) {
      if (srcAspect > dstAspect * 1.01) {
        // Cuts the sides of a source that is too wide: 1920 × 1080 for a 4:3 target keeps 1440
        // columns from column 240.
        clip->cropW = std::max(2, static_cast<int>(std::lround(source->width * dstAspect / srcAspect / 2)) * 2);
        clip->cropX = ((source->width - clip->cropW) / 4) * 2;
      } else if (srcAspect < dstAspect / 1.01) {
        clip->cropH = std::max(2, static_cast<int>(std::lround(source->height * srcAspect / dstAspect / 2)) * 2);
        clip->cropY = ((source->height - clip->cropH) / 4) * 2;
      }
    }
    static const int kFlags[] = {SWS_BICUBIC, SWS_BILINEAR, SWS_FAST_BILINEAR, SWS_POINT};
    // A scaler number out of range means bicubic.
    const int flags = kFlags[target_.scaler >= 0 && target_.scaler <= 3 ? target_.scaler : 0];
    // Reuses the old context if nothing changed, else frees it and makes another, so the result
    // must replace the stored pointer.
    clip->sws = sws_getCachedContext(clip->sws, clip->cropW, clip->cropH, static_cast<AVPixelFormat>(source->format),
                                     clip->rectW, clip->rectH, layer_ ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P,
                                     flags, nullptr, nullptr, nullptr);
    if (!clip->sws) return AVERROR(EINVAL);
  }
  int rc = newFrame(out);
  if (rc < 0) return rc;
  const bool boxed = clip->rectW != target_.width || clip->rectH != target_.height;
  // The scaler writes only inside the rectangle, so the bars around it must be painted over the
  // reused buffer's old contents.
  if (boxed) {
    const int ch = (target_.height + 1) / 2;
    std::memset(out->data[0], 16, static_cast<size_t>(lumaStride_) * target_.height);
    std::memset(out->data[1], 128, static_cast<size_t>(chromaStride_) * ch);
    std::memset(out->data[2], 128, static_cast<size_t>(chromaStride_) * ch);
    if (layer_) std::memset(out->data[3], 0, static_cast<size_t>(lumaStride_) * target_.height);  // clear bars
  }
  // Chroma offsets are half the luma ones, which is exact because rectX and rectY are even.
  uint8_t* dst[4] = {out->data[0] + static_cast<ptrdiff_t>(clip->rectY) * lumaStride_ + clip->rectX,
                     out->data[1] + static_cast<ptrdiff_t>(clip->rectY / 2) * chromaStride_ + clip->rectX / 2,
                     out->data[2] + static_cast<ptrdiff_t>(clip->rectY / 2) * chromaStride_ + clip->rectX / 2,
                     layer_ ? out->data[3] + static_cast<ptrdiff_t>(clip->rectY) * lumaStride_ + clip->rectX : nullptr};
  const int dstStride[4] = {lumaStride_, chromaStride_, chromaStride_, layer_ ? lumaStride_ : 0};
  // In a layer, a picture without an alpha channel covers its whole area.
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source->format));
  const bool opaque = layer_ && (!desc || !(desc->flags & AV_PIX_FMT_FLAG_ALPHA));
  auto cover = [&]() {
    if (!opaque) return;
    // Only the rectangle is made opaque, so the bars of a layer let the main picture through.
    for (int y = 0; y < clip->rectH; ++y) std::memset(dst[3] + static_cast<ptrdiff_t>(y) * lumaStride_, 255, clip->rectW);
  };
  StageTimer timer(Stage::kScale);
  if (clip->cropX || clip->cropY) {
    AVFrame* cropped = av_frame_alloc();
    if (!cropped) return AVERROR(ENOMEM);
    // Cropping moves the data pointers of a second reference, so the decoder's picture keeps its
    // full size for the next call.
    rc = av_frame_ref(cropped, source);
    if (rc >= 0) {
      cropped->crop_left = static_cast<size_t>(clip->cropX);
      cropped->crop_right = static_cast<size_t>(source->width - clip->cropW - clip->cropX);
      cropped->crop_top = static_cast<size_t>(clip->cropY);
      cropped->crop_bottom = static_cast<size_t>(source->height - clip->cropH - clip->cropY);
      // The unaligned flag keeps the exact offsets; without it FFmpeg may round the left crop for
      // alignment.
      rc = av_frame_apply_cropping(cropped, AV_FRAME_CROP_UNALIGNED);
      if (rc >= 0) sws_scale(clip->sws, cropped->data, cropped->linesize, 0, cropped->height, dst, dstStride);
    }
    av_frame_free(&cropped);
    cover();
    return rc;
  }
  sws_scale(clip->sws, source->data, source->linesize, 0, source->height, dst, dstStride);
  cover();
  return 0;
}

}  // namespace media
