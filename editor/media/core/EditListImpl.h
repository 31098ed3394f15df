#pragma once
// The media library's edit list (internal; callers use EditList::Create).

#include <vector>

#include "discwright/host/EditList.h"

namespace media {

class EditListImpl final : public EditList {
 public:
  EditListImpl() = default;
  EditListImpl(const EditListImpl& other);
  void Release() override { delete this; }
  EditList* clone() const override;

  bool setFrameLength(double seconds) override;
  double frameLength() const override { return frameLength_; }
  bool append(const EditSegment& segment) override;
  int32_t count() const override { return static_cast<int32_t>(segments_.size()); }
  bool segment(int32_t i, EditSegment* out) const override;
  bool replace(int32_t i, const EditSegment& segment) override;
  double totalLength() const override { return total_; }
  void finish() override;
  bool finished() const override { return finished_; }
  void markReencode() override;
  bool reencodeMarked() const override { return reencode_; }
  void markMix() override { mix_ = true; }
  bool mixMarked() const override { return mix_; }
  int64_t sizeEstimate(double from, double to, const VideoFormat* video,
                       const AudioFormat* audio, int32_t streamMode) const override;

  const std::vector<EditSegment>& segments() const { return segments_; }

 private:
  ~EditListImpl() override = default;

  std::vector<EditSegment> segments_;
  double frameLength_ = 0;
  double total_ = 0;
  bool finished_ = false;
  bool reencode_ = false;
  bool mix_ = false;
};

// Bytes per second of one stream's payload, before the container's overhead.
double StreamBytesPerSecond(const VideoFormat* video, const AudioFormat* audio, int32_t streamMode);
// The factor the container of a stream mode adds to its streams' payload.
double ContainerOverhead(int32_t streamMode);
// The video buffer (VBV) the encoder is given in a stream mode, in bits.
int64_t VideoBufferBits(int32_t streamMode, const VideoFormat& video);

}  // namespace media
