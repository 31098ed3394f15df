#pragma once
// One stream of one clip decoded in order from a point: the video or audio stream a
// segment names (0 the first, 1-based number, or a program-stream id), frames timed in
// seconds from the clip's start. Used by the renderers; one thread at a time.

#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace media {

class ClipDecoder {
 public:
  ClipDecoder();
  ~ClipDecoder();
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;

  // 0, or a negative FFmpeg error (AVERROR_STREAM_NOT_FOUND when there is no such stream).
  int open(const char* path, bool video, int32_t stream);
  void close();
  bool isOpen() const { return codec_ != nullptr; }
  // A picture file (a single image).
  bool isStill() const { return still_; }

  // Positions so that the frames that follow start at or before `seconds`.
  int seek(double seconds);
  // The next decoded frame (owned by the decoder until the next call) and its time. 0, or
  // AVERROR_EOF at the end, or another negative error when the file cannot be read.
  int next(AVFrame** frame, double* seconds);

  AVCodecContext* codec() const { return codec_; }
  AVStream* stream() const { return stream_; }

 private:
  double timeOf(const AVFrame* frame) const;

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int index_ = -1;
  int64_t origin_ = 0;  // the file's start in the stream's time base
  bool still_ = false;
  bool draining_ = false;
  bool fresh_ = true;
  double lastTime_ = 0;
};

// FFmpeg's log goes nowhere (the library reports through results); set once per process.
void QuietFFmpegLog();

}  // namespace media
