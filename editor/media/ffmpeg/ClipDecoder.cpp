#include "editor/media/ffmpeg/ClipDecoder.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "editor/media/ffmpeg/ClipProbe.h"
#include "editor/media/ffmpeg/StageTimes.h"

namespace media {

namespace {
void SilentLog(void*, int, const char*, va_list) {}

bool IsStillFormat(const char* name) {
  const size_t n = std::strlen(name);
  return std::strcmp(name, "image2") == 0 || (n > 5 && std::strcmp(name + n - 5, "_pipe") == 0);
}
}  // namespace

void QuietFFmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(SilentLog); });
}

ClipDecoder::ClipDecoder() = default;

ClipDecoder::~ClipDecoder() { close(); }

void ClipDecoder::close() {
  if (codec_) avcodec_free_context(&codec_);
  if (format_) avformat_close_input(&format_);
  if (packet_) av_packet_free(&packet_);
  if (frame_) av_frame_free(&frame_);
  stream_ = nullptr;
  index_ = -1;
  origin_ = 0;
  still_ = draining_ = false;
  fresh_ = true;
}

int ClipDecoder::open(const char* path, bool video, int32_t which) {
  close();
  QuietFFmpegLog();
  const std::string name = PathForFFmpeg(path);
  if (name.empty()) return AVERROR(ENOENT);
  int rc = avformat_open_input(&format_, name.c_str(), nullptr, nullptr);
  if (rc < 0) return rc;
  if ((rc = avformat_find_stream_info(format_, nullptr)) < 0) return rc;
  const AVMediaType type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
  // 0: the first; 1..count: by number among the streams of the type; else a stream id.
  int count = 0;
  for (unsigned i = 0; i < format_->nb_streams && index_ < 0; ++i) {
    const AVStream* st = format_->streams[i];
    if (st->codecpar->codec_type != type) continue;
    ++count;
    if (which <= 0 || which == count) index_ = static_cast<int>(i);
  }
  for (unsigned i = 0; i < format_->nb_streams && index_ < 0 && which > 0; ++i) {
    const AVStream* st = format_->streams[i];
    if (st->codecpar->codec_type == type && st->id == which) index_ = static_cast<int>(i);
  }
  if (index_ < 0) return AVERROR_STREAM_NOT_FOUND;
  stream_ = format_->streams[index_];
  still_ = video && IsStillFormat(format_->iformat->name);
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != index_) format_->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (!decoder) return AVERROR_DECODER_NOT_FOUND;
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_) return AVERROR(ENOMEM);
  if ((rc = avcodec_parameters_to_context(codec_, stream_->codecpar)) < 0) return rc;
  codec_->pkt_timebase = stream_->time_base;
  // Pictures decode on two threads of their own (frame threads), so the next picture is
  // decoded while the job scales and encodes this one; sound is cheap and stays on one.
  if (video && !still_) {
    codec_->thread_count = 2;
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  } else {
    codec_->thread_count = 1;
  }
  if ((rc = avcodec_open2(codec_, decoder, nullptr)) < 0) {
    avcodec_free_context(&codec_);
    return rc;
  }
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!packet_ || !frame_) return AVERROR(ENOMEM);
  // Times count from the file's start, the same for its video and its audio, so that a
  // clip's sound stays in step with its pictures.
  if (format_->start_time != AV_NOPTS_VALUE) {
    origin_ = av_rescale_q(format_->start_time, AV_TIME_BASE_Q, stream_->time_base);
  } else if (stream_->start_time != AV_NOPTS_VALUE) {
    origin_ = stream_->start_time;
  }
  return 0;
}

double ClipDecoder::timeOf(const AVFrame* frame) const {
  int64_t ts = frame->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame->pts;
  if (ts == AV_NOPTS_VALUE) return lastTime_;
  return (ts - origin_) * av_q2d(stream_->time_base);
}

int ClipDecoder::seek(double seconds) {
  if (!codec_) return AVERROR(EINVAL);
  // Near the start of a file just opened, reading on is exact and cheaper than a seek.
  if (fresh_ && (still_ || seconds < 1.0)) return 0;
  fresh_ = false;
  draining_ = false;
  int64_t ts = static_cast<int64_t>(std::floor((seconds > 0 ? seconds : 0) / av_q2d(stream_->time_base)));
  ts += origin_;
  int rc = av_seek_frame(format_, index_, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) rc = av_seek_frame(format_, index_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  avcodec_flush_buffers(codec_);
  return rc;
}

int ClipDecoder::next(AVFrame** out, double* seconds) {
  if (!codec_) return AVERROR(EINVAL);
  StageTimer timer(codec_->codec_type == AVMEDIA_TYPE_VIDEO ? Stage::kVideoDecode : Stage::kAudioDecode);
  for (;;) {
    int rc = avcodec_receive_frame(codec_, frame_);
    if (rc == 0) {
      lastTime_ = timeOf(frame_);
      *out = frame_;
      *seconds = lastTime_;
      return 0;
    }
    if (rc == AVERROR_EOF) return AVERROR_EOF;
    if (rc != AVERROR(EAGAIN)) return rc;
    if (draining_) return AVERROR_EOF;
    fresh_ = false;
    rc = av_read_frame(format_, packet_);
    if (rc == AVERROR_EOF) {
      draining_ = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (rc < 0) return rc;
    if (packet_->stream_index == index_) {
      rc = avcodec_send_packet(codec_, packet_);
      // A damaged packet is concealed by the decoder as FFmpeg does; only a failing read or
      // a decoder that cannot go on ends the clip as an error.
      if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
        av_packet_unref(packet_);
        return rc;
      }
    }
    av_packet_unref(packet_);
  }
}

}  // namespace media
