/*
 * Encodes edit lists of picture and sound with FFmpeg and multiplexes them into one file, a small
 * piece per call. open turns the profile into a plan, checks the clips, sets up renderers,
 * encoders and streams, and writes the header. Each step then renders and encodes one picture and
 * the sound up to its end, until finishFile flushes the encoders and writes the trailer. An error
 * while running goes through fail, which frees the FFmpeg objects and discards the output.
 * Progress, byte count and error are atomics and the preview picture sits behind a lock, so
 * another thread can read them meanwhile.
 */
#include "editor/media/ffmpeg/MuxJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "editor/media/ffmpeg/AudioMixer.h"
#include "editor/media/ffmpeg/AudioRenderer.h"
#include "editor/media/core/ProjectFile.h"
#include "editor/media/core/StreamIds.h"
#include "editor/media/ffmpeg/ClipDecoder.h"
#include "editor/media/ffmpeg/ClipProbe.h"
#include "editor/media/ffmpeg/StageTimes.h"
#include "editor/media/ffmpeg/VideoRenderer.h"

namespace media {

namespace {

constexpr int kPreviewWidth = 176;
constexpr int kPreviewHeight = 144;
// At 25 pictures a second this gives about four previews for each second of the title.
constexpr int kPreviewEvery = 6;  // pictures

std::vector<EditSegment> SegmentsOf(const EditList* list) {
  std::vector<EditSegment> out;
  if (!list) return out;
  out.resize(static_cast<size_t>(list->count()));
  for (int32_t i = 0; i < list->count(); ++i) list->segment(i, &out[static_cast<size_t>(i)]);
  return out;
}

// The 1001-based rates are matched to their exact fractions, because a rounded 29.97 converted
// directly would become 2997/100 and drift from 30000/1001. It lies 0.00003 from the exact rate,
// well within the tolerance of 0.001. Other rates are converted as they are: 25 gives 25/1.
AVRational RateOf(double fps) {
  if (std::fabs(fps - 30000.0 / 1001) < 0.001) return AVRational{30000, 1001};
  if (std::fabs(fps - 24000.0 / 1001) < 0.001) return AVRational{24000, 1001};
  if (std::fabs(fps - 60000.0 / 1001) < 0.001) return AVRational{60000, 1001};
  return av_d2q(fps, 100000);
}

// Every clip a list names opens (nested projects are checked when they are opened).
bool ClipsOpen(const EditList* list, std::vector<std::string>* checked) {
  if (!list) return true;
  for (int32_t i = 0; i < list->count(); ++i) {
    EditSegment s;
    if (!list->segment(i, &s) || s.kind == EditSegment::kGap || s.nested || IsProjectPath(s.file)) continue;
    // `checked` is shared by all the lists of one open, so a clip used in many segments, or for
    // both picture and sound, is opened once.
    if (std::find(checked->begin(), checked->end(), s.file) != checked->end()) continue;
    const std::string name = PathForFFmpeg(s.file);
    AVFormatContext* format = nullptr;
    if (name.empty() || avformat_open_input(&format, name.c_str(), nullptr, nullptr) < 0) return false;
    avformat_close_input(&format);
    checked->push_back(s.file);
  }
  return true;
}

}  // namespace

// One audio stream on its way into the file. The codec and frame are owned here; the stream
// belongs to the format context and is freed with it.
struct MuxJob::AudioOut {
  AudioPlan plan;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  std::unique_ptr<AudioRenderer> renderer;
  std::unique_ptr<AudioMixer> mixer;  // instead of the renderer, for a list marked for mixing
  int render(float* out, int count) { return mixer ? mixer->render(out, count) : renderer->render(out, count); }
  // One encoder frame of interleaved samples, frameSize times the channel count.
  std::vector<float> buffer;
  int frameSize = 1152;
  int64_t done = 0;   // samples encoded
  // Counted per channel, like `done`: 10 s at 48000 Hz is 480000, in mono and stereo alike.
  int64_t total = 0;
  ~AudioOut() {
    avcodec_free_context(&codec);
    av_frame_free(&frame);
  }
};

MuxJob::MuxJob() = default;

MuxJob::~MuxJob() {
  if (state_ == State::kRunning) {
    // Released without an end: what was written stays incomplete, so it goes.
    closeAll();
    output_.discard();
  } else {
    closeAll();
  }
  sws_freeContext(previewSws_);
}

// Lowers a DVD profile's values to the limits below and tells whether any changed; a video rate of
// 12000000 becomes 9800000. False is also the answer for a null profile or one that does not
// accept DVD.
bool MuxJob::prepareProfile(MediaDescription* profile) {
  if (!profile || !profile->acceptsDvd()) return false;
  bool changed = false;
  const int32_t cap = DiscGopCap(profile->video.frameRate);
  if (profile->gopLength > cap) profile->gopLength = cap, changed = true;
  if (profile->bDistance > 2) profile->bDistance = 2, changed = true;
  if (profile->video.bitRate > 9800000) profile->video.bitRate = 9800000, changed = true;
  if (profile->audio.sampleRate != 48000 && profile->audio.setSampleRate(48000)) changed = true;
  return changed;
}

// The flag is read by PlanMux inside open, so this has to be called before it. The result tells
// whether the flag changed, not whether it is set.
bool MuxJob::prepareContainer(const MediaDescription* profile) {
  if (!profile) return false;
  const int before = dvdContainer_;
  dvdContainer_ = profile->acceptsDvd() ? 1 : 0;
  return before != dvdContainer_;
}

void MuxJob::setCallback(MuxCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
}

// Held between 1 and 2: 0 gives 1 and 8 gives 2. The value is read when openVideo sets up the
// encoder, so a later call has no effect on a running job.
void MuxJob::setThreads(int32_t threads) { threads_ = std::max(1, std::min(2, threads)); }

// Stores the code for error() and returns kError, so a caller can return the result directly.
// closeAll comes before the discard so that the muxer has let go of the output's I/O context by
// then.
int32_t MuxJob::fail(int32_t code) {
  error_.store(code, std::memory_order_release);
  state_ = State::kFailed;
  closeAll();
  output_.discard();
  bytes_.store(0, std::memory_order_release);
  return kError;
}

// Works after a half-finished open and can be repeated: the FFmpeg free functions used here accept
// null and reset their pointers. The streams go with the format context, so videoStream_ is only
// cleared.
void MuxJob::closeAll() {
  videoRenderer_.reset();
  avcodec_free_context(&videoCodec_);
  av_frame_free(&videoFrame_);
  audio_.clear();
  av_packet_free(&packet_);
  if (format_) {
    // The I/O context belongs to output_, so it is detached before the format context is freed.
    format_->pb = nullptr;
    avformat_free_context(format_);
    format_ = nullptr;
  }
  videoStream_ = nullptr;
}

// Returns 0 or an error code. A refusal leaves the state idle and hands the code back without
// storing it in error_.
int32_t MuxJob::open(const MediaDescription* profile, const EditList* videoList, VideoSource* video,
                     int32_t audioCount, const EditList* const* audioLists, AudioSource* const* audio,
                     const AudioFormat* records) {
  if (state_ != State::kIdle) return kErrorOutput;
  QuietFFmpegLog();
  if (!profile) return kErrorNoStream;
  const bool hasVideo = videoList && videoList->count() > 0;
  int32_t usable = 0;
  if (audioCount > 0 && audioLists) {
    for (int32_t i = 0; i < std::min(audioCount, kMaxMuxAudioStreams); ++i) {
      // Stops at the first missing or empty list instead of skipping it, so that stream i keeps
      // matching list i, source i and record i. A full, an empty and a full list give one usable
      // stream.
      if (!audioLists[i] || audioLists[i]->count() == 0) break;
      ++usable;
    }
  }
  plan_ = PlanMux(*profile, hasVideo, usable, records, dvdContainer_);
  if (plan_.error) return plan_.error;

  // The clips are tried before the output is opened, so an unreadable one is found before anything
  // is written.
  std::vector<std::string> checked;
  bool readable = ClipsOpen(plan_.video ? videoList : nullptr, &checked);
  for (int32_t i = 0; i < plan_.audioCount && readable; ++i) readable = ClipsOpen(audioLists[i], &checked);
  if (!readable) return kErrorRead;

  // The part of the title written.
  double length = plan_.video ? videoList->totalLength() : 0;
  // The longest track sets the length: 60 s of picture with 62 s of sound gives 62 s, and pictures
  // are rendered for all of it.
  for (int32_t i = 0; i < plan_.audioCount; ++i) length = std::max(length, audioLists[i]->totalLength());
  from_ = 0;
  to_ = length;
  // Marks are held inside the title. In a title of 120 s, marks 10 and 500 give 10 to 120, while
  // marks 130 and 500 give 120 to 120, which is refused below as empty. Marks in the wrong order
  // leave the whole title selected.
  if (profile->rangeSet && profile->markOut > profile->markIn) {
    from_ = std::max(0.0, std::min(profile->markIn, length));
    to_ = std::max(from_, std::min(profile->markOut, length));
  }
  if (!(to_ > from_)) return kErrorNoStream;

  if (avformat_alloc_output_context2(&format_, nullptr, plan_.muxer, nullptr) < 0 || !format_) {
    closeAll();
    return kErrorOutput;
  }
  packet_ = av_packet_alloc();
  if (!packet_) {
    closeAll();
    return kErrorOutput;
  }
  int rc = 0;
  if (plan_.video && (rc = openVideo(video, videoList)) != 0) {
    closeAll();
    return rc;
  }
  // The program-stream muxers number each audio family in the order its streams are
  // added: the streams go in in the order of their ids, and the ids they get are kept.
  int32_t order[kMaxMuxAudioStreams] = {};
  // Starts as the plain order, which planAudioIds leaves alone for muxers other than the
  // program-stream ones.
  for (int32_t i = 0; i < plan_.audioCount; ++i) order[i] = i;
  if (!planAudioIds(profile, records, order)) {
    closeAll();
    return kErrorNoStream;
  }
  // Streams are opened in id order but stored under their original index, so audio_[i] goes on
  // matching plan_.audio[i].
  audio_.resize(static_cast<size_t>(plan_.audioCount));
  for (int32_t k = 0; k < plan_.audioCount; ++k) {
    const int32_t i = order[k];
    if ((rc = openAudio(i, audio ? audio[i] : nullptr, audioLists[i])) != 0) {
      closeAll();
      return rc;
    }
  }
  // Opened only after the encoders are ready, so the refusals above have no output to discard.
  if (!output_.open(profile->outputPath, writeLimit_)) {
    closeAll();
    return kErrorOutput;
  }
  format_->pb = output_.io();
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // In microseconds, so 0.7 s.
  format_->max_delay = 700000;
  if (plan_.packetSize) format_->packet_size = static_cast<unsigned>(plan_.packetSize);
  AVDictionary* options = nullptr;
  if (plan_.muxRate) av_dict_set_int(&options, "muxrate", plan_.muxRate, 0);
  // Zero is a real preload and is passed on; a negative one means the plan sets none.
  if (plan_.preload >= 0) av_dict_set_int(&options, "preload", plan_.preload, 0);
  rc = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (rc < 0 || output_.failed()) {
    closeAll();
    output_.discard();
    return kErrorOutput;
  }
  state_ = State::kRunning;
  error_.store(0, std::memory_order_release);
  progress_.store(0, std::memory_order_release);
  busy_ = {};
  return 0;
}

int MuxJob::openVideo(VideoSource* source, const EditList* list) {
  VideoTarget target;
  target.width = plan_.width;
  target.height = plan_.height;
  target.rate = plan_.frameRate;
  VideoFormat format;
  // AspectOf reads the aspect code only for MPEG-2, so with another encoder the target aspect is
  // 4:3.
  format.mpeg2 = std::strcmp(plan_.videoEncoder, "mpeg2video") == 0;
  format.width = plan_.width;
  format.height = plan_.height;
  format.aspectCode = plan_.aspectCode;
  VideoSource::AspectOf(format, &target.aspectNum, &target.aspectDen);
  if (source) {
    target.scaler = source->scaler();
    target.fit = source->fit();
    target.options = source->options();
  }
  videoRenderer_.reset(new VideoRenderer(target, SegmentsOf(list)));
  // The overlay track of the writer's container, drawn over the main one.
  if (source && (target.options & kRenderOverlay) && source->container()) {
    videoRenderer_->setOverlay(VideoRenderer::OverlaySegments(*source->container()));
  }

  const AVCodec* encoder = avcodec_find_encoder_by_name(plan_.videoEncoder);
  if (!encoder) return kErrorEncode;
  videoCodec_ = avcodec_alloc_context3(encoder);
  videoFrame_ = av_frame_alloc();
  if (!videoCodec_ || !videoFrame_) return kErrorEncode;
  AVCodecContext* c = videoCodec_;
  const AVRational rate = RateOf(plan_.frameRate);
  c->width = plan_.width;
  c->height = plan_.height;
  c->framerate = rate;
  c->time_base = av_inv_q(rate);
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->bit_rate = plan_.bitRate;
  c->rc_max_rate = plan_.maxRate;
  c->rc_min_rate = plan_.minRate;
  c->rc_buffer_size = static_cast<int>(plan_.bufferSize);
  c->gop_size = plan_.gop;
  c->max_b_frames = plan_.bFrames;
  c->thread_count = threads_;
  // Slice threads share the work within one picture and so add no delay, as threads working on
  // whole pictures would.
  c->thread_type = FF_THREAD_SLICE;
  // Pixel aspect is display aspect times height over width. For 16:9 at 720 by 576 that is
  // 9216/6480, reduced to 64/45. The products are made in 64 bits, and both terms are kept to 255
  // at most.
  av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den,
            static_cast<int64_t>(target.aspectNum) * plan_.height,
            static_cast<int64_t>(target.aspectDen) * plan_.width, 255);
  // Has to be set before avcodec_open2, which is where the encoder decides where its headers go.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (plan_.scanOffset) av_dict_set(&options, "scan_offset", "1", 0);
  const int rc = avcodec_open2(c, encoder, &options);
  av_dict_free(&options);
  if (rc < 0) return kErrorEncode;
  videoStream_ = avformat_new_stream(format_, nullptr);
  if (!videoStream_) return kErrorOutput;
  videoStream_->time_base = c->time_base;
  videoStream_->avg_frame_rate = rate;
  videoStream_->sample_aspect_ratio = c->sample_aspect_ratio;
  if (avcodec_parameters_from_context(videoStream_->codecpar, c) < 0) return kErrorOutput;
  // The encoder's buffer figures go to the stream: the muxer sizes its buffers from them.
  for (int i = 0; i < c->nb_coded_side_data; ++i) {
    const AVPacketSideData& sd = c->coded_side_data[i];
    if (sd.type != AV_PKT_DATA_CPB_PROPERTIES) continue;
    uint8_t* dst = av_stream_new_side_data(videoStream_, sd.type, sd.size);
    if (dst) std::memcpy(dst, sd.data, sd.size);
  }
  // Rounded to whole pictures: 10 s at 30000/1001 is 299.7 and gives 300. A range shorter than
  // half a picture still gets one.
  videoTotal_ = std::llround((to_ - from_) * av_q2d(rate));
  if (videoTotal_ < 1) videoTotal_ = 1;
  videoDone_ = 0;
  return 0;
}

int MuxJob::openAudio(int index, AudioSource* source, const EditList* list) {
  // Owned here until the last lines, so an early return also frees the codec and the frame.
  std::unique_ptr<AudioOut> a(new AudioOut());
  a->plan = plan_.audio[index];
  const AVCodec* encoder = avcodec_find_encoder_by_name(a->plan.encoder);
  if (!encoder) return kErrorEncode;
  a->codec = avcodec_alloc_context3(encoder);
  a->frame = av_frame_alloc();
  if (!a->codec || !a->frame) return kErrorEncode;
  AVCodecContext* c = a->codec;
  c->sample_rate = a->plan.sampleRate;
  av_channel_layout_default(&c->ch_layout, a->plan.channels);
  // Takes the first format the encoder lists. encodeAudioFrame can fill only planar float, 16-bit
  // and 32-bit samples and fails on others.
  c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (a->plan.bitRate) c->bit_rate = a->plan.bitRate;
  c->time_base = AVRational{1, a->plan.sampleRate};
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, encoder, nullptr) < 0) return kErrorEncode;
  a->stream = avformat_new_stream(format_, nullptr);
  if (!a->stream) return kErrorOutput;
  a->stream->time_base = c->time_base;
  if (avcodec_parameters_from_context(a->stream->codecpar, c) < 0) return kErrorOutput;
  // An encoder that accepts frames of any size reports 0; it is then fed 1152 samples at a time.
  a->frameSize = c->frame_size > 0 ? c->frame_size : 1152;
  a->buffer.resize(static_cast<size_t>(a->frameSize) * a->plan.channels);
  // A list marked for mixing over a source with the project's tracks: the tracks are mixed
  // (where fewer than two sound, the list is rendered as it is).
  if (list->mixMarked() && source && source->slot() == 0 && source->container()) {
    a->mixer = AudioMixer::FromContainer(*source->container(), a->plan.sampleRate, a->plan.channels);
  }
  if (a->mixer) {
    a->mixer->start(from_);
  } else {
    a->renderer.reset(new AudioRenderer(a->plan.sampleRate, a->plan.channels, SegmentsOf(list)));
    a->renderer->start(from_);
  }
  a->total = std::llround((to_ - from_) * a->plan.sampleRate);
  audio_[static_cast<size_t>(index)] = std::move(a);
  return 0;
}

// Settles the program-stream ids of the audio streams and the order in which to add them. For
// other muxers the ids stay 0 and the order is unchanged.
bool MuxJob::planAudioIds(const MediaDescription* profile, const AudioFormat* records, int32_t* order) {
  std::fill(std::begin(audioIds_), std::end(audioIds_), 0);
  const char* muxer = plan_.muxer;
  const bool programStream = std::strcmp(muxer, "mpeg") == 0 || std::strcmp(muxer, "vcd") == 0 ||
                             std::strcmp(muxer, "svcd") == 0 || std::strcmp(muxer, "dvd") == 0 ||
                             std::strcmp(muxer, "vob") == 0;
  if (!programStream || plan_.audioCount == 0) return true;
  int32_t families[kMaxMuxAudioStreams], wanted[kMaxMuxAudioStreams];
  for (int32_t i = 0; i < plan_.audioCount; ++i) {
    const char* encoder = plan_.audio[i].encoder;
    families[i] = std::strcmp(encoder, "ac3") == 0       ? kAc3IdBase
                  : std::strcmp(encoder, "pcm_dvd") == 0 ? kLpcmIdBase
                                                         : kMpegAudioIdBase;
    // With records each stream asks for its own id; without them all ask for the profile's one,
    // and PlanStreamIds has to settle the clash.
    wanted[i] = records ? records[i].streamId : profile->audio.streamId;
  }
  return PlanStreamIds(families, wanted, plan_.audioCount, order, audioIds_);
}

int32_t MuxJob::audioStreamId(int32_t index) const {
  return index >= 0 && index < kMaxMuxAudioStreams ? audioIds_[index] : 0;
}

// Moves the packets the encoder has ready into the muxer. EAGAIN means it wants more input and EOF
// that a flush is complete; both are a normal end. packet_ is shared by all streams, which works
// because each packet is written before the next is received.
int MuxJob::drain(AVCodecContext* codec, AVStream* stream) {
  const Stage encoding = codec == videoCodec_ ? Stage::kVideoEncode : Stage::kAudioEncode;
  for (;;) {
    int rc;
    {
      StageTimer timer(encoding);
      rc = avcodec_receive_packet(codec, packet_);
    }
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
    if (rc < 0) return kErrorEncode;
    // Writing the header may have changed the stream's time base, so the stamps are converted: 25
    // in units of 1/25 s becomes 90000 in units of 1/90000 s.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    {
      StageTimer timer(Stage::kMux);
      // Takes over the packet's data and leaves packet_ blank for the next receive. Packets may be
      // held back until they can be written in time order.
      rc = av_interleaved_write_frame(format_, packet_);
    }
    if (rc < 0 || output_.failed()) return kErrorOutput;
  }
}

int MuxJob::encodeVideoFrame() {
  // Computed from the picture's number, not by adding durations, so rounding errors do not build
  // up. With from_ at 10 s and 25 pictures a second, picture 50 is taken at 12 s of the title,
  // while its stamp in the file is 50.
  const double t = from_ + static_cast<double>(videoDone_) / av_q2d(videoCodec_->framerate);
  int rc;
  {
    StageTimer timer(Stage::kVideoRender);
    rc = videoRenderer_->render(t, videoFrame_);
  }
  if (rc < 0) {
    av_frame_unref(videoFrame_);
    return kErrorRead;
  }
  videoFrame_->pts = videoDone_;
  if (preview_ && videoDone_ % kPreviewEvery == 0) storePreview(videoFrame_);
  {
    StageTimer timer(Stage::kVideoEncode);
    rc = avcodec_send_frame(videoCodec_, videoFrame_);
  }
  // The encoder holds its own reference to what it still needs, so the frame can be emptied for
  // the next picture.
  av_frame_unref(videoFrame_);
  if (rc < 0) return kErrorEncode;
  ++videoDone_;
  return drain(videoCodec_, videoStream_);
}

int MuxJob::encodeAudioFrame(AudioOut* a, bool) {
  const int64_t left = a->total - a->done;
  const int n = a->frameSize;  // a short last frame is filled with silence
  {
    StageTimer timer(Stage::kAudioRender);
    // Asks for no sound beyond the range. With 1000 samples left of a 1152 frame, 1000 are
    // rendered, the other 152 are zeroed below, and `done` grows by 1000.
    if (a->render(a->buffer.data(), static_cast<int>(std::min<int64_t>(n, left))) < 0) return kErrorRead;
  }
  {
    StageTimer timer(Stage::kAudioEncode);  // the conversion and the send; the drain times itself
    if (left < n) std::fill(a->buffer.begin() + left * a->plan.channels, a->buffer.end(), 0.0f);
    AVFrame* f = a->frame;
    if (!f->buf[0]) {
      f->nb_samples = n;
      f->format = a->codec->sample_fmt;
      av_channel_layout_copy(&f->ch_layout, &a->codec->ch_layout);
      f->sample_rate = a->codec->sample_rate;
      if (av_frame_get_buffer(f, 0) < 0) return kErrorEncode;
    }
    // The encoder may still refer to the previous frame's buffer; in that case this gives the
    // frame its own copy, so queued sound is not overwritten.
    if (av_frame_make_writable(f) < 0) return kErrorEncode;
    const int ch = a->plan.channels;
    const float* src = a->buffer.data();
    switch (f->format) {
      case AV_SAMPLE_FMT_FLTP:
        for (int c = 0; c < ch; ++c) {
          // Planar: each channel has its own plane, so the interleaved samples are pulled apart.
          // The two integer formats below stay interleaved in one plane.
          float* dst = reinterpret_cast<float*>(f->extended_data[c]);
          for (int i = 0; i < n; ++i) dst[i] = src[i * ch + c];
        }
        break;
      case AV_SAMPLE_FMT_S16: {
        int16_t* dst = reinterpret_cast<int16_t*>(f->data[0]);
        for (int i = 0; i < n * ch; ++i) {
          // Sound louder than full scale is clipped, as the conversion to 16 bits would otherwise
          // overflow: 1.5 becomes 32767.
          const float v = std::max(-1.0f, std::min(1.0f, src[i]));
          dst[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
        }
        break;
      }
      case AV_SAMPLE_FMT_S32: {
        int32_t* dst = reinterpret_cast<int32_t*>(f->data[0]);
        for (int i = 0; i < n * ch; ++i) {
          // Needs double: a float cannot hold 2147483647 and would round it up to 2147483648,
          // which does not fit.
          const double v = std::max(-1.0f, std::min(1.0f, src[i]));
          dst[i] = static_cast<int32_t>(std::lrint(v * 2147483647.0));
        }
        break;
      }
      default:
        return kErrorEncode;
    }
    f->pts = a->done;
    a->done += std::min<int64_t>(n, left);
    if (avcodec_send_frame(a->codec, f) < 0) return kErrorEncode;
  }
  return drain(a->codec, a->stream);
}

// Answers kEnd again on each call after the end, and kError when the job was not opened or has
// failed.
int32_t MuxJob::step() {
  if (state_ == State::kDone) return kEnd;
  if (state_ != State::kRunning) return kError;
  stepEntered_ = std::chrono::steady_clock::now();
  StageScope scope(&stages_);
  const StepClock clock(&stages_);
  // One picture, and the sound up to its end; without video, one step's worth of sound.
  double until;
  int rc = 0;
  if (videoCodec_ && videoDone_ < videoTotal_) {
    if ((rc = encodeVideoFrame()) != 0) return fail(rc);
    until = static_cast<double>(videoDone_) / av_q2d(videoCodec_->framerate);
  } else {
    double at = to_ - from_;
    // The stream that is furthest behind sets the goal. With two at 1.0 s and 1.5 s the goal is
    // 1.1 s, so only the first advances and they draw level.
    for (const auto& a : audio_) at = std::min(at, static_cast<double>(a->done) / a->plan.sampleRate);
    until = at + 0.1;
  }
  for (const auto& a : audio_) {
    // For the first picture at 25 a second the goal is 0.04 s. At 48000 Hz with frames of 1152,
    // two frames are encoded, reaching 0.048 s.
    while (a->done < a->total && static_cast<double>(a->done) / a->plan.sampleRate < until) {
      if ((rc = encodeAudioFrame(a.get(), false)) != 0) return fail(rc);
    }
  }
  bool complete = !videoCodec_ || videoDone_ >= videoTotal_;
  for (const auto& a : audio_) complete = complete && a->done >= a->total;
  bytes_.store(output_.bytes(), std::memory_order_release);
  if (complete) return finishFile();
  report();
  return kContinue;
}

// Ends the job early: what has been encoded so far becomes a complete, shorter file.
int32_t MuxJob::lastStep() {
  if (state_ == State::kDone) return kEnd;
  if (state_ != State::kRunning) return kError;
  StageScope scope(&stages_);
  const StepClock clock(&stages_);
  return finishFile();
}

int32_t MuxJob::finishFile() {
  // Flush the encoders, write the trailer, close the file: everything so far stays valid.
  if (videoCodec_) {
    // A null frame starts the flush; the drain that follows then collects the delayed packets
    // until EOF.
    if (avcodec_send_frame(videoCodec_, nullptr) < 0) return fail(kErrorEncode);
    const int rc = drain(videoCodec_, videoStream_);
    if (rc) return fail(rc);
  }
  for (const auto& a : audio_) {
    if (avcodec_send_frame(a->codec, nullptr) < 0) return fail(kErrorEncode);
    const int rc = drain(a->codec, a->stream);
    if (rc) return fail(rc);
  }
  if (av_write_trailer(format_) < 0 || output_.failed()) return fail(kErrorOutput);
  // The trailer was the last thing to go through the muxer, so the I/O context is detached before
  // output_ closes it.
  format_->pb = nullptr;
  const bool closed = output_.close();
  bytes_.store(output_.bytes(), std::memory_order_release);
  if (!closed) return fail(kErrorOutput);
  closeAll();
  state_ = State::kDone;
  if (StageTimesOn()) {
    StepClock::CountStepSoFar(&stages_);
    PrintStageTable(stages_, plan_.muxer);
  }
  // Set only once the file is closed; report stays one below kProgressEnd until then.
  progress_.store(kProgressEnd, std::memory_order_release);
  remainingMs_.store(0, std::memory_order_release);
  if (callback_) callback_(context_, kMuxEventProgress, kProgressEnd);
  return kEnd;
}

// Progress follows the picture when there is one, otherwise the audio stream furthest behind; an
// empty stream counts as finished.
void MuxJob::report() {
  double done = 1;
  if (videoCodec_) {
    done = static_cast<double>(videoDone_) / videoTotal_;
  } else {
    for (const auto& a : audio_) done = std::min(done, a->total ? static_cast<double>(a->done) / a->total : 1.0);
  }
  const int32_t value = std::max(0, std::min(kProgressEnd - 1, static_cast<int32_t>(done * kProgressEnd)));
  progress_.store(value, std::memory_order_release);
  // Only time spent inside steps is added, so pauses between calls do not lengthen the estimate.
  busy_ += std::chrono::steady_clock::now() - stepEntered_;
  const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(busy_).count();
  if (value > 0 && elapsed > 0) {
    // Assumes the rest goes at the pace so far: a quarter done after 10 s leaves 30 s.
    remainingMs_.store(static_cast<int64_t>(elapsed * (kProgressEnd - value) / static_cast<double>(value)),
                       std::memory_order_release);
  }
  if (callback_) callback_(context_, kMuxEventProgress, value);
}

double MuxJob::timeRemaining() const {
  const int64_t ms = remainingMs_.load(std::memory_order_acquire);
  return ms < 0 ? -1.0 : ms / 1000.0;
}

void MuxJob::storePreview(const AVFrame* frame) {
  // Reuses the scaler while size and format stay the same. A null result only skips this preview;
  // encoding goes on.
  previewSws_ = sws_getCachedContext(previewSws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     kPreviewWidth, kPreviewHeight, AV_PIX_FMT_BGR24, SWS_FAST_BILINEAR, nullptr,
                                     nullptr, nullptr);
  if (!previewSws_) return;
  {
    // currentPicture may be copying on another thread, so resizing and scaling both happen under
    // the lock.
    std::lock_guard<std::mutex> lock(pictureLock_);
    picture_.resize(static_cast<size_t>(kPreviewWidth) * kPreviewHeight * 3);
    uint8_t* dst[4] = {picture_.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {kPreviewWidth * 3, 0, 0, 0};
    sws_scale(previewSws_, frame->data, frame->linesize, 0, frame->height, dst, stride);
    hasPicture_ = true;
  }
  // Called after the lock is released, so the callback can itself call currentPicture without a
  // deadlock.
  if (callback_) callback_(context_, kMuxEventPicture, 0);
}

// Copies the latest preview scaled to the caller's size by picking the nearest lower source pixel,
// three bytes each. At a width of 352, column 351 reads source column 175, the last one. The
// stride may be larger than a row but not smaller or negative.
bool MuxJob::currentPicture(uint8_t* bits, int32_t width, int32_t height, int32_t stride) const {
  if (!bits || width <= 0 || height <= 0 || stride < width * 3) return false;
  std::lock_guard<std::mutex> lock(pictureLock_);
  if (!hasPicture_) return false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = picture_.data() + static_cast<size_t>(y * kPreviewHeight / height) * kPreviewWidth * 3;
    uint8_t* out = bits + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) std::memcpy(out + x * 3, row + (x * kPreviewWidth / width) * 3, 3);
  }
  return true;
}

}  // namespace media

Multiplexer* Multiplexer::Create() { return new media::MuxJob(); }
