#pragma once
// The multiplexer on FFmpeg (internal; callers use Multiplexer::Create): renders the edit
// lists through the video and audio renderers, encodes with the plan's encoders (two
// threads for video) and writes through the plan's muxer into a MuxOutput.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "discwright/host/Multiplexer.h"
#include "editor/media/ffmpeg/MuxOutput.h"
#include "editor/media/ffmpeg/MuxPlan.h"
#include "editor/media/ffmpeg/StageTimes.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace media {

class AudioRenderer;
class VideoRenderer;

class MuxJob final : public Multiplexer {
 public:
  MuxJob();
  void Release() override { delete this; }
  bool prepareProfile(MediaDescription* profile) override;
  bool prepareContainer(const MediaDescription* profile) override;
  void optionStep() override { preview_ = true; }
  void setCallback(MuxCallback callback, void* context) override;
  void setThreads(int32_t threads) override;
  void setWriteLimit(int64_t bytes) override { writeLimit_ = bytes; }
  int32_t open(const MediaDescription* profile, const EditList* videoList, VideoSource* video,
               int32_t audioCount, const EditList* const* audioLists, AudioSource* const* audio,
               const AudioFormat* records) override;
  int32_t step() override;
  int32_t lastStep() override;
  int32_t error() const override { return error_.load(std::memory_order_acquire); }
  int32_t progress() const override { return progress_.load(std::memory_order_acquire); }
  double timeRemaining() const override;
  int64_t bytesWritten() const override { return bytes_.load(std::memory_order_acquire); }
  bool currentPicture(uint8_t* bits, int32_t width, int32_t height, int32_t stride) const override;
  int32_t audioStreamId(int32_t index) const override;

 private:
  struct AudioOut;
  ~MuxJob() override;

  int32_t fail(int32_t code);
  void closeAll();
  int openVideo(VideoSource* source, const EditList* list);
  int openAudio(int index, AudioSource* source, const EditList* list);
  bool planAudioIds(const MediaDescription* profile, const AudioFormat* records, int32_t* order);
  int encodeVideoFrame();
  int encodeAudioFrame(AudioOut* a, bool flushPartial);
  int drain(AVCodecContext* codec, AVStream* stream);
  int32_t finishFile();
  void storePreview(const AVFrame* frame);
  void report();

  MuxPlan plan_;
  int dvdContainer_ = -1;
  bool preview_ = false;
  int threads_ = 2;
  int64_t writeLimit_ = -1;
  MuxCallback callback_ = nullptr;
  void* context_ = nullptr;

  enum class State { kIdle, kRunning, kDone, kFailed } state_ = State::kIdle;
  MuxOutput output_;
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  double from_ = 0, to_ = 0;

  AVCodecContext* videoCodec_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVFrame* videoFrame_ = nullptr;
  std::unique_ptr<VideoRenderer> videoRenderer_;
  int64_t videoDone_ = 0, videoTotal_ = 0;
  std::vector<std::unique_ptr<AudioOut>> audio_;  // by the caller's stream number
  int32_t audioIds_[kMaxMuxAudioStreams] = {};     // the program-stream ids written

  std::atomic<int32_t> error_{0};
  std::atomic<int32_t> progress_{0};
  std::atomic<int64_t> bytes_{0};
  // The time spent inside step(), the worker's own: the estimate of the time left is
  // made from it, so neither the wait between open and the first step nor a pause
  // between steps makes the rest look slower than it is.
  std::chrono::steady_clock::time_point stepEntered_;
  std::chrono::steady_clock::duration busy_{};
  std::atomic<int64_t> remainingMs_{-1};

  mutable std::mutex pictureLock_;
  std::vector<uint8_t> picture_;  // BGR24, kPreviewWidth × kPreviewHeight
  bool hasPicture_ = false;
  SwsContext* previewSws_ = nullptr;
  StageTable stages_;  // filled only when stage times are on
};

}  // namespace media
