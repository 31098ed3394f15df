/*
 * Produces timeline audio by cutting each request at segment boundaries and filling each piece
 * from its clip. render finds the segment under the current position, and fill opens the clip on
 * first use through openClip, then reads on from it in sequence. Open clips stay in clips_ between
 * calls, keyed by segment index, until the position passes their end. A nested project is rendered
 * by a further AudioRenderer one level deeper.
 */
#include "editor/media/ffmpeg/AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "discwright/host/MediaSources.h"
#include "editor/media/core/ProjectFile.h"
#include "editor/media/ffmpeg/ClipDecoder.h"
#include "editor/media/ffmpeg/StageTimes.h"

namespace media {

namespace {
// Ends the recursion when projects contain each other: renderers at depths 0 to 7 may open a
// nested project, one at depth 8 may not.
constexpr int kMaxNesting = 8;
}

// Reading state of one open segment. Either nested is set and does all the work, or decoder, swr
// and fifo are in use.
struct AudioRenderer::Clip {
  ClipDecoder decoder;
  SwrContext* swr = nullptr;
  std::vector<float> fifo;  // converted samples not yet used, from `head`
  size_t head = 0;
  int64_t skip = 0;          // samples still to drop (the decoder started before the point)
  bool aligned = false;
  bool ended = false;
  double wanted = 0;         // the source time the segment's reading starts at
  AudioSource* nestedSource = nullptr;
  std::unique_ptr<AudioRenderer> nested;

  // The nested renderer goes before the source its segments were read from. The source came from
  // the audioOpener hook, so it is released through the matching audioDestroyer.
  ~Clip() {
    swr_free(&swr);
    nested.reset();
    if (nestedSource) {
      SourceHooks hooks;
      GetSourceHooks(&hooks);
      if (hooks.audioDestroyer) hooks.audioDestroyer(nestedSource, nullptr);
    }
  }
};

void ScaleVolume(float* samples, size_t count, int32_t percent) {
  if (percent == EditSegment::kVolumeUnchanged || !samples) return;
  const float gain = static_cast<float>(std::max(0, std::min(EditSegment::kVolumeMax, percent))) / 100.0f;
  for (size_t i = 0; i < count; ++i) {
    const float v = samples[i] * gain;
    // The NaN test follows the multiplication because an infinite sample times a gain of 0 is NaN
    // too.
    samples[i] = std::isnan(v) ? 0.0f : std::max(-1.0f, std::min(1.0f, v));
  }
}

AudioRenderer::AudioRenderer(int32_t sampleRate, int32_t channels, const std::vector<EditSegment>& segments, int depth)
    : rate_(sampleRate), channels_(channels), segments_(segments), depth_(depth) {}

AudioRenderer::~AudioRenderer() = default;

// Sets the position alone; clips already open would read on from where they were, so this has to
// come before rendering. 1.5 s at 48000 Hz is sample 72000.
void AudioRenderer::start(double seconds) {
  position_ = static_cast<int64_t>(std::llround(std::max(0.0, seconds) * rate_));
}

int AudioRenderer::render(float* out, int count) {
  const size_t total = static_cast<size_t>(count) * static_cast<size_t>(channels_);
  std::fill(out, out + total, 0.0f);
  int done = 0;
  while (done < count) {
    const int64_t pos = position_ + done;
    // The segment holding pos, and how many of the samples it covers.
    size_t index = segments_.size();
    int64_t segmentEnd = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
      // Both ends are rounded the same way and the range is half-open, so segments that meet at
      // one time share a boundary sample without gap or overlap. Where segments overlap, the first
      // in the list wins.
      const int64_t a = std::llround(segments_[i].start * rate_);
      const int64_t b = std::llround(segments_[i].end() * rate_);
      if (pos >= a && pos < b) {
        index = i;
        segmentEnd = b;
        break;
      }
    }
    // The rest of the buffer then stays silent even if a later segment starts within it, so pauses
    // between clips must be present as kGap segments.
    if (index == segments_.size()) break;  // past the end: silence
    // With 1024 samples asked at position 47500 and a segment ending at 48000, this pass takes 500
    // and the next 524.
    const int n = static_cast<int>(std::min<int64_t>(count - done, segmentEnd - pos));
    if (segments_[index].kind != EditSegment::kGap) {
      float* at = out + static_cast<size_t>(done) * channels_;
      const int rc = fill(index, at, n, pos);
      if (rc < 0) return rc;
      ScaleVolume(at, static_cast<size_t>(n) * channels_, segments_[index].volume);
    }
    done += n;
  }
  position_ += count;
  for (auto it = clips_.begin(); it != clips_.end();) {
    // Closes clips that are played out, so that decoders do not pile up over a long timeline.
    if (std::llround(segments_[it->first].end() * rate_) <= position_) {
      it = clips_.erase(it);
    } else {
      ++it;
    }
  }
  return 0;
}

int AudioRenderer::openClip(size_t index, Clip* clip, int64_t position) {
  const EditSegment& s = segments_[index];
  // Maps timeline time to source time: a segment starting at 10 s with in-point 3 s, first read at
  // 12 s, starts at 5 s in its source.
  clip->wanted = std::max(0.0, s.inPoint + (static_cast<double>(position) / rate_ - s.start));
  if (s.nested != 0 || IsProjectPath(s.file)) {
    SourceHooks hooks;
    GetSourceHooks(&hooks);
    // Both hooks are checked before opening, since a source without a destroyer could not be
    // released.
    if (depth_ >= kMaxNesting || !hooks.audioOpener || !hooks.audioDestroyer) return AVERROR(ENOSYS);
    AudioFormat format;
    format.setSampleRate(rate_);
    format.setChannels(channels_ <= 2 ? channels_ : 2);
    // Stored in the clip at once, so ~Clip releases the source on the error return below as well.
    clip->nestedSource = hooks.audioOpener(s.file, &format);
    const EditList* list = clip->nestedSource ? clip->nestedSource->editList() : nullptr;
    if (!list) return AVERROR(ENOENT);
    std::vector<EditSegment> inner(static_cast<size_t>(list->count()));
    for (int32_t i = 0; i < list->count(); ++i) list->segment(i, &inner[static_cast<size_t>(i)]);
    clip->nested.reset(new AudioRenderer(rate_, channels_, inner, depth_ + 1));
    clip->nested->start(clip->wanted);
    return 0;
  }
  int rc = clip->decoder.open(s.file, false, s.audioStream);
  if (rc < 0) return rc;
  AVCodecContext* codec = clip->decoder.codec();
  AVChannelLayout outLayout = {};
  av_channel_layout_default(&outLayout, channels_);
  AVChannelLayout inLayout = {};
  // The resampler needs a definite layout. A stream that gives just a channel count gets the
  // default layout for it, and one without a count is taken as stereo.
  if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0) {
    av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels > 0 ? codec->ch_layout.nb_channels : 2);
  } else {
    av_channel_layout_copy(&inLayout, &codec->ch_layout);
  }
  rc = swr_alloc_set_opts2(&clip->swr, &outLayout, AV_SAMPLE_FMT_FLT, rate_, &inLayout, codec->sample_fmt,
                           codec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  if (rc < 0) return rc;
  if ((rc = swr_init(clip->swr)) < 0) return rc;
  // The seek may land before the wanted time; fill trims the surplus once it knows the first
  // frame's time.
  return clip->decoder.seek(clip->wanted);
}

// Relies on render having zeroed out, because a clip that ends early writes fewer samples than
// asked. position matters just when the clip is opened.
int AudioRenderer::fill(size_t index, float* out, int count, int64_t position) {
  auto found = clips_.find(index);
  if (found == clips_.end()) {
    std::unique_ptr<Clip> clip(new Clip());
    const int rc = openClip(index, clip.get(), position);
    if (rc < 0) return rc;
    // A clip is kept once it has opened without error; a failed one is destroyed on the return
    // above.
    found = clips_.emplace(index, std::move(clip)).first;
  }
  Clip* clip = found->second.get();
  if (clip->nested) return clip->nested->render(out, count);
  const size_t want = static_cast<size_t>(count) * channels_;
  while (clip->fifo.size() - clip->head < want && !clip->ended) {
    AVFrame* frame = nullptr;
    double time = 0;
    int rc = clip->decoder.next(&frame, &time);
    if (rc == AVERROR_EOF) {
      clip->ended = true;
      break;
    }
    if (rc < 0) return rc;
    if (!clip->aligned) {
      // The first samples: drop what lies before the wanted point, or put silence before a
      // first frame that starts after it.
      const int64_t offset = std::llround((clip->wanted - time) * rate_);
      // At 48000 Hz with 5.00 s wanted, a first frame at 4.98 s gives offset 960, to be skipped;
      // one at 5.01 s gives -480, so 480 silent sample frames go in first.
      if (offset < 0) clip->fifo.assign(static_cast<size_t>(-offset) * channels_, 0.0f);
      clip->skip = offset > 0 ? offset : 0;
      clip->aligned = true;
    }
    // Compacts when over half the buffer is used up, so fewer samples are moved than were consumed
    // and the cost stays low.
    if (clip->head > 0 && clip->head * 2 > clip->fifo.size()) {
      clip->fifo.erase(clip->fifo.begin(), clip->fifo.begin() + static_cast<ptrdiff_t>(clip->head));
      clip->head = 0;
    }
    // An upper bound that includes samples held back in the resampler; the buffer is cut to the
    // real number after converting.
    const int room = swr_get_out_samples(clip->swr, frame->nb_samples);
    if (room < 0) return room;
    const size_t at = clip->fifo.size();
    clip->fifo.resize(at + static_cast<size_t>(room) * channels_);
    // Taken after the resize, which may move the buffer. Interleaved output has a single plane, so
    // one pointer is enough.
    uint8_t* dst = reinterpret_cast<uint8_t*>(clip->fifo.data() + at);
    int got;
    {
      StageTimer timer(Stage::kResample);
      got = swr_convert(clip->swr, &dst, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    }
    if (got < 0) return got;
    clip->fifo.resize(at + static_cast<size_t>(got) * channels_);
    if (clip->skip > 0) {
      // skip counts sample frames while the buffer counts floats. The drop can span several
      // decoded frames: with 2000 to skip and 1536 delivered, 464 remain for the next.
      const size_t drop = std::min(static_cast<size_t>(clip->skip) * channels_, clip->fifo.size() - clip->head);
      clip->head += drop;
      clip->skip -= static_cast<int64_t>(drop / channels_);
    }
  }
  const size_t have = std::min(want, clip->fifo.size() - clip->head);
  std::memcpy(out, clip->fifo.data() + clip->head, have * sizeof(float));
  clip->head += have;
  return 0;
}

}  // namespace media
