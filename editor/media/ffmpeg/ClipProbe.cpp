/*
 * Describes a media file by opening it with FFmpeg and translating what the demuxer reports.
 * ExamineClip collects the streams first, then fills in a missing video bit rate, chooses the
 * clip's kind and works out its length, each step using the results of those before. The
 * description is built in a local and moved to the caller at the end, so a failure leaves a
 * default ClipInfo.
 */
#include "editor/media/ffmpeg/ClipProbe.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace media {

namespace {

// FFmpeg's messages go nowhere: the library reports through results, and the editor keeps
// no log. Set once for the process; the callback itself touches nothing.
void QuietLog(void*, int, const char*, va_list) {}

// The log callback is global to the process, so this also silences FFmpeg for other code using the
// same library.
void QuietenFFmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(QuietLog); });
}

// Closes the input on every return path of ExamineClip; after a failed open the pointer is null
// and there is nothing to close.
struct InputCloser {
  AVFormatContext* context = nullptr;
  ~InputCloser() {
    if (context) avformat_close_input(&context);
  }
};

VideoCodec VideoCodecOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO: return VideoCodec::kMpeg1;
    case AV_CODEC_ID_MPEG2VIDEO: return VideoCodec::kMpeg2;
    case AV_CODEC_ID_H264: return VideoCodec::kH264;
    case AV_CODEC_ID_MPEG4: return VideoCodec::kMpeg4;
    case AV_CODEC_ID_MJPEG: return VideoCodec::kMjpeg;
    case AV_CODEC_ID_PNG: return VideoCodec::kPng;
    case AV_CODEC_ID_BMP: return VideoCodec::kBmp;
    default: return VideoCodec::kOther;
  }
}

// The listed PCM variants fold into one value, so the sample size has to be read separately from
// the codec id or the stream.
AudioCodec AudioCodecOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MP1: return AudioCodec::kMp1;
    case AV_CODEC_ID_MP2: return AudioCodec::kMp2;
    case AV_CODEC_ID_MP3: return AudioCodec::kMp3;
    case AV_CODEC_ID_AC3: return AudioCodec::kAc3;
    case AV_CODEC_ID_AAC: return AudioCodec::kAac;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_DVD: return AudioCodec::kPcm;
    default: return AudioCodec::kOther;
  }
}

// Single pictures come through image2 or a demuxer named after the format, such as png_pipe. The
// length test ensures something precedes the suffix.
bool IsStillDemuxer(const char* name) {
  const size_t n = std::strlen(name);
  return std::strcmp(name, "image2") == 0 || (n > 5 && std::strcmp(name + n - 5, "_pipe") == 0);
}

bool IsMpegAudio(AudioCodec c) {
  return c == AudioCodec::kMp1 || c == AudioCodec::kMp2 || c == AudioCodec::kMp3;
}

// Gives 0/0 when either input is not positive, which callers can take as unknown. Inputs are
// 64-bit because they may be products of a picture side and an aspect term.
void Reduce(int64_t num, int64_t den, int32_t* outNum, int32_t* outDen) {
  int n = 0, d = 0;
  if (num > 0 && den > 0) av_reduce(&n, &d, num, den, 1 << 30);
  *outNum = n;
  *outDen = d;
}

}  // namespace

bool ExamineClip(const char* path, ClipInfo* info) {
  *info = ClipInfo();
  if (!path || !*path) return false;
  // Runs before the file is opened, so a path that then fails to open is included.
  CountExaminedClip();
  QuietenFFmpeg();
  const std::string name = PathForFFmpeg(path);
  if (name.empty()) return false;
  InputCloser input;
  if (avformat_open_input(&input.context, name.c_str(), nullptr, nullptr) < 0) return false;
  AVFormatContext* fmt = input.context;
  if (avformat_find_stream_info(fmt, nullptr) < 0) return false;

  ClipInfo clip;
  clip.container = fmt->iformat->name;
  const bool programStream = clip.container == "mpeg";
  const bool still = IsStillDemuxer(fmt->iformat->name);
  int64_t audioBits = 0;
  double streamLength = 0;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE) continue;
    if (st->duration > 0 && st->time_base.den > 0) {
      // The longest stream stands in for the clip's length when the container states none.
      const double d = st->duration * av_q2d(st->time_base);
      if (d > streamLength) streamLength = d;
    }
    // Cover art in a sound file is stored as a video stream; skipping it keeps such a file from
    // being classed as video.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      VideoStreamInfo v;
      v.codec = VideoCodecOf(par->codec_id);
      v.width = par->width;
      v.height = par->height;
      if (!still) {
        AVRational rate = st->avg_frame_rate;
        // The average rate may be unknown, in which case the stream's base rate is used.
        if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
        Reduce(rate.num, rate.den, &v.rateNum, &v.rateDen);
      }
      AVRational sar = av_guess_sample_aspect_ratio(fmt, const_cast<AVStream*>(st), nullptr);
      if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
      // The display aspect is the frame size times the sample aspect: 720x480 with 8:9 samples
      // gives 5760:4320, reduced to 4:3.
      Reduce(int64_t{par->width} * sar.num, int64_t{par->height} * sar.den, &v.aspectNum, &v.aspectDen);
      Reduce(sar.num, sar.den, &v.sarNum, &v.sarDen);
      const AVPixelFormat pixels = static_cast<AVPixelFormat>(par->format);
      // An unknown pixel format counts as 4:2:0.
      v.chroma420 = pixels == AV_PIX_FMT_YUV420P || pixels == AV_PIX_FMT_YUVJ420P || pixels == AV_PIX_FMT_NONE;
      // MPEG video headers mark a variable rate with the largest value they can hold.
      constexpr int64_t kVariableRateMark = int64_t{0x3FFFF} * 400;
      // The mark equals 104,857,200 bit/s. It is stored as 0, meaning unknown, so that the steps
      // after the loop can supply a rate.
      v.bitRate = par->bit_rate > 0 && par->bit_rate != kVariableRateMark ? par->bit_rate : 0;
      // Keeps the low byte of the id, so 0x1E0 becomes 0xE0.
      v.streamId = programStream ? (st->id & 0xFF) : 0;
      // The enum places unknown and progressive first, so an unknown field order counts as not
      // interlaced.
      v.interlaced = par->field_order > AV_FIELD_PROGRESSIVE ? 1 : 0;
      clip.video.push_back(v);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      AudioStreamInfo a;
      a.codec = AudioCodecOf(par->codec_id);
      a.channels = par->ch_layout.nb_channels;
      a.sampleRate = par->sample_rate;
      if (a.codec == AudioCodec::kPcm) {
        a.bitsPerSample = av_get_bits_per_sample(par->codec_id);
        // DVD PCM has no fixed sample size per codec id, so it is taken from the stream.
        if (par->codec_id == AV_CODEC_ID_PCM_DVD) a.bitsPerSample = par->bits_per_coded_sample;
      }
      // Without a stated rate, PCM is computed: 2 channels at 48000 Hz and 16 bits give 1,536,000
      // bit/s.
      a.bitRate = par->bit_rate > 0 ? par->bit_rate : int64_t{a.channels} * a.sampleRate * a.bitsPerSample;
      a.streamId = programStream ? (st->id & 0xFF) : 0;
      audioBits += a.bitRate;
      clip.audio.push_back(a);
    }
  }
  if (clip.video.empty() && clip.audio.empty()) return false;

  // A video stream whose header carries no rate (MPEG-2 VBR, some containers) gets the
  // container's rate less the audio's.
  if (clip.video.size() == 1 && clip.video[0].bitRate == 0 && fmt->bit_rate > audioBits) {
    // Done for a single video stream, as the remainder could not be divided among several. A
    // container at 6,448,000 with 448,000 of audio leaves 6,000,000.
    clip.video[0].bitRate = fmt->bit_rate - audioBits;
  }

  // The order matters: the MPEG containers are matched by name first, then stills, and the rest is
  // split by whether it has video.
  if (programStream) {
    clip.kind = kKindMpegProgram;
  } else if (clip.container == "mpegvideo" || clip.container == "ac3" ||
             (clip.container == "mp3" && !clip.audio.empty() && IsMpegAudio(clip.audio[0].codec))) {
    clip.kind = kKindMpegElementary;
  } else if (still && !clip.video.empty()) {
    clip.kind = kKindStill;
  } else {
    clip.kind = clip.video.empty() ? kKindOtherAudio : kKindOtherVideo;
  }

  if (clip.kind != kKindStill) {
    // The container's duration is in microseconds and takes precedence over the streams' own.
    clip.length = fmt->duration > 0 ? fmt->duration / static_cast<double>(AV_TIME_BASE) : streamLength;
  }
  if (clip.length <= 0 && clip.container == "mpegvideo" && clip.video.size() == 1) {
    // An elementary video stream states no length: count its pictures (the demuxer's
    // parser delivers one per packet), which also gives its rate.
    VideoStreamInfo& v = clip.video[0];
    AVPacket* packet = av_packet_alloc();
    int64_t pictures = 0, bytes = 0;
    // Reads the input to its end, so nothing after this can use its packets.
    while (packet && av_read_frame(fmt, packet) >= 0) {
      ++pictures;
      bytes += packet->size;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (v.rateNum > 0 && v.rateDen > 0 && pictures > 0) {
      // 300 pictures at 30000/1001 last 10.01 s; if they hold 5,005,000 bytes, the rate is
      // 4,000,000 bit/s.
      clip.length = static_cast<double>(pictures) * v.rateDen / v.rateNum;
      if (v.bitRate == 0) v.bitRate = static_cast<int64_t>(bytes * 8 / clip.length);
    }
  }
  *info = std::move(clip);
  // Success does not promise a length: it can still be 0, as it is for a still.
  return true;
}

}  // namespace media
