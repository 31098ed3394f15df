// Interim multiplexer: checks its arguments and refuses to encode until the FFmpeg engine
// lands (open answers kErrorEncode once the streams are given).

#include <atomic>

#include "discwright/host/Multiplexer.h"

namespace media {
namespace {

// Apart from the last error it holds no state: the preparing calls report no change, the setters
// drop their values, and the step calls fail because no job ever starts.
class InterimMultiplexer final : public Multiplexer {
 public:
  // The object deletes itself, so it has to come from new, as Create makes it.
  void Release() override { delete this; }
  bool prepareProfile(MediaDescription*) override { return false; }
  bool prepareContainer(const MediaDescription*) override { return false; }
  void optionStep() override {}
  void setCallback(MuxCallback, void*) override {}
  void setThreads(int32_t) override {}
  void setWriteLimit(int64_t) override {}
  int32_t open(const MediaDescription* profile, const EditList* videoList, VideoSource*,
               int32_t audioCount, const EditList* const*, AudioSource* const*,
               const AudioFormat*) override {
    // One video list or a positive audio count is enough to pass; the lists' contents are not
    // looked at. This early answer is not stored, so error() keeps its earlier value.
    if (!profile || (!videoList && audioCount <= 0)) return kErrorNoStream;
    error_ = kErrorEncode;
    return kErrorEncode;
  }
  int32_t step() override { return kError; }
  int32_t lastStep() override { return kError; }
  int32_t error() const override { return error_; }
  int32_t progress() const override { return 0; }
  double timeRemaining() const override { return -1; }
  int64_t bytesWritten() const override { return 0; }
  bool currentPicture(uint8_t*, int32_t, int32_t, int32_t) const override { return false; }

 private:
  std::atomic<int32_t> error_{kErrorNone};
};

}  // namespace
}  // namespace media

Multiplexer* Multiplexer::Create() { return new media::InterimMultiplexer(); }
