#pragma once
// Renders an audio edit list as interleaved float samples at the target rate and channel
// count: each segment's clip decoded from its in-point and resampled, gaps and clips that
// end early as silence, nested projects through the audio-source opener hook. Sample
// positions are whole samples of the timeline; one thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "discwright/host/EditList.h"
#include "editor/media/core/MediaApi.h"

namespace media {

// Scales interleaved samples by a volume in per cent (taken as 0 below 0 and as
// EditSegment::kVolumeMax above it), saturating at full scale (-1 to 1); 100 leaves the
// samples as they are. A sample that is not a number becomes silence.
MEDIA_API void ScaleVolume(float* samples, size_t count, int32_t percent);

class AudioRenderer {
 public:
  AudioRenderer(int32_t sampleRate, int32_t channels, const std::vector<EditSegment>& segments,
                int depth = 0);
  ~AudioRenderer();
  AudioRenderer(const AudioRenderer&) = delete;
  AudioRenderer& operator=(const AudioRenderer&) = delete;

  // Starts at `seconds` on the timeline (before the first render).
  void start(double seconds);
  // Writes the next `count` sample frames (count × channels floats). 0, or a negative
  // FFmpeg error when a clip cannot be opened or read.
  int render(float* out, int count);

 private:
  struct Clip;
  int fill(size_t index, float* out, int count, int64_t position);
  int openClip(size_t index, Clip* clip, int64_t position);

  int32_t rate_;
  int32_t channels_;
  std::vector<EditSegment> segments_;
  int depth_;
  int64_t position_ = 0;  // in samples from the timeline's start
  std::map<size_t, std::unique_ptr<Clip>> clips_;
};

}  // namespace media
